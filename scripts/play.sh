#!/usr/bin/env bash
# Installs what is missing, builds the release preset and plays: the window when a display is
# there, otherwise a short headless demo in the simulator that prints what happened.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target fendrix

bin=build/release/app/fendrix
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$bin" "$@"
else
    echo "play.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless demo"
    exec "$bin" demo
fi
