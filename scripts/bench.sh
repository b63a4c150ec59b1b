#!/usr/bin/env bash
# Builds the release preset and prints the benchmark figures: the Google Benchmark suite, the
# physics reference scene as a whole process (and beside Godot 3's own physics when
# godot3-server is there), the window's first frame (beside SDL and GL alone),
# start-up time of `fendrix sim --frames 1`, and peak
# memory of a long simulator run. Figures are printed, never asserted.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# --bench: Godot 3's server for the side-by-side physics run; the rest runs without it.
bash scripts/setup.sh --bench || echo "bench.sh: godot3-server could not be installed; its run is skipped"
cmake --preset release >/dev/null
cmake --build --preset release --target fendrix fendrix_bench fendrix-first-frame-floor
bin=build/release/app/fendrix

# Numbers on standard input, one a line: their median, least and most, in ms.
median() {
    sort -n | awk '{a[NR]=$1} END {print "median " a[int((NR+1)/2)] " ms, min " a[1] " ms, max " a[NR] " ms"}'
}

echo "== micro-benchmarks"
build/release/bench/fendrix_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"

echo "== physics reference scene (pushing and ghost runner, 3600 steps of 1/60 s)"
"$bin" bench physics
"$bin" bench physics --behaviours

echo "== physics reference scene beside Godot 3's own physics (bench/godot, in turn on one pinned core)"
bash scripts/physics-peers.sh --rounds 5 "$bin"

echo "== renderer: a running level drawn instanced and per item, side by side (540x960)"
if command -v xvfb-run >/dev/null 2>&1; then
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x1280x24" "$bin" bench render 2>/dev/null
else
    echo "skipped: no xvfb-run (scripts/setup.sh installs it)"
fi

# This figure moves with the machine's load (a third between a quiet machine and one with builds
# beside it), so the load average is printed with it, and so is, in the same rounds, the figure of
# fendrix-first-frame-floor: SDL and GL alone, to their first frame (the least a window costs here).
echo "== window: first frame presented (15 runs under Xvfb, ms from process start)"
if command -v xvfb-run >/dev/null 2>&1; then
    d=$(mktemp -d)
    echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    first_frame() {
        SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x1280x24" "$@" 2>&1 |
            sed -n 's/^first frame presented after \([0-9]*\) ms.*/\1/p'
    }
    for i in $(seq 15); do
        echo "game $(first_frame "$bin" --data-dir "$d" --frames 3)"
        echo "floor $(first_frame "$(dirname "$bin")/fendrix-first-frame-floor")"
    done >"$d/runs"
    echo "the game: $(sed -n 's/^game //p' "$d/runs" | median)"
    echo "SDL and GL alone (fendrix-first-frame-floor): $(sed -n 's/^floor //p' "$d/runs" | median)"
    rm -rf "$d"
else
    echo "skipped: no xvfb-run"
fi

echo "== start-up: fendrix sim --frames 1 (10 runs, ms)"
for i in $(seq 10); do
    s=$(date +%s%N); "$bin" sim --frames 1 >/dev/null; e=$(date +%s%N)
    echo $(( (e - s) / 1000000 ))
done | median

echo "== peak memory: fendrix sim --frames 3600"
/usr/bin/time -f "peak RSS %M KB, %e s" "$bin" sim --frames 3600 >/dev/null
