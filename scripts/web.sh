#!/usr/bin/env bash
# The game in the browser: installs what is missing, builds the libraries from Debian's source
# packages once (scripts/web-deps.sh), builds the `web` preset and serves the site.
#   bash scripts/web.sh [--port N] [--no-serve]
# The site (build/web/site) is static files only: any static host can serve it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

port=8080
serve=1
while [[ $# -gt 0 ]]; do
    case $1 in
    --port)
        port=${2:?--port needs a number}
        shift 2
        ;;
    --port=*)
        port=${1#--port=}
        shift
        ;;
    --no-serve)
        serve=0
        shift
        ;;
    -h | --help)
        sed -n '2,5p' "$0"
        exit 0
        ;;
    *)
        echo "web.sh: unknown option $1 (known: --port N, --no-serve)" >&2
        exit 2
        ;;
    esac
done
if [[ ! $port =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
    echo "web.sh: --port takes a port number (1-65535), not '$port'" >&2
    exit 2
fi

bash scripts/setup.sh --web
bash scripts/web-deps.sh
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web

site=build/web/site
echo "web.sh: the site is $site ($(du -sh "$site" | cut -f1))"
if ((serve)); then
    exec node scripts/web-serve.mjs "$site" "$port"
fi
