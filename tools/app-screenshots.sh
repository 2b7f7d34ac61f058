#!/usr/bin/env bash
# Remakes docs/screenshots/web-install-prompt.png and web-standalone.png: chromium's install prompt
# for the browser game, and the game opened as an installed app (tests/browser/app-screenshots.mjs),
# in a real chromium on an Xvfb screen. Needs the wasm build, chromium, xvfb, ffmpeg and `npm ci`
# in tests/browser.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tests/browser/node.sh
source tests/browser/node.sh
node=$(sbs_browser_node) || { echo "app-screenshots: no node 20 or newer; run (cd tests/browser && npm ci --ignore-scripts)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "app-screenshots: needs ffmpeg (Debian's package ffmpeg)" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 720x900x24" "$node" tests/browser/app-screenshots.mjs
