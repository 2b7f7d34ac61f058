#!/usr/bin/env bash
# Runs one command on an X display of its own: a fresh Xvfb that takes the first free display
# itself (-displayfd, so many of these started at once never race for a number), reached only
# through a local socket and a random cookie, and stopped when the command ends. ctest runs each
# render test through this, so they run side by side without sharing a pointer, a keyboard focus
# or a window stack.
#
#   tests/render/with-xvfb.sh COMMAND [ARGS...]
#
# Listing the tests (--gtest_list_tests, at build time) needs no display and starts none.
set -euo pipefail

for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then exec "$@"; fi
done

xvfb=${SBS_XVFB:-Xvfb}
if ! command -v "$xvfb" >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1; then
  echo "with-xvfb.sh: the render tests need Xvfb and xauth (apt-get install xvfb xauth; ./test installs them)" >&2
  exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/sbs-xvfb-XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server reads its cookie at start whatever display it lands on; the client's entry is added
# for the display once it is known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY="$dir/auth"
touch "$dir/server-auth" "$XAUTHORITY"
xauth -q -f "$dir/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

mkfifo "$dir/displayfd"
"$xvfb" -displayfd 3 -auth "$dir/server-auth" -nolisten tcp -screen 0 1280x1024x24 \
  3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
server=$!
if ! read -r display <"$dir/displayfd" || [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=":$display"

status=0
"$@" || status=$?
exit "$status"
