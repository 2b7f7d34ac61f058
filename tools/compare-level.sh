#!/usr/bin/env bash
# Records how a level plays, so a rewrite of its file (prefabs factored out, nodes reordered by
# hand) can be shown to change nothing:
#
#   tools/compare-level.sh record 1 /tmp/before      # on the old file
#   ... edit the level ...
#   tools/compare-level.sh record 1 /tmp/after
#   tools/compare-level.sh diff /tmp/before /tmp/after
#
# `record` plays each script of docs/screenshots/scripts/ headless at 0.02 s frames with a dump of
# every node of the level (prefabs expanded) after each command, plays the autoplay bot, and takes
# each script's screenshot. `diff` compares the two recordings line by line and pixel by pixel.
# SBS_BIN picks the binary (default build/ci/sidebyside).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${SBS_BIN:-build/ci/sidebyside}")"

case "${1:-}" in
  record)
    level="$2"
    out="$3"
    mkdir -p "$out"
    file="assets/levels/level$level.json"
    python3 tools/level_paths.py "$file" >"$out/paths.txt"
    # One dump line naming every node; quoted, since names have spaces.
    dump="dump $(sed 's/.*/"&"/' "$out/paths.txt" | tr '\n' ' ')"
    run=()
    if [[ -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a); fi
    for script in docs/screenshots/scripts/*.txt; do
      name="$(basename "$script" .txt)"
      {
        echo "frames 1"
        echo "$dump"
        grep -v '^\s*\(#\|$\)' "$script" | while IFS= read -r line; do
          echo "$line"
          echo "$dump"
        done
      } >"$out/$name.script"
      # A run that logs an error exits 1; the recording keeps that line, so go on.
      # Run from the recording's folder, so that lines naming the script read the same in both.
      (cd "$out" && "$bin" --headless --level "$level" --dt 0.02 --script "$name.script" >"$name.out") || true
      "${run[@]}" "$bin" --screenshot "$out/$name.png" --level "$level" --dt 0.02 --script "$script" \
        >"$out/$name.screenshot.out" || true
    done
    "$bin" --headless --level "$level" --autoplay >"$out/autoplay.out" || true
    echo "recorded $(ls "$out" | wc -l) files in $out"
    ;;
  diff)
    a="$2"
    b="$3"
    status=0
    for f in "$a"/*; do
      name="$(basename "$f")"
      if [[ "$name" == *.png ]]; then
        if ! cmp -s "$f" "$b/$name"; then
          python3 - "$f" "$b/$name" <<'EOF' || status=1
import sys, zlib, struct
def pixels(path):
    data = open(path, 'rb').read()
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR': width, height = struct.unpack('>II', chunk[:8])
        if kind == b'IDAT': idat += chunk
        pos += 12 + length
    return width, height, zlib.decompress(idat)
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
if a != b:
    print(f"{sys.argv[2]}: pixels differ")
    sys.exit(1)
EOF
        fi
      elif ! cmp -s "$f" "$b/$name"; then
        echo "$b/$name differs from $f:"
        diff "$f" "$b/$name" | head -c 2000
        echo
        status=1
      fi
    done
    [[ $status -eq 0 ]] && echo "same: $a and $b"
    exit $status
    ;;
  *)
    sed -n '2,12p' "$0"
    exit 2
    ;;
esac
