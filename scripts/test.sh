#!/usr/bin/env bash
# Installs what is missing, builds the ci preset (debug, ASan+UBSan, warnings as errors) and runs
# the whole test suite, then the proof runs: every fuzz target for 30 s on its seed corpus
# (scripts/fuzz.sh, its own clang-14 build) and a short crash test of the saved progress under
# SIGKILL (scripts/crash_test.py). The exit code is ctest's, or 1 when a proof run fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset ci >/dev/null
cmake --build --preset ci

# The browser build (its libraries are built from Debian's source packages once per clone) and the
# browser its tests drive. Only a toolchain that cannot be had (its packages cannot be installed,
# or Debian's source packages cannot be fetched: web-deps.sh's exit code 3) skips those tests,
# loudly; a build that fails fails the run, after the native tests have run all the same.
web_rc=0
web_skip() {
    export FENDRIX_WEB_SKIP="$1"
    echo "test.sh: WARNING: $FENDRIX_WEB_SKIP; the browser tests are skipped" >&2
}
if ! bash scripts/setup.sh --web --browser; then
    web_skip "the web toolchain (emscripten, node, chromium) cannot be installed here"
else
    deps_rc=0
    bash scripts/web-deps.sh || deps_rc=$?
    if ((deps_rc == 3)); then
        web_skip "Debian's source packages for the browser build's libraries cannot be fetched here"
    elif ((deps_rc != 0)); then
        web_rc=$deps_rc
    elif ! { NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null &&
        NODE_PATH=/usr/share/nodejs cmake --build --preset web &&
        (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); }; then
        web_rc=1
    fi
    if ((web_rc != 0)); then
        echo "test.sh: the browser build failed (exit $web_rc); the native tests run, the run fails" >&2
        export FENDRIX_WEB_SKIP="the browser build failed"
    fi
fi

# Leak checking stays on; libdbus (reached through SDL) leaks a little at start-up and is
# suppressed by name. The window tests run Mesa, whose leaks cannot be suppressed by name: ctest
# gives that one test detect_leaks=0 (tests/CMakeLists.txt). fast_unwind_on_malloc=0 is avoided:
# it deadlocks llvmpipe.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

set +e
ctest --preset ci -j2 --output-on-failure
rc=$?
[[ $rc -ne 0 || $web_rc -eq 0 ]] || rc=$web_rc
bash scripts/fuzz.sh all "${FENDRIX_FUZZ_SECONDS:-30}" || { [[ $rc -ne 0 ]] || rc=1; }
python3 scripts/crash_test.py --kills 25 --seconds 300 --max-wait 8 --binary build/ci/app/fendrix || { [[ $rc -ne 0 ]] || rc=1; }
set -e
exit $rc
