#!/usr/bin/env bash
# Prints the download size of the WebAssembly build: each file as built and gzipped (-9), as a web
# server would send it. The browser download is everything the page loads (BUILD_DIR/site); the
# node runner's .wasm is shown for comparison. Usage: tools/wasm-size.sh [BUILD_DIR]   (default build/wasm)
set -euo pipefail
dir=${1:-build/wasm}
site="$dir/site"
files=("$site/index.html" "$site/sidebyside_web.wasm" "$site/sidebyside_web.js" "$site/sidebyside_web.data"
       "$dir/sidebyside.wasm")
total=0
printf '%-28s %10s %10s\n' file bytes gzipped
for f in "${files[@]}"; do
  if [ ! -f "$f" ]; then
    echo "wasm-size: $f is missing; build it with: cmake --preset wasm && cmake --build --preset wasm" >&2
    exit 1
  fi
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  printf '%-28s %10d %10d\n' "$(basename "$f")" "$raw" "$gz"
  case "$f" in "$site"/*) total=$((total + gz)) ;; esac
done
printf '%-28s %10s %10d\n' "browser download" "" "$total"
