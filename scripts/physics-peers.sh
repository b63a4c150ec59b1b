#!/usr/bin/env bash
# The physics reference scene side by side: `fendrix bench physics` (Bullet, through the game's
# physics world) and the same scene on Godot 3's own physics (bench/godot, run by Debian's
# godot3-server). The two run in turn on one pinned core, for several rounds, and the medians of
# each case's milliseconds per frame are printed with their ratio. Figures are printed, never
# asserted.
#   physics-peers.sh [--rounds N] [--core C] [FENDRIX]
#     --rounds N  rounds of the three runs (fendrix both cases, Godot ghost, Godot pushing); 8
#     --core C    the core every run is pinned to (taskset); by default the least busy one over a
#                 second
#     FENDRIX     the game's executable; build/release/app/fendrix by default
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

rounds=8
core=
bin=build/release/app/fendrix
while [[ $# -gt 0 ]]; do
    case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    *) bin=$1; shift ;;
    esac
done
if ! command -v godot3-server >/dev/null 2>&1; then
    echo "skipped: no godot3-server (scripts/setup.sh --bench installs it)"
    exit 0
fi
if [[ -z $core ]]; then
    # The core with the most idle time over one second (columns of /proc/stat: idle is the 5th).
    a=$(grep '^cpu[0-9]' /proc/stat)
    sleep 1
    b=$(grep '^cpu[0-9]' /proc/stat)
    core=$(paste <(echo "$a") <(echo "$b") | awk '{n = NF / 2; idle = $(n + 5) - $5; sub("cpu", "", $1);
        if (idle > best) { best = idle; c = $1 } } END { print c + 0 }')
fi

d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
# Godot's server prints a locale warning under the C locale; its figures go to standard output.
godot() { LC_ALL=C.UTF-8 taskset -c "$core" godot3-server --path bench/godot --fixed-fps 60 -s physics_scene.gd -- "$1" 2>/dev/null; }
for i in $(seq "$rounds"); do
    taskset -c "$core" "$bin" bench physics >>"$d/fendrix"
    godot ghost >>"$d/godot"
    godot pushing >>"$d/godot"
done
# Lines of one case: "CASE ms per frame X (median ...; first 120 frames S ms, the other 3480 R ms; trigger entries: runner N, all M".
field() { grep "^$2 " "$1" | sed -n "s/$3/\\1/p" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
mean='.*ms per frame \([0-9.]*\).*'
settle='.*first 120 frames \([0-9.]*\) ms.*'
rest='.*the other [0-9]* \([0-9.]*\) ms.*'
checks='.*trigger entries: runner \([0-9]*\), all \([0-9]*\).*'
echo "core $core, $rounds rounds in turn, load average $(cut -d' ' -f1-3 /proc/loadavg); medians"
printf '%-8s %-22s %-22s %-22s %s\n' case "fendrix ms/frame" "Godot physics ms/frame" ratio "checksums fendrix | Godot"
for c in ghost pushing; do
    f=$(field "$d/fendrix" "$c" "$mean")
    g=$(field "$d/godot" "$c" "$mean")
    ratio=$(awk -v f="$f" -v g="$g" 'BEGIN { printf "%.2f", f / g }')
    fs=$(field "$d/fendrix" "$c" "$settle") gs=$(field "$d/godot" "$c" "$settle")
    fr=$(field "$d/fendrix" "$c" "$rest") gr=$(field "$d/godot" "$c" "$rest")
    fc=$(grep "^$c " "$d/fendrix" | head -1 | sed -n "s/$checks/\\1\\/\\2/p")
    gc=$(grep "^$c " "$d/godot" | head -1 | sed -n "s/$checks/\\1\\/\\2/p")
    printf '%-8s %-22s %-22s %-22s %s\n' "$c" "$f" "$g" "${ratio}x" "$fc | $gc"
    echo "         first 120 frames $fs ms against $gs ms, the other 3480 $fr ms against $gr ms"
done
