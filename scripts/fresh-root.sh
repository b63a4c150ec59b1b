#!/usr/bin/env bash
# Tries one README command as a new user would meet it: a brand-new Debian 12 (bookworm) root made
# with debootstrap's minbase variant, the checkout cloned into it, the command run there as root with
# an empty environment and no display. Run it before changing the set-up scripts or the
# dependencies; it is slow (everything is downloaded and built from nothing) and not part of CI.
#
#   bash scripts/fresh-root.sh [options] [--] [COMMAND...]      (as root; default: bash scripts/test.sh)
#     --root DIR      where the root is made (default: a new folder under /var/tmp); must not exist
#     --deb822        apt sources as deb822 (/etc/apt/sources.list.d/debian.sources, as cloud images
#                     write them) instead of the one-line /etc/apt/sources.list the installer writes
#     --jobs N        parallel compile jobs inside the root (CMAKE_BUILD_PARALLEL_LEVEL, FENDRIX_JOBS)
#     --keep          keep the root afterwards (default: delete it when the command succeeded)
#     --mirror URL    the Debian mirror (default: the one this machine's apt configuration names)
#
# The clone is of the checkout's last commit: changes not committed are not in it. The host's extra
# certificate authorities (/usr/local/share/ca-certificates) are copied in, since the package
# registries may be reached through a proxy that this machine trusts. /proc, /sys and /dev are bound
# into the root and unmounted again at the end, whatever happened.
# The exit code is the command's (or 1 when making the root failed).
set -euo pipefail

# The whole script is one function, read in full before it starts: bash reads a script as it runs
# it, and this one runs for up to an hour while the checkout it belongs to may be edited.
main() {
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

root=
sources=one-line
jobs=
keep=0
mirror=
while [[ $# -gt 0 ]]; do
    case $1 in
    --root)
        root=${2:?--root needs a folder}
        shift 2
        ;;
    --deb822)
        sources=deb822
        shift
        ;;
    --jobs)
        jobs=${2:?--jobs needs a number}
        shift 2
        ;;
    --keep)
        keep=1
        shift
        ;;
    --mirror)
        mirror=${2:?--mirror needs a URL}
        shift 2
        ;;
    -h | --help)
        sed -n '2,16p' "$0"
        exit 0
        ;;
    --)
        shift
        break
        ;;
    -*)
        echo "fresh-root.sh: unknown option $1 (known: --root DIR, --deb822, --jobs N, --keep, --mirror URL)" >&2
        exit 2
        ;;
    *) break ;;
    esac
done
if [[ -n $jobs && ! $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "fresh-root.sh: --jobs takes a positive number, not '$jobs'" >&2
    exit 2
fi
command=("$@")
[[ ${#command[@]} -gt 0 ]] || command=(bash scripts/test.sh)

if [[ $(id -u) -ne 0 ]]; then
    echo "fresh-root.sh: debootstrap, chroot and mount need root: run it as root (sudo bash $0 ...)" >&2
    exit 1
fi

log() { echo "fresh-root: $*"; }

# The mirror as this machine's apt names it: deb822 stanzas first, then one-line entries.
debian_mirror() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -r $f ]] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
            {
                types = ""; uris = ""; suites = ""; enabled = "yes"
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) types = " " substr($i, 7) " "
                    else if ($i ~ /^URIs:/) uris = substr($i, 6)
                    else if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
                    else if ($i ~ /^Enabled:/) enabled = substr($i, 9)
                }
                gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites)
                if (enabled !~ /no/ && types ~ / deb / && suites ~ / bookworm /) {
                    split(uris, u, " "); for (k in u) if (u[k] != "") { print u[k]; exit }
                }
            }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r $f ]] || continue
        sed -nE 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+bookworm[[:space:]].*/\2/p' "$f"
    done
}
if [[ -z $mirror ]]; then
    mirror=$(debian_mirror | head -1)
    mirror=${mirror:-http://deb.debian.org/debian}
fi
mirror=${mirror%/}
security=${mirror%/debian}/debian-security

if ! command -v debootstrap >/dev/null 2>&1; then
    log "installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null ||
        { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null; }
fi

if [[ -z $root ]]; then
    root=$(mktemp -d /var/tmp/fendrix-root.XXXXXX)
    rmdir "$root"
elif [[ -e $root ]]; then
    echo "fresh-root.sh: $root exists already; give a new folder" >&2
    exit 2
fi
root=$(mkdir -p "$root" && cd "$root" && pwd)

# The commit tried is the one checked out now: commits made while the root is being made do not count.
head=$(git -C "$src" rev-parse HEAD)
if [[ -n $(git -C "$src" status --porcelain --untracked-files=no) ]]; then
    log "note: $src has changes that are not committed; the root gets commit $head without them"
fi

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    mounted=()
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$SECONDS
log "making a Debian 12 minbase root in $root from $mirror ($sources sources)"
if ! debootstrap --variant=minbase --include=ca-certificates,git,sudo bookworm "$root" "$mirror" \
    >"$root.debootstrap.log" 2>&1; then
    tail -20 "$root.debootstrap.log" >&2
    echo "fresh-root.sh: debootstrap failed (log: $root.debootstrap.log)" >&2
    exit 1
fi
rm -f "$root.debootstrap.log"
log "root made ($((SECONDS - started)) s)"

# apt's sources, as a new install has them.
if [[ $sources == one-line ]]; then
    cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $security bookworm-security main
deb $mirror bookworm-updates main
EOF
else
    rm -f "$root/etc/apt/sources.list"
    cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

for d in proc sys dev; do
    mount --rbind "/$d" "$root/$d"
    mount --make-rslave "$root/$d"
    mounted+=("$root/$d")
done

# The host's extra certificate authorities, trusted inside the root as well.
shopt -s nullglob
cas=(/usr/local/share/ca-certificates/*.crt)
shopt -u nullglob
if [[ ${#cas[@]} -gt 0 ]]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp "${cas[@]}" "$root/usr/local/share/ca-certificates/"
    chroot "$root" /usr/sbin/update-ca-certificates >/dev/null
fi

# The checkout's last commit (as it was when this script started), cloned as a new user would have it.
git clone -q --no-local "$src" "$root/root/fendrix"
git -C "$root/root/fendrix" checkout -q --detach "$head"

env_vars=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8)
if [[ -n $jobs ]]; then
    env_vars+=(CMAKE_BUILD_PARALLEL_LEVEL="$jobs" FENDRIX_JOBS="$jobs")
fi
# A proxy the machine needs is the machine's, not the project's: passed on when set.
for v in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [[ -n ${!v:-} ]] && env_vars+=("$v=${!v}")
done

printf -v shown '%q ' "${command[@]}"
log "running in $root/root/fendrix (commit ${head:0:12}): ${shown% }"
ran=$SECONDS
set +e
env -i "${env_vars[@]}" chroot "$root" /bin/bash -c 'cd /root/fendrix && exec "$@"' fresh-root "${command[@]}" </dev/null
rc=$?
set -e
log "${shown% } exited $rc after $((SECONDS - ran)) s (root made in $((ran - started)) s)"

cleanup
if ((rc == 0 && !keep)); then
    # Only after the binds are gone: never delete through a bind into the host's /dev.
    if ! findmnt -rn -o TARGET | grep -qF "$root/"; then
        rm -rf --one-file-system "$root"
        log "root deleted"
    fi
else
    log "root kept: $root"
fi
exit $rc
}

main "$@"
