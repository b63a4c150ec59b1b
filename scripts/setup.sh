#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing Fendrix need.
# Idempotent: prints nothing and touches nothing when every package is already there.
#   --web       also what the browser build needs (emscripten, node, and tcl and dpkg-dev for
#               building its libraries from Debian's source packages; fonttools to cut the UI
#               font down to its letters)
#   --browser   also the browser its tests drive (chromium)
#   --fuzz      also the fuzzing compiler (clang-14 with libFuzzer) and dpkg-dev (libpng's source
#               package, built instrumented for the PNG target), which only scripts/fuzz.sh needs
#   --bench     also Godot 3's headless server (godot3-server), which runs the physics reference
#               scene beside the game's in scripts/bench.sh (scripts/physics-peers.sh); only there
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libbullet-dev libsdl2-dev libimgui-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
    libcpp-httplib-dev libcli11-dev libspdlog-dev libglm-dev libstb-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth libgl1-mesa-dri fonts-dejavu-core
    dpkg-dev file desktop-file-utils appstream lintian python3 time
)
for arg in "$@"; do
    case $arg in
    --web)
        packages+=(emscripten tcl dpkg-dev fonttools)
        # Any node will do (the machine may have its own); Debian's otherwise, with npm.
        command -v node >/dev/null 2>&1 || packages+=(nodejs)
        command -v npm >/dev/null 2>&1 || packages+=(npm)
        ;;
    --browser) packages+=(chromium) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev dpkg-dev) ;; # dpkg-dev: apt-get source, for libpng
    --bench) packages+=(godot3-server) ;;
    *)
        echo "setup.sh: unknown option $arg (known: --web, --browser, --fuzz, --bench)" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$p")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo)
elif command -v sudo >/dev/null 2>&1 && [[ -t 0 ]]; then
    # sudo will ask for a password on the terminal.
    as_root=(sudo)
else
    echo "setup.sh: these packages are missing: ${missing[*]}" >&2
    echo "setup.sh: installing them needs root or sudo; run as root: apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "setup.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
