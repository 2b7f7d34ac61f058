#!/usr/bin/env bash
# Remakes the screenshots in docs/screenshots/ with the game's own screenshot command: each
# script in docs/screenshots/scripts/NAME.txt is played on level 1 at 0.02 s frames and its last
# frame becomes docs/screenshots/level1-NAME.png. Runs under xvfb-run when there is no display.
#
#   tools/screenshots.sh            all of them
#   tools/screenshots.sh wedding    just one
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target sidebyside >/dev/null

run=()
if [[ -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a); fi

names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for f in docs/screenshots/scripts/*.txt; do names+=("$(basename "$f" .txt)"); done
fi
for name in "${names[@]}"; do
  script="docs/screenshots/scripts/$name.txt"
  [[ -f "$script" ]] || { echo "no script $script" >&2; exit 2; }
  "${run[@]}" build/release/sidebyside --screenshot "docs/screenshots/level1-$name.png" --level 1 --dt 0.02 \
    --script "$script" >/dev/null
  echo "docs/screenshots/level1-$name.png"
done
