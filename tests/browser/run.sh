#!/usr/bin/env bash
# Runs the browser tests with node's test runner.
#
#   tests/browser/run.sh server        tools/serve-web.mjs on its own (needs only node)
#   tests/browser/run.sh page SITE     the game page of SITE in chromium
#
# Exits 77 (CTest's "skipped") when something they need is missing, unless SBS_REQUIRE_WASM=1.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:-}

missing() {
  echo "browser: $1"
  [ "${SBS_REQUIRE_WASM:-0}" = 1 ] && exit 1
  exit 77
}

command -v node >/dev/null || missing "no node (Debian's package nodejs)"
case "$mode" in
  server)
    exec node --test --test-reporter=spec "$here/serve-web.test.mjs"
    ;;
  page)
    site=${2:?usage: run.sh page SITE}
    [ -f "$site/index.html" ] ||
      missing "no browser site ($site/index.html); build it with: cmake --preset wasm && cmake --build --preset wasm"
    if [ -z "${SBS_CHROMIUM:-}" ] && [ ! -x /usr/bin/chromium ] && ! command -v chromium >/dev/null; then
      missing "no chromium (Debian's package chromium, or set SBS_CHROMIUM)"
    fi
    node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' ||
      missing "playwright-core needs node 20 or newer, this is node $(node --version)"
    [ -f "$here/node_modules/playwright-core/package.json" ] ||
      missing "no playwright-core; install it with: (cd tests/browser && npm ci)"
    SBS_WEB_SITE=$(cd "$site" && pwd) exec node --test --test-reporter=spec "$here/page.test.mjs" "$here/fit.test.mjs"
    ;;
  *)
    echo "usage: run.sh server | run.sh page SITE" >&2
    exit 2
    ;;
esac
