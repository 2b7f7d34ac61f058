#!/usr/bin/env bash
# Remakes the screenshots in docs/screenshots/ with the game's own screenshot command: each script
# in docs/screenshots/scripts/ is played and its last frame drawn into a PNG.
#
#   levelN-NAME.txt  is played on level N and drawn into docs/screenshots/levelN-NAME.png
#   NAME.txt         is played on level 1 and drawn into docs/screenshots/level1-NAME.png
#
# Each is played with a store holding {"Level": N}, so the label on the picture reads its level.
# A script's "# screenshot: OPTIONS" line gives the runner options it was written for; only
# --dt SECONDS, --seed N and --size WxH are taken (without the line: the runner's 1/60 s frames).
# Runs under xvfb-run when there is no display.
#
#   tools/screenshots.sh                  all of them
#   tools/screenshots.sh wedding level4-start   just those
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target sidebyside >/dev/null

run=()
if [[ -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options of a script's "# screenshot:" line, one per line. The line is read as data: each
# word must be one of the known options with a value of its kind, so a script cannot pass a path
# (a store or an output file) or anything else to the game.
screenshot_options() {
  local line words i
  line=$(grep -m1 '^# screenshot:' "$1" || true)
  read -ra words <<<"${line#\# screenshot:}"
  for ((i = 0; i < ${#words[@]}; i += 2)); do
    local opt="${words[i]}" value="${words[i + 1]:-}"
    case "$opt" in
      --dt) [[ "$value" =~ ^[0-9]*\.?[0-9]+$ ]] ;;
      --seed) [[ "$value" =~ ^[0-9]+$ ]] ;;
      --size) [[ "$value" =~ ^[0-9]+x[0-9]+$ ]] ;;
      *) false ;;
    esac || { echo "$1: \"# screenshot:\" takes --dt SECONDS, --seed N and --size WxH, not \"$opt $value\"" >&2; return 2; }
    printf '%s\n%s\n' "$opt" "$value"
  done
}

names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for f in docs/screenshots/scripts/*.txt; do names+=("$(basename "$f" .txt)"); done
fi
for name in "${names[@]}"; do
  [[ "$name" =~ ^[A-Za-z0-9_-]+$ ]] || { echo "not a script name: \"$name\"" >&2; exit 2; }
  script="docs/screenshots/scripts/$name.txt"
  [[ -f "$script" ]] || { echo "no script $script" >&2; exit 2; }
  level=1
  picture="docs/screenshots/level1-$name.png"
  if [[ "$name" =~ ^level([0-9]+)- ]]; then
    level=$((10#${BASH_REMATCH[1]}))
    picture="docs/screenshots/$name.png"
  fi
  found=$(screenshot_options "$script") || exit 2
  options=()
  if [[ -n "$found" ]]; then mapfile -t options <<<"$found"; fi
  store="$work/$name-store.json"
  printf '{"Level": %d}\n' "$level" >"$store"
  "${run[@]}" build/release/sidebyside --screenshot "$picture" --level "$level" --store "$store" \
    "${options[@]}" --script "$script" >/dev/null
  echo "$picture"
done
