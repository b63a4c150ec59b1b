#!/usr/bin/env bash
# Builds the C/C++ libraries the browser build links (Bullet, SQLite, Dear ImGui, zlib, libpng) with
# emscripten, from Debian's own source packages. Nothing of theirs enters git: the sources are
# fetched with `apt-get source` into the dependency folder (default build/web-deps, or
# $FENDRIX_WEB_DEPS) and built there once; later runs find the stamp and do nothing.
#
# Output: $DEPS/out/lib/*.a, $DEPS/out/include (the libraries' headers) and $DEPS/out/sysinc (links
# to the header-only libraries glm, nlohmann-json, spdlog and fmt, so that /usr/include itself is
# never on the browser build's include path).
#
#   --print-source-lines   only print the deb-src entries it would add to apt's configuration (or
#                          that there are some already) and exit; FENDRIX_APT_ETC names another
#                          folder than /etc/apt to read (the tests give it small fixtures)
#   --sources-only         only make sure apt has Debian's source lines (adding them as below) and
#                          exit; scripts/fuzz-deps.sh uses it for its own source package
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
deps=${FENDRIX_WEB_DEPS:-$root/build/web-deps}
jobs=${FENDRIX_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

print_only=0
sources_only=0
case ${1:-} in
--print-source-lines) print_only=1 ;;
--sources-only) sources_only=1 ;;
"") ;;
*)
    echo "web-deps: unknown option $1 (known: --print-source-lines, --sources-only)" >&2
    exit 2
    ;;
esac
apt_etc=${FENDRIX_APT_ETC:-/etc/apt}

# Bump when the way a library is built changes: every library is then built again.
recipe=3
out=$deps/out
stamp=$out/.built-$recipe
if [[ -f $stamp ]] && ((!print_only && !sources_only)); then
    exit 0
fi

log() { echo "web-deps: $*"; }
started=$SECONDS

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi

# 1. Debian's source lines: the same mirrors, suites, components and keys as the binary ones, in
# whichever form apt is set up with (the one-line sources.list the installer writes, or deb822
# .sources files). When none can be read, the mirrors apt itself reports are used.
# Exit code 3 means Debian's sources cannot be had here (test.sh then skips the browser tests).
src_dir=$apt_etc/sources.list.d
own_list=$src_dir/fendrix-deb-src.list
own_sources=$src_dir/fendrix-deb-src.sources
unavailable() {
    echo "web-deps: $*" >&2
    exit 3
}
have_deb_src() {
    grep -rqsE '^[[:space:]]*(Types:.*\<deb-src\>|deb-src[[:space:]])' "$apt_etc/sources.list" "$src_dir"/
}
# The releases whose sources the libraries are taken from (third-party entries are left alone).
release_re='^bookworm(-updates|-security)?$'
one_line_src() { # deb-src twins of the one-line deb entries of Debian 12
    local f
    for f in "$apt_etc/sources.list" "$src_dir"/*.list; do
        [[ -r $f && $f != "$own_list" ]] || continue
        awk -v re="$release_re" '
            $1 == "deb" {
                i = 2
                if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) ~ re) { sub(/^deb/, "deb-src"); print }
            }' "$f"
    done
}
deb822_src() { # deb-src twins of the deb822 stanzas of Debian 12 (other fields kept as they are)
    local f
    for f in "$src_dir"/*.sources; do
        [[ -r $f && $f != "$own_sources" ]] || continue
        awk -v re="$release_re" 'BEGIN { RS = ""; FS = "\n" }
            {
                deb = 0; ok = 0; off = 0; out = ""
                for (i = 1; i <= NF; i++) {
                    line = $i
                    if (line ~ /^Types:/) {
                        n = split(substr(line, 7), t, /[ \t]+/)
                        for (k = 1; k <= n; k++) if (t[k] == "deb") deb = 1
                        line = "Types: deb-src"
                    } else if (line ~ /^Suites:/) {
                        n = split(substr(line, 8), t, /[ \t]+/)
                        for (k = 1; k <= n; k++) if (t[k] ~ re) ok = 1
                    } else if (line ~ /^Enabled:[ \t]*no/) off = 1
                    out = out line "\n"
                }
                if (deb && ok && !off) printf "%s\n", out
            }' "$f"
    done
}
apt_reported_src() { # from apt's own reading of its configuration, whatever its form
    apt-get -o Dir::Etc::SourceList="$apt_etc/sources.list" -o Dir::Etc::SourceParts="$src_dir" \
        indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null |
        awk -v re="$release_re" '$1 == "deb" && $3 ~ re { print "deb-src " $2 " " $3 " " $4 }' | sort -u
}
write_root_file() { # write_root_file FILE: standard input into FILE, as root
    "${as_root[@]}" tee "$1" >/dev/null
}
wanted_src() { # sets lines (one-line entries) and stanzas (deb822) of the deb-src entries to add
    lines=$(one_line_src)
    stanzas=$(deb822_src)
    if [[ -z $lines && -z $stanzas ]]; then
        lines=$(apt_reported_src)
        if [[ -z $lines ]]; then
            lines="deb-src http://deb.debian.org/debian bookworm main"
            log "no Debian 12 entry found in apt's configuration: using $lines" >&2
        fi
    fi
}
if ((print_only)); then
    if have_deb_src; then
        echo "deb-src entries are there already"
    else
        wanted_src
        echo "== $(basename "$own_list")"
        [[ -z $lines ]] || echo "$lines"
        echo "== $(basename "$own_sources")"
        [[ -z $stanzas ]] || echo "$stanzas"
    fi
    exit 0
fi
if ! have_deb_src; then
    wanted_src
    if [[ -n $lines ]]; then
        log "adding Debian's source lines ($own_list)"
        printf '# Added by Fendrix scripts/web-deps.sh: the browser build compiles its libraries from these.\n%s\n' \
            "$lines" | write_root_file "$own_list"
    fi
    if [[ -n $stanzas ]]; then
        log "adding Debian's source lines ($own_sources)"
        printf '# Added by Fendrix scripts/web-deps.sh: the browser build compiles its libraries from these.\n\n%s\n' \
            "$stanzas" | write_root_file "$own_sources"
    fi
    if ! "${as_root[@]}" apt-get update -qq; then
        # Lines that break apt for everything else are not left behind.
        "${as_root[@]}" rm -f "$own_list" "$own_sources"
        "${as_root[@]}" apt-get update -qq || true
        unavailable "apt-get update failed with Debian's source lines added; they were taken out again"
    fi
elif ! apt-cache showsrc zlib 2>/dev/null | grep -q '^Package:'; then
    # Source lines are there but their index was never downloaded.
    "${as_root[@]}" apt-get update -qq || unavailable "apt-get update failed"
fi
((!sources_only)) || exit 0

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
            unavailable "cannot fetch the source package $pkg"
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
