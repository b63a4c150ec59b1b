#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix, then the installed executables
# started from elsewhere find their own content (never the source tree's) and the system's font;
# the launcher and metainfo files validate; the manual pages list every option; `cpack -G DEB`
# makes a package whose dependencies are read off the executables (with the GL library and
# driver chosen on purpose), whose extracted files run the same way, and which lintian (when it is
# installed) passes with no error and no warning.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

BUILD=$(cd "${1:?usage: install_test.sh BUILD_DIR}" && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@" >"$T/check.log" 2>&1; then
        echo "ok   $what"
    else
        echo "FAIL $what:"
        sed 's/^/     /' "$T/check.log"
        fails=$((fails + 1))
    fi
}
unset FENDRIX_CONTENT

cmake --install "$BUILD" --prefix "$T/prefix" >"$T/install.log"
P=$T/prefix
ID=org.fendrix.Fendrix
for f in games/fendrix games/fendrix-window share/fendrix/content/scene \
    share/man/man6/fendrix.6.gz share/man/man6/fendrix-window.6.gz \
    share/doc/fendrix/copyright share/doc/fendrix/changelog.Debian.gz \
    share/applications/$ID.desktop share/metainfo/$ID.metainfo.xml \
    share/icons/hicolor/48x48/apps/$ID.png share/icons/hicolor/256x256/apps/$ID.png; do
    check "installed $f" test -e "$P/$f"
done
check "the 256 px icon is a 256x256 PNG" python3 -c '
import struct, sys
h = open(sys.argv[1], "rb").read(24)
assert h[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
assert struct.unpack(">II", h[16:24]) == (256, 256), struct.unpack(">II", h[16:24])' \
    "$P/share/icons/hicolor/256x256/apps/$ID.png"

# Started from another folder, the installed simulator plays the installed content.
check "the installed game plays headless" bash -c 'cd / && "$1/games/fendrix" demo | grep -q "the bot played 4 castles"' _ "$P"
# ... and it is the installed copy that it reads: with a template file gone, it refuses to start.
mv "$P/share/fendrix/content/templates/castles.json" "$T/castles.json"
check "the installed game reads its own content" bash -c \
    'cd / && ! "$1/games/fendrix" sim --frames 1 2>"$2/broken.log" && grep -q "castle" "$2/broken.log"' _ "$P" "$T"
mv "$T/castles.json" "$P/share/fendrix/content/templates/castles.json"
# With no installed content at all, it says so and does not fall back on the tree it was built from.
mv "$P/share/fendrix/content" "$T/content"
check "the installed game without its content fails and names where it looked" bash -c \
    'cd / && ! "$1/games/fendrix" sim --frames 1 2>"$2/gone.log" && grep -qF "$1/share/fendrix/content" "$2/gone.log"' _ "$P" "$T"
mv "$T/content" "$P/share/fendrix/content"
check "the game carries no copy of a font" bash -c '! find "$1" -name "*.ttf" | grep -q .' _ "$P"

# The manual pages hold every option that each executable's --help-all lists.
for exe in fendrix fendrix-window; do
    check "the manual page of $exe lists each option of --help-all" bash -c '
        page=$(gzip -dc "$1/share/man/man6/$2.6.gz" | sed "s/\\\\-/-/g")
        opts=$("$1/games/$2" --help-all | grep -oE "(^|[ ,])--[a-z][a-z0-9-]*" | sed "s/^[ ,]//" | sort -u)
        [[ -n $opts ]] || { echo "no options in --help-all"; exit 1; }
        for o in $opts; do grep -qF -- "$o" <<<"$page" || { echo "$2.6 lacks $o"; exit 1; }; done' _ "$P" "$exe"
done
check "the metainfo names the licence" grep -q "<project_license>MIT</project_license>" "$P/share/metainfo/$ID.metainfo.xml"

if command -v desktop-file-validate >/dev/null; then
    check "the launcher validates" desktop-file-validate "$P/share/applications/$ID.desktop"
else
    echo "SKIP: desktop-file-validate is not installed (scripts/setup.sh installs it)"
fi
if command -v appstreamcli >/dev/null; then
    check "the metainfo validates" appstreamcli validate --no-net "$P/share/metainfo/$ID.metainfo.xml"
else
    echo "SKIP: appstreamcli is not installed (scripts/setup.sh installs it)"
fi

# The installed window, with the installed font, under Xvfb when there is one.
if command -v xvfb-run >/dev/null; then
    check "the installed window draws a frame with the system's font" bash -c '
        cd / && SDL_AUDIODRIVER=dummy timeout -s KILL 120 xvfb-run -a -s "-screen 0 1024x1280x24" \
            "$1/games/fendrix" --data-dir "$2/data" --screenshot "$2/shot.png" --frames 5 2>"$2/window.log" &&
            test -s "$2/shot.png" && ! grep -q "no font at" "$2/window.log"' _ "$P" "$T"
fi

# The Debian package.
if command -v cpack >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
    (cd "$T" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$T/deb" >"$T/cpack.log" 2>&1) || {
        echo "FAIL cpack -G DEB:"
        cat "$T/cpack.log"
        exit 1
    }
    DEB=$(ls "$T"/deb/fendrix_*.deb)
    check "the package names its libraries' packages" bash -c '
        deps=$(dpkg-deb -f "$1" Depends)
        echo "Depends: $deps"
        for p in libsdl2 libbullet libsqlite3 libcurl libpng fonts-dejavu-core; do
            echo "$deps" | grep -q "$p" || { echo "no $p"; exit 1; }
        done
        # One GL library on whatever machine builds it (GLVND libGL), and Mesa to drive it.
        for p in libgl1 libgl1-mesa-dri libglx-mesa0 libegl-mesa0; do
            echo "$deps" | grep -qE "(^|[ ,|])$p([ ,(]|$)" || { echo "no $p"; exit 1; }
        done
        if echo "$deps" | grep -q libopengl0; then echo "libopengl0: the GL library changed with the machine"; exit 1; fi' _ "$DEB"
    check "the package installs under /usr, the executables in /usr/games" bash -c \
        'dpkg-deb -c "$1" | grep -q "./usr/games/fendrix$" && dpkg-deb -c "$1" | grep -q "./usr/share/fendrix/content/" &&
         ! dpkg-deb -c "$1" | grep -q "./usr/bin/"' _ "$DEB"
    dpkg-deb -x "$DEB" "$T/root"
    check "the package's game plays headless" bash -c 'cd / && "$1/usr/games/fendrix" sim --frames 60 --dump - | grep -q "\"GameSetup\""' _ "$T/root"
    if command -v lintian >/dev/null; then
        # lintian leaves a cache file in its temporary folder: the test's own, removed at the end.
        check "lintian finds no error and no warning" env TMPDIR="$T" lintian --fail-on error,warning --no-tag-display-limit "$DEB"
    else
        echo "SKIP: lintian is not installed (scripts/setup.sh installs it)"
    fi
else
    echo "SKIP: cpack or dpkg-shlibdeps (dpkg-dev) is missing; the Debian package was not built"
fi

if [ "$fails" -ne 0 ]; then
    echo "$fails install check(s) failed"
    exit 1
fi
echo "install tests passed"
