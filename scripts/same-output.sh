#!/usr/bin/env bash
# Writes what a build of the game produces for a fixed set of runs, so that a change meant to keep
# the game's behaviour (a refactor, a speed-up) can be checked against the build before it:
#   - the bot's state dump every 600 frames over 9600 frames, seeds 1 to 7;
#   - the input script that --record writes for seed 1, and the dump of replaying it;
#   - the window's pictures of seed 1 every 60 frames over 1200 frames (under Xvfb, if present).
#
#   scripts/same-output.sh BIN OUTDIR        writes the outputs and OUTDIR/SHA256SUMS
#   scripts/same-output.sh --compare A B     lists the files whose contents differ (exit 1 if any)
#
# BIN is a fendrix executable (fendrix-window must stand beside it for the pictures). Runs are
# started in parallel; a run of all of them takes about a minute on a few cores.
set -euo pipefail

if [[ ${1:-} == --compare ]]; then
    a=${2:?directory A}
    b=${3:?directory B}
    if diff <(cd "$a" && sort -k2 SHA256SUMS) <(cd "$b" && sort -k2 SHA256SUMS) >/dev/null; then
        echo "same: $(wc -l <"$a/SHA256SUMS") files"
        exit 0
    fi
    join -1 2 -2 2 <(sort -k2 "$a/SHA256SUMS") <(sort -k2 "$b/SHA256SUMS") |
        awk '$2 != $3 {print "differs: " $1}'
    join -v1 -1 2 -2 2 <(sort -k2 "$a/SHA256SUMS") <(sort -k2 "$b/SHA256SUMS") | awk '{print "only in A: " $1}'
    join -v2 -1 2 -2 2 <(sort -k2 "$a/SHA256SUMS") <(sort -k2 "$b/SHA256SUMS") | awk '{print "only in B: " $1}'
    exit 1
fi

bin=$(realpath "${1:?fendrix executable}")
out=${2:?output directory}
mkdir -p "$out"
out=$(realpath "$out")
rm -f "$out"/*.json "$out"/*.jsonl "$out"/*.png "$out/SHA256SUMS"

pids=()
for seed in 1 2 3 4 5 6 7; do
    "$bin" sim --autoplay --quiet --frames 9600 --seed "$seed" --dump-every 600 \
        --dump "$out/bot-seed$seed.jsonl" &
    pids+=($!)
done
(
    # The script names its own path in its first line: relative, so that two folders compare.
    cd "$out"
    "$bin" sim --autoplay --quiet --frames 4800 --seed 1 --record record-seed1.jsonl \
        --dump record-seed1.dump.json
    "$bin" sim --quiet --frames 4800 --seed 1 --script record-seed1.jsonl --dump replay-seed1.dump.json
) &
pids+=($!)
if command -v xvfb-run >/dev/null 2>&1; then
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --quiet --seed 1 --autoplay \
        --screenshot "$out/window-seed1.png" --frames 1200 --shot-every 60 &
    pids+=($!)
else
    echo "no xvfb-run: the window's pictures are left out" >&2
fi
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
(cd "$out" && sha256sum -- *.json *.jsonl *.png 2>/dev/null >SHA256SUMS) || true
echo "$(wc -l <"$out/SHA256SUMS") files in $out"
exit $status
