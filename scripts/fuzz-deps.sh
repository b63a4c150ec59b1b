#!/usr/bin/env bash
# Builds libpng for the fuzz preset from Debian's own source package, compiled with clang-14 and
# the same instrumentation as the game's sources (libFuzzer's coverage, ASan, UBSan), so that
# fuzz_png sees inside the decoder instead of stopping at the system library's door. zlib stays
# the system's. Nothing of libpng enters git: the source comes with `apt-get source` (after adding
# deb-src lines copied from the configured mirror by scripts/web-deps.sh --sources-only; a source already
# fetched for the browser build is taken from there) and is built once into build/fuzz-deps.
#
# Output: build/fuzz-deps/out/lib/libpng16.a and build/fuzz-deps/out/include/{png,pngconf,pnglibconf}.h
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
deps=$root/build/fuzz-deps
# Bump when the way the library is built changes.
recipe=1
out=$deps/out
stamp=$out/.built-$recipe
[[ -f $stamp ]] && exit 0

log() { echo "fuzz-deps: $*"; }
as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)

src=$deps/src/libpng1.6
web_src=${FENDRIX_WEB_DEPS:-$root/build/web-deps}/src/libpng1.6
if [[ ! -d $src ]]; then
    mkdir -p "$deps/src"
    if [[ -f $web_src/png.c ]]; then
        cp -r "$web_src" "$src"
    else
        # Debian's source lines, whatever form apt is set up in (the browser build's script knows them).
        bash "$root/scripts/web-deps.sh" --sources-only || {
            echo "fuzz-deps: Debian's source lines cannot be had here" >&2
            exit 1
        }
        tmp=$deps/src/.get
        rm -rf "$tmp" && mkdir -p "$tmp"
        # A mirror may lack the newest security upload: then the release's own version.
        (cd "$tmp" && apt-get source -qq libpng1.6 >/dev/null 2>&1) ||
            (rm -rf "$tmp" && mkdir -p "$tmp" && cd "$tmp" && apt-get source -qq libpng1.6/bookworm >/dev/null) || {
            echo "fuzz-deps: cannot fetch the source package libpng1.6" >&2
            exit 1
        }
        mv "$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)" "$src"
        rm -rf "$tmp"
    fi
fi

rm -rf "$out" "$deps/obj"
mkdir -p "$out/lib" "$out/include" "$deps/obj"
cp "$src/scripts/pnglibconf.h.prebuilt" "$out/include/pnglibconf.h"
cp "$src/png.h" "$src/pngconf.h" "$out/include/"
flags=(-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    -I"$src" -I"$out/include" -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0)
printf '%s\n' png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite \
    pngwtran pngwutil | xargs -P "${FUZZ_JOBS:-4}" -I{} clang-14 "${flags[@]}" -c "$src/{}.c" -o "$deps/obj/{}.o"
ar rcs "$out/lib/libpng16.a" "$deps/obj"/*.o
touch "$stamp"
log "libpng built with the fuzzer's instrumentation into $out"
