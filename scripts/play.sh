#!/usr/bin/env bash
# Installs what is missing, builds the release preset and plays: the window when a display is
# there, otherwise a short headless demo in the simulator that prints what happened.
#   bash scripts/play.sh [ARGS...]   ARGS go to the game (`fendrix --help-all` lists them); with no
#                                    display, only a command (sim, demo, bench, balance) or --help runs, and
#                                    window options get one line saying why not
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target fendrix

bin=build/release/app/fendrix
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$bin" "$@"
fi
if [[ $# -eq 0 ]]; then
    echo "play.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless demo"
    exec "$bin" demo
fi
# A command word or a call for help (anywhere: the game's own parse decides) needs no window.
for a in "$@"; do
    case $a in
    sim | demo | bench | balance | -h | --help | --help-all) exec "$bin" "$@" ;;
    esac
done
echo "play.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset), and '$*' needs the game window: run it under a display (xvfb-run -a bash scripts/play.sh $*), or try 'bash scripts/play.sh demo' or 'bash scripts/play.sh sim --help'" >&2
exit 2
