#!/usr/bin/env bash
# Builds the C/C++ libraries the browser build links (Bullet, SQLite, Dear ImGui, zlib, libpng) with
# emscripten, from Debian's own source packages. Nothing of theirs enters git: the sources are
# fetched with `apt-get source` into the dependency folder (default build/web-deps, or
# $FENDRIX_WEB_DEPS) and built there once; later runs find the stamp and do nothing.
#
# Output: $DEPS/out/lib/*.a, $DEPS/out/include (the libraries' headers) and $DEPS/out/sysinc (links
# to the header-only libraries glm, nlohmann-json, spdlog and fmt, so that /usr/include itself is
# never on the browser build's include path).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
deps=${FENDRIX_WEB_DEPS:-$root/build/web-deps}
jobs=${FENDRIX_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Bump when the way a library is built changes: every library is then built again.
recipe=3
out=$deps/out
stamp=$out/.built-$recipe
if [[ -f $stamp ]]; then
    exit 0
fi

log() { echo "web-deps: $*"; }
started=$SECONDS

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi

# 1. Debian's source lines: the same mirrors, suites and keys as the binary ones.
src_list=/etc/apt/sources.list.d/fendrix-deb-src.sources
have_deb_src() {
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! have_deb_src; then
    base=/etc/apt/sources.list.d/debian.sources
    if [[ ! -f $base ]]; then
        echo "web-deps: no $base to copy the source lines from; add deb-src lines for Debian 12 and run apt-get update" >&2
        exit 1
    fi
    log "adding Debian's source lines ($src_list)"
    sed 's/^Types: deb$/Types: deb-src/' "$base" | "${as_root[@]}" tee "$src_list" >/dev/null
    "${as_root[@]}" apt-get update -qq
fi

# 2. The source packages, unpacked with Debian's patches applied.
src=$deps/src
mkdir -p "$src"
fetch() { # fetch PACKAGE: unpacks into $src/PACKAGE (the security suite is tried first)
    local pkg=$1
    [[ -d $src/$pkg ]] && return 0
    local tmp=$src/.get-$pkg
    rm -rf "$tmp" && mkdir -p "$tmp"
    if ! (cd "$tmp" && apt-get source -qq "$pkg" >/dev/null 2>&1); then
        # A mirror may lack the newest security upload: fall back to the release's own version.
        rm -rf "$tmp" && mkdir -p "$tmp"
        (cd "$tmp" && apt-get source -qq "$pkg/bookworm" >/dev/null 2>"$tmp.err") || {
            cat "$tmp.err" >&2
            echo "web-deps: cannot fetch the source package $pkg" >&2
            exit 1
        }
    fi
    local dir
    dir=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$dir" "$src/$pkg"
    rm -rf "$tmp" "$tmp.err"
}
for p in bullet sqlite3 imgui zlib libpng1.6; do
    fetch "$p"
done
log "sources ready in $src ($((SECONDS - started)) s)"

rm -rf "$out"
mkdir -p "$out/lib" "$out/include" "$out/sysinc" "$deps/obj"

# Compiles C or C++ files into a static library: lib NAME FLAGS... -- FILES...
lib() {
    local name=$1
    shift
    local flags=()
    while [[ $1 != -- ]]; do
        flags+=("$1")
        shift
    done
    shift
    local objdir=$deps/obj/$name
    rm -rf "$objdir" && mkdir -p "$objdir"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c '
        f={}; o="$0/$(basename "${f%.*}").o"
        case "$f" in *.c) cc=emcc ;; *) cc=em++ ;; esac
        exec "$cc" "$@" -c "$f" -o "$o"' "$objdir" "${flags[@]}"
    emar rcs "$out/lib/lib$name.a" "$objdir"/*.o
}

# 3. zlib: its CMake build does not work from Debian's tree, so the sources are compiled directly.
z=$src/zlib
# The gz* file functions are left out: libpng does not use them.
lib z -O2 -DHAVE_UNISTD_H -I"$z" -- "$z"/{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$z/zlib.h" "$z/zconf.h" "$out/include/"
log "zlib built ($((SECONDS - started)) s)"

# 4. libpng, with the library's own prebuilt configuration header.
p=$src/libpng1.6
mkdir -p "$deps/obj/pngconf"
cp "$p/scripts/pnglibconf.h.prebuilt" "$deps/obj/pngconf/pnglibconf.h"
lib png -O2 -I"$p" -I"$deps/obj/pngconf" -I"$out/include" -DPNG_ARM_NEON_OPT=0 -- \
    "$p"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
cp "$p/png.h" "$p/pngconf.h" "$deps/obj/pngconf/pnglibconf.h" "$out/include/"
log "libpng built ($((SECONDS - started)) s)"

# 5. SQLite: the source package has no amalgamation; its own build makes one (needs tclsh).
s=$src/sqlite3
if [[ ! -f $s/bld/sqlite3.c ]]; then
    mkdir -p "$s/bld"
    (cd "$s/bld" && ../configure --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
fi
lib sqlite3 -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_DEPRECATED \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -- "$s/bld/sqlite3.c"
cp "$s/bld/sqlite3.h" "$out/include/"
log "SQLite built ($((SECONDS - started)) s)"

# 6. Dear ImGui: the core and the OpenGL ES 3 (WebGL 2) backend.
i=$src/imgui
lib imgui -O2 -fno-exceptions -I"$i" -DIMGUI_IMPL_OPENGL_ES3 -DIMGUI_DISABLE_DEMO_WINDOWS -- \
    "$i"/{imgui,imgui_draw,imgui_tables,imgui_widgets}.cpp "$i/backends/imgui_impl_opengl3.cpp"
mkdir -p "$out/include/backends"
cp "$i"/{imgui.h,imconfig.h,imgui_internal.h,imstb_textedit.h} "$out/include/"
cp "$i/backends/imgui_impl_opengl3.h" "$out/include/backends/"
log "Dear ImGui built ($((SECONDS - started)) s)"

# 7. Bullet: its own CMake with everything but the three libraries the game links switched off.
b=$src/bullet
emcmake cmake -S "$b" -B "$deps/obj/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_BULLET3=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_EGL=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DUSE_DOUBLE_PRECISION=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$deps/obj/bullet" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
for l in BulletDynamics BulletCollision LinearMath; do
    cp "$deps/obj/bullet/src/$l/lib$l.a" "$out/lib/"
done
mkdir -p "$out/include/bullet"
(cd "$b/src" && find . -name '*.h' -exec cp --parents {} "$out/include/bullet/" \;)
log "Bullet built ($((SECONDS - started)) s)"

# 8. Header-only libraries from the machine's Debian packages, each linked on its own.
for h in glm nlohmann spdlog fmt; do
    if [[ ! -d /usr/include/$h ]]; then
        echo "web-deps: /usr/include/$h is missing (run scripts/setup.sh)" >&2
        exit 1
    fi
    ln -sfn "/usr/include/$h" "$out/sysinc/$h"
done

touch "$stamp"
log "done in $((SECONDS - started)) s: $out"
