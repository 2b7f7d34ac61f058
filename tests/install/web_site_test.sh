#!/usr/bin/env bash
# Installs the WebAssembly build's browser site (component "web") into a scratch prefix and checks
# that it is the whole static folder, ready for any web server, naming no folder of this machine.
#
#   tests/install/web_site_test.sh WASM_BUILD_DIR
#
# Exits 77 (CTest's "skipped") when there is no WebAssembly build, unless SBS_REQUIRE_WASM=1.
set -uo pipefail
wasm=$1
if [ ! -f "$wasm/site/index.html" ] || [ ! -f "$wasm/cmake_install.cmake" ]; then
  echo "no WebAssembly site in $wasm; build it with: cmake --preset wasm && cmake --build --preset wasm"
  [ "${SBS_REQUIRE_WASM:-0}" = 1 ] && exit 1
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! cmake --install "$wasm" --prefix "$tmp/prefix" --component web >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install --component web"
  exit 1
fi
web=$tmp/prefix/share/sidebyside/web
failures=0
for f in index.html sidebyside_web.js sidebyside_web.wasm sidebyside_web.data; do
  [ -s "$web/$f" ] || { echo "FAIL: the installed site has no $f"; failures=$((failures + 1)); }
done
if ! diff -r "$wasm/site" "$web" >"$tmp/diff"; then
  echo "FAIL: the installed site differs from the built one:"
  head -5 "$tmp/diff"
  failures=$((failures + 1))
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
if grep -r -F -l -- "$source_dir" "$web" >"$tmp/named"; then
  echo "FAIL: the site names the source tree in: $(cat "$tmp/named")"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
echo "site installed: $(cd "$web" && ls | tr '\n' ' ')"
