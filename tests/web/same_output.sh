#!/usr/bin/env bash
# Runs every case of cases.txt on the native runner and on the WebAssembly runner under node, and
# fails unless both print the same lines, end with the same status and leave the same store file.
# Cases on shipped scenes also run the browser bundle (WASM_BUILD_DIR/site) headless under node,
# on its packaged assets.
#
#   tests/web/same_output.sh NATIVE_RUNNER WASM_BUILD_DIR
#
# Exits 77 (CTest's "skipped") when the WebAssembly build is absent, unless SBS_REQUIRE_WASM=1
# (./test sets it, since it builds both).
set -uo pipefail
native=$1
wasm_dir=$2
cd "$(dirname "$0")/../.."

node_cmd=(node --no-experimental-fetch)
for f in "$wasm_dir/sidebyside.js" "$wasm_dir/site/sidebyside_web.js" "$wasm_dir/site/sidebyside_web.data"; do
  if [ ! -f "$f" ] || ! command -v node >/dev/null; then
    echo "web: no WebAssembly build ($f); build it with: cmake --preset wasm && cmake --build --preset wasm"
    [ "${SBS_REQUIRE_WASM:-0}" = 1 ] && exit 1
    exit 77
  fi
done
wasm_dir=$(cd "$wasm_dir" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runs=0
lines=0

# A fresh folder at the same path for every runner, so paths in messages agree.
fresh() {
  rm -rf "$work/run" && mkdir -p "$work/run"
  if [ -n "$1" ]; then printf '%s\n' "$1" >"$work/run/store.json"; fi
}
# What the run left behind: the store file and any damaged copy kept aside.
leftovers() { (cd "$work/run" && for f in *; do [ -f "$f" ] && echo "== $f" && cat "$f"; done) 2>/dev/null; }

compare() {  # name, label, first output, second output, first status, second status
  runs=$((runs + 1))
  if [ "$5" != "$6" ]; then
    echo "FAIL $1: native exit status $5, $2 exit status $6"
    failures=$((failures + 1))
  fi
  if ! diff -u --label native --label "$2" "$3" "$4" >"$work/diff"; then
    echo "FAIL $1: $2 printed other lines than native:"
    head -c 4000 "$work/diff"
    echo
    failures=$((failures + 1))
  fi
}

while IFS='|' read -r name args script store; do
  name=$(echo "$name" | xargs)
  [ -z "$name" ] || [[ "$name" == \#* ]] && continue
  script=$(echo "$script" | xargs)
  store=$(echo "$store" | sed 's/^ *//; s/ *$//')
  read -r -a argv <<<"$args"
  common=(--headless "${argv[@]}" --store "$work/run/store.json")

  fresh "$store"
  "$native" "${common[@]}" --script "$script" >"$work/native.out" 2>"$work/native.err"
  native_rc=$?
  leftovers >"$work/native.files"
  if [ ! -s "$work/native.out" ]; then
    echo "FAIL $name: the native runner printed nothing (status $native_rc): $(head -c 500 "$work/native.err")"
    failures=$((failures + 1))
    continue
  fi
  lines=$((lines + $(wc -l <"$work/native.out")))

  fresh "$store"
  "${node_cmd[@]}" "$wasm_dir/sidebyside.js" "${common[@]}" --script "$script" >"$work/wasm.out" 2>"$work/wasm.err"
  wasm_rc=$?
  leftovers >"$work/wasm.files"
  compare "$name" wasm "$work/native.out" "$work/wasm.out" "$native_rc" "$wasm_rc"
  if ! diff -u --label native --label wasm "$work/native.files" "$work/wasm.files"; then
    echo "FAIL $name: the runs left different store files"
    failures=$((failures + 1))
  fi
  [ -s "$work/wasm.err" ] && sed 's/^/  wasm stderr: /' "$work/wasm.err" | head -5

  # The bundle keeps its files in memory under node, so it only runs where nothing is read from
  # outside its package: shipped scenes, an empty store, the script on standard input.
  # The bundle reads its own packaged files, so a run that names a host file (a level file, a
  # replay) plays on the native runner and the node one only.
  if [[ " ${argv[*]} " != *" --scene-file "* ]] && [[ " ${argv[*]} " != *" --replay "* ]] && [ -z "$store" ]; then
    fresh ""
    (cd "$wasm_dir/site" && "${node_cmd[@]}" sidebyside_web.js "${common[@]}" --script - <"$OLDPWD/$script") \
      >"$work/bundle.out" 2>"$work/bundle.err"
    bundle_rc=$?
    # The runner names its script in error lines; the bundle read it from standard input. Its
    # assets are mounted at /assets, where the runners read the source tree's.
    sed "s|\"stdin: line|\"$script: line|; s|\([\" (]\)/assets/|\1$PWD/assets/|g" "$work/bundle.out" >"$work/bundle.named"
    compare "$name" "browser bundle" "$work/native.out" "$work/bundle.named" "$native_rc" "$bundle_rc"
  fi
done <tests/web/cases.txt

if [ "$failures" -gt 0 ]; then
  echo "web: $failures differences in $runs comparisons"
  exit 1
fi
echo "web: $runs comparisons, native and WebAssembly printed the same $lines lines"
