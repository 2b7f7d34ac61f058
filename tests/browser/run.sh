#!/usr/bin/env bash
# Runs the browser tests with node's test runner.
#
#   tests/browser/run.sh server        tools/serve-web.mjs on its own (needs only node)
#   tests/browser/run.sh page SITE     the game page of SITE in chromium
#   tests/browser/run.sh firefox SITE  the same page in firefox-esr, over WebDriver BiDi
#   tests/browser/run.sh app SITE      the same site as an installed app (manifest, offline, full screen)
#   tests/browser/run.sh replay SITE   replays: recorded by touch in chromium, played natively
#                                      (SBS_NATIVE_RUNNER) and in the page at 144 Hz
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

# shellcheck source=tests/browser/node.sh
source "$here/node.sh"
case "$mode" in
  server)
    node=$(sbs_browser_node) ||
      missing "no node 20 or newer; install the pinned one with: (cd tests/browser && npm ci --ignore-scripts)"
    exec "$node" --test --test-reporter=spec "$here/serve-web.test.mjs"
    ;;
  page | app | replay)
    site=${2:?usage: run.sh page|app|replay SITE}
    [ -f "$site/index.html" ] ||
      missing "no browser site ($site/index.html); build it with: cmake --preset wasm && cmake --build --preset wasm"
    if [ -z "${SBS_CHROMIUM:-}" ] && [ ! -x /usr/bin/chromium ] && ! command -v chromium >/dev/null; then
      missing "no chromium (Debian's package chromium, or set SBS_CHROMIUM)"
    fi
    node=$(sbs_browser_node) ||
      missing "playwright-core needs node 20 or newer; install the pinned one with: (cd tests/browser && npm ci --ignore-scripts)"
    [ -f "$here/node_modules/playwright-core/package.json" ] ||
      missing "no playwright-core; install it with: (cd tests/browser && npm ci --ignore-scripts)"
    files=("$here/app.test.mjs")
    [ "$mode" = page ] && files=("$here/page.test.mjs" "$here/fit.test.mjs")
    [ "$mode" = replay ] && files=("$here/replay.test.mjs")
    SBS_WEB_SITE=$(cd "$site" && pwd) exec "$node" --test --test-reporter=spec "${files[@]}"
    ;;
  firefox)
    site=${2:?usage: run.sh firefox SITE}
    [ -f "$site/index.html" ] ||
      missing "no browser site ($site/index.html); build it with: cmake --preset wasm && cmake --build --preset wasm"
    if [ -z "${SBS_FIREFOX:-}" ] && [ ! -x /usr/bin/firefox-esr ] && [ ! -x /usr/bin/firefox ]; then
      missing "no firefox (Debian's package firefox-esr, or set SBS_FIREFOX)"
    fi
    node=$(sbs_browser_node) ||
      missing "puppeteer-core needs node 22 or newer; install the pinned one with: (cd tests/browser && npm ci --ignore-scripts)"
    [ -f "$here/node_modules/puppeteer-core/package.json" ] ||
      missing "no puppeteer-core; install it with: (cd tests/browser && npm ci --ignore-scripts)"
    SBS_WEB_SITE=$(cd "$site" && pwd) exec "$node" --test --test-reporter=spec "$here/firefox.test.mjs"
    ;;
  *)
    echo "usage: run.sh server | run.sh page SITE | run.sh firefox SITE | run.sh app SITE" >&2
    exit 2
    ;;
esac
