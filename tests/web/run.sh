#!/usr/bin/env bash
# Runs the browser tests (browser.test.mjs) on the web build's site; ctest runs it as web_browser.
#   FENDRIX_WEB_SITE   the site (default build/web/site, made by scripts/web.sh --no-serve)
#   FENDRIX_WEB_SKIP   set by scripts/test.sh when the web toolchain cannot be installed: the
#                      reason is printed and the test counts as skipped (exit 77)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
if [[ -n ${FENDRIX_WEB_SKIP:-} ]]; then
    echo "web_browser: SKIPPED: $FENDRIX_WEB_SKIP"
    exit 77
fi
if [[ ! -d node_modules/puppeteer-core ]]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
exec node --test --test-reporter=spec serve.test.mjs browser.test.mjs
