#!/usr/bin/env bash
# Installs what is missing, builds the ci preset (debug, ASan+UBSan, warnings as errors) and runs
# the whole test suite. The exit code is ctest's.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset ci >/dev/null
cmake --build --preset ci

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
set -e
exit $rc
