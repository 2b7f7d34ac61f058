#!/usr/bin/env bash
# Prints the browser page's benchmarks (tests/browser/bench.mjs): the gzipped download, the time to
# the first drawn frame and level 1's frame time in headless chromium, beside the native build's.
# Measured, not asserted. Usage: tools/web-bench.sh [--site DIR] [--native BUILD_DIR] [--seconds S]
# (defaults build/wasm/site, build/ci, 5). Needs the wasm and native builds, chromium and
# `npm ci` in tests/browser, as ./test leaves them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f tests/browser/node_modules/playwright-core/package.json ]; then
  echo "web-bench: no playwright-core; install it with: (cd tests/browser && npm ci)" >&2
  exit 1
fi
# shellcheck source=tests/browser/node.sh
source tests/browser/node.sh
node=$(sbs_browser_node) || {
  echo "web-bench: playwright-core needs node 20 or newer; install the pinned one with: (cd tests/browser && npm ci --ignore-scripts)" >&2
  exit 1
}
exec "$node" tests/browser/bench.mjs "$@"
