#!/usr/bin/env bash
# Prints the download size of the WebAssembly build: each file as built and gzipped (-9), as a web
# server would send it, and the total against the budget. The browser download is what a phone
# fetches to play the first level: the page, its app script and manifest, the loader, the game and
# its data, and the first level's music (BUILD_DIR/site). The other levels' music comes after the
# start (printed below the total, not counted), and the offline copy's sw.js and the home-screen
# icons come later, and only once. The node runner's .wasm is shown for comparison.
#   Usage: tools/wasm-size.sh [BUILD_DIR]   (default build/wasm)
set -euo pipefail
dir=${1:-build/wasm}
site="$dir/site"
budget=600000  # bytes, gzipped; tests/browser/bench.mjs measures the same against it
first_music=music_garden  # the first level's (assets/levels/level1.json)
files=("$site/index.html" "$site/app.js" "$site/manifest.webmanifest" "$site/sidebyside_web.js"
       "$site/sidebyside_web.wasm" "$site/sidebyside_web.data" "$site/sounds/$first_music.ogg"
       "$dir/sidebyside.wasm")
total=0
row() { printf '%-28s %10d %10d%s\n' "$1" "$(stat -c %s "$2")" "$3" "${4:-}"; }
printf '%-28s %10s %10s\n' file bytes gzipped
for f in "${files[@]}"; do
  if [ ! -f "$f" ]; then
    echo "wasm-size: $f is missing; build it with: cmake --preset wasm && cmake --build --preset wasm" >&2
    exit 1
  fi
  gz=$(gzip -9 -c "$f" | wc -c)
  row "${f#"$site"/}" "$f" "$gz"
  case "$f" in "$site"/*) total=$((total + gz)) ;; esac
done
verdict=within
[ "$total" -le "$budget" ] || verdict=OVER
printf '%-28s %10s %10d  (%d.%d KB of a %d KB budget: %s)\n' "browser download" "" "$total" \
  $((total / 1000)) $((total % 1000 / 100)) $((budget / 1000)) "$verdict"
for f in "$site"/sounds/*.ogg; do
  [ -f "$f" ] && [ "$f" != "$site/sounds/$first_music.ogg" ] || continue
  row "${f#"$site"/}" "$f" "$(gzip -9 -c "$f" | wc -c)" "  (after the start)"
done
