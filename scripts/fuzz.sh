#!/usr/bin/env bash
# Builds the fuzz preset (clang-14, libFuzzer, ASan+UBSan) and fuzzes one target for SECONDS:
#   bash scripts/fuzz.sh TARGET SECONDS     TARGET: script, content, promotion, png, prefs,
#                                           remote_config, settings
#   bash scripts/fuzz.sh all SECONDS        each target in turn (what CI runs, 30 s each)
# It starts from the seed corpus in fuzz/corpus/TARGET (inputs it finds go to
# build/fuzz/corpus/TARGET, never into the tree) and exits non-zero when an input crashes,
# leaks, trips a sanitizer or runs out of time or memory; the input is kept in
# build/fuzz/artifacts/TARGET/ and its path printed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

targets=(script content promotion png prefs remote_config settings)
if [[ $# -ne 2 || ! "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: bash scripts/fuzz.sh TARGET|all SECONDS   (TARGET: ${targets[*]})" >&2
    exit 2
fi
which="$1"
seconds="$2"
if [[ "$which" == all ]]; then
    run=("${targets[@]}")
elif [[ " ${targets[*]} " == *" $which "* ]]; then
    run=("$which")
else
    echo "fuzz.sh: unknown target \"$which\" (${targets[*]}, or all)" >&2
    exit 2
fi

bash scripts/setup.sh --fuzz
# libpng from Debian's source, built with the fuzzer's instrumentation, for fuzz_png (once). Where
# Debian's sources cannot be had, fuzz_png falls back to the system's libpng (blind inside it),
# with a warning, so that the other targets still run.
png_dir="$PWD/build/fuzz-deps/out"
if ! bash scripts/fuzz-deps.sh; then
    echo "fuzz.sh: WARNING: no instrumented libpng (scripts/fuzz-deps.sh failed); fuzz_png uses the system's" >&2
    png_dir=""
fi
cmake --preset fuzz -DFENDRIX_FUZZ_PNG_DIR="$png_dir" >/dev/null
# The build's output is kept quiet unless it fails: then its end says why.
mkdir -p build/fuzz
if ! cmake --build --preset fuzz -j"${FUZZ_JOBS:-$(nproc)}" >build/fuzz/build.log 2>&1; then
    echo "fuzz.sh: the fuzz preset does not build; the end of build/fuzz/build.log:" >&2
    grep -E "error|FAILED" build/fuzz/build.log | head -20 >&2
    tail -5 build/fuzz/build.log >&2
    exit 1
fi

# Leaks count as findings; the fuzzer's own report names the input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
for t in "${run[@]}"; do
    bin=build/fuzz/fuzz/fuzz_$t
    corpus=build/fuzz/corpus/$t
    artifacts=build/fuzz/artifacts/$t
    mkdir -p "$corpus" "$artifacts"
    echo "== fuzz_$t for ${seconds} s"
    set +e
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$t" 2>"build/fuzz/fuzz_$t.log"
    rc=$?
    set -e
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "build/fuzz/fuzz_$t.log" || true
    if [[ $rc -ne 0 ]]; then
        echo "fuzz.sh: fuzz_$t failed (exit $rc); the log is build/fuzz/fuzz_$t.log:" >&2
        grep -E "ERROR|SUMMARY|artifact|runtime error" "build/fuzz/fuzz_$t.log" | head -20 >&2
        status=1
    fi
done
exit $status
