#!/usr/bin/env bash
# The deb-src entries scripts/web-deps.sh adds for each way a Debian 12 machine may have apt set up:
# the one-line sources.list the installer writes (with or without options), deb822 files as cloud
# images write them, both, disabled or third-party entries, and entries that are there already.
# Each case is a small /etc/apt fixture read through FENDRIX_APT_ETC; nothing of the machine's apt
# is read or changed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
script=$here/../../scripts/web-deps.sh
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0

# case NAME EXPECTED-FILE: the fixture is $T/NAME/etc (made by the caller).
case_() {
    local name=$1 expected=$2 got
    got=$(FENDRIX_APT_ETC=$T/$name/etc bash "$script" --print-source-lines 2>&1) || {
        echo "FAIL $name: exit code $?"
        echo "$got" | sed 's/^/     /'
        fails=$((fails + 1))
        return
    }
    if [[ $got == "$(cat "$expected")" ]]; then
        echo "ok   $name"
    else
        echo "FAIL $name:"
        diff <(cat "$expected") <(echo "$got") | sed 's/^/     /' || true
        fails=$((fails + 1))
    fi
}
fixture() { # fixture NAME: an empty apt folder
    mkdir -p "$T/$1/etc/sources.list.d"
}

# The installer's one-line list, no deb-src: each Debian entry gets its twin, options kept;
# a third-party entry (another suite) is left alone.
fixture installer
cat >"$T/installer/etc/sources.list" <<'L'
# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_]/ bookworm main
deb http://deb.debian.org/debian bookworm main non-free-firmware
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security main
deb http://deb.debian.org/debian bookworm-updates main
L
cat >"$T/installer/etc/sources.list.d/nodesource.list" <<'L'
deb [arch=amd64] https://deb.nodesource.com/node_20.x nodistro main
L
cat >"$T/installer.want" <<'L'
== fendrix-deb-src.list
deb-src http://deb.debian.org/debian bookworm main non-free-firmware
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security main
deb-src http://deb.debian.org/debian bookworm-updates main
== fendrix-deb-src.sources
L
case_ installer "$T/installer.want"

# The same list with its deb-src lines (commented-out ones do not count): nothing to add.
fixture installer-src
cp "$T/installer/etc/sources.list" "$T/installer-src/etc/sources.list"
echo "deb-src http://deb.debian.org/debian bookworm main" >>"$T/installer-src/etc/sources.list"
echo "deb-src entries are there already" >"$T/installer-src.want"
case_ installer-src "$T/installer-src.want"

fixture commented-src
cp "$T/installer/etc/sources.list" "$T/commented-src/etc/sources.list"
echo "# deb-src http://deb.debian.org/debian bookworm main" >>"$T/commented-src/etc/sources.list"
case_ commented-src "$T/installer.want"

# deb822, as cloud images write it: each stanza with a deb type becomes a deb-src stanza with the
# same URIs, suites, components and key; a disabled stanza and another suite's are left out.
fixture deb822
rm -f "$T/deb822/etc/sources.list"
cat >"$T/deb822/etc/sources.list.d/debian.sources" <<'L'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Enabled: no
L
cat >"$T/deb822/etc/sources.list.d/other.sources" <<'L'
Types: deb
URIs: https://example.invalid/repo
Suites: nodistro
Components: main
L
cat >"$T/deb822.want" <<'L'
== fendrix-deb-src.list
== fendrix-deb-src.sources
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
L
case_ deb822 "$T/deb822.want"

# deb822 with a deb-src type beside deb: nothing to add.
fixture deb822-src
sed 's/^Types: deb$/Types: deb deb-src/' "$T/deb822/etc/sources.list.d/debian.sources" \
    >"$T/deb822-src/etc/sources.list.d/debian.sources"
case_ deb822-src "$T/installer-src.want"

# Both forms at once: each gets its own twin file.
fixture both
cp "$T/installer/etc/sources.list" "$T/both/etc/sources.list"
cp "$T/deb822/etc/sources.list.d/debian.sources" "$T/both/etc/sources.list.d/"
{
    sed -n '1,4p' "$T/installer.want"
    sed -n '2,$p' "$T/deb822.want"
} >"$T/both.want"
case_ both "$T/both.want"

if ((fails)); then
    echo "$fails case(s) failed"
    exit 1
fi
echo "web-deps source line tests passed"
