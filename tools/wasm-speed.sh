#!/usr/bin/env bash
# Prints how fast the WebAssembly runner plays a level next to the native one: the same headless
# script (tests/levels/levelN-wedding.txt, one per level asked for) through the native runner and
# through build/wasm's node runner, each the best of a few runs. The start-up (a script that only
# quits) is timed on its own and taken off, so "ms/frame" is the game's own speed; "x real time" is
# game seconds played per wall second. Measured, never asserted.
#
#   tools/wasm-speed.sh [--native RUNNER] [--wasm DIR] [--runs N] [LEVEL...]
#
# Defaults: build/release/sidebyside (else build/ci/sidebyside), build/wasm, 5 runs, levels 1 and 5.
set -euo pipefail
cd "$(dirname "$0")/.."

native=""
wasm_dir=build/wasm
runs=5
levels=()
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native=${2:?--native needs a runner}; shift 2 ;;
    --wasm) wasm_dir=${2:?--wasm needs a build folder}; shift 2 ;;
    --runs) runs=${2:?--runs needs a count}; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
    -*) echo "wasm-speed: unknown option $1" >&2; exit 2 ;;
    *) levels+=("$1"); shift ;;
  esac
done
[ ${#levels[@]} -gt 0 ] || levels=(1 5)
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "wasm-speed: --runs takes a whole number from 1" >&2
  exit 2
fi
for level in "${levels[@]}"; do
  if ! [[ "$level" =~ ^[1-5]$ ]]; then
    echo "wasm-speed: levels are 1 to 5, not \"$level\"" >&2
    exit 2
  fi
done
if [ -z "$native" ]; then
  for candidate in build/release/sidebyside build/ci/sidebyside; do
    [ -x "$candidate" ] && native=$candidate && break
  done
fi
if [ -z "$native" ] || [ ! -x "$native" ]; then
  echo "wasm-speed: no native runner; build one with: cmake --preset release && cmake --build --preset release" >&2
  exit 1
fi
if [ ! -f "$wasm_dir/sidebyside.js" ] || ! command -v node >/dev/null; then
  echo "wasm-speed: no WebAssembly runner ($wasm_dir/sidebyside.js) or no node; build it with:" \
    "cmake --preset wasm && cmake --build --preset wasm" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'quit\n' >"$work/quit.txt"

# Best wall seconds of $runs runs of: runner-words... -- script level; the last run's output is kept
# in $work/out for the frame count.
best() {
  local script=$1 level=$2
  shift 2
  local fastest="" start end took
  for _ in $(seq "$runs"); do
    rm -f "$work/store.json"
    start=$(date +%s%N)
    "$@" --headless --level "$level" --script "$script" --store "$work/store.json" >"$work/out" 2>/dev/null
    end=$(date +%s%N)
    took=$((end - start))
    if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
  done
  echo "$fastest"
}

# The game's frame count and seconds at the script's last dump line.
played() { grep -o '"frame":[0-9]*,"time":[0-9.]*' "$work/out" | tail -n 1 | tr -c '0-9.\n' ' '; }

printf '%-6s %-8s %8s %10s %10s %10s %12s\n' level runner frames "start s" "play s" ms/frame "x real time"
for level in "${levels[@]}"; do
  script=tests/levels/level$level-wedding.txt
  declare -A per_frame=()
  for kind in native wasm; do
    if [ "$kind" = native ]; then
      cmd=("$native")
    else
      cmd=(node --no-experimental-fetch "$wasm_dir/sidebyside.js")
    fi
    startup=$(best "$work/quit.txt" "$level" "${cmd[@]}")
    total=$(best "$script" "$level" "${cmd[@]}")
    read -r frames seconds < <(played)
    if [ -z "${frames:-}" ]; then
      echo "wasm-speed: $kind printed no dump line for $script" >&2
      exit 1
    fi
    awk -v l="$level" -v k="$kind" -v f="$frames" -v s="$seconds" -v st="$startup" -v t="$total" 'BEGIN {
      play = (t - st) / 1e9; if (play < 1e-6) play = 1e-6
      printf "%-6s %-8s %8d %10.3f %10.3f %10.4f %12.0f\n", l, k, f, st / 1e9, play, play * 1e3 / f, s / play }'
    per_frame[$kind]=$(awk -v f="$frames" -v st="$startup" -v t="$total" 'BEGIN { print (t - st) / f }')
  done
  awk -v l="$level" -v n="${per_frame[native]}" -v w="${per_frame[wasm]}" \
    'BEGIN { if (n > 0) printf "%-6s wasm/native %.2fx per frame\n", l, w / n }'
done
