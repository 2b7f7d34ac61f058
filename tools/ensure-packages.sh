#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those that are missing, and says which.
# Sourced by ./play and ./test. Works as root or through sudo.
#
# Three sets, so a player gets the game without the test tools:
#   SBS_PLAY_PACKAGES  ./play: the build tools and the libraries of the window
#   SBS_WEB_PACKAGES   ./play --web and the WebAssembly build
#   SBS_TEST_PACKAGES  ./test (which also takes the other two): style, tests, benchmarks, browser
# The sets are read by name (local -n in sbs_missing_packages).
# shellcheck disable=SC2034
set -euo pipefail

SBS_PLAY_PACKAGES=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libglm-dev libstb-dev
  libglfw3-dev libgles-dev libegl-dev libx11-dev libgl1-mesa-dri libopenal-dev
)

# Debian's emscripten brings its own libc++ and prebuilt system libraries; emcc's JavaScript passes
# need node-acorn. node also runs tools/serve-web.mjs, the server of ./play --web.
SBS_WEB_PACKAGES=(
  emscripten node-acorn nodejs binaryen
)

SBS_TEST_PACKAGES=(
  clang-format clang-tidy
  # The asan build: clang and its sanitizer runtimes.
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The render tests: Xvfb for a display, xdotool to play the real window with X pointer and key
  # events (libx11-dev above reads its pixels back).
  xvfb xauth xdotool
  # The browser tests: Debian's chromium, driven by playwright-core from npm (tests/browser), and
  # firefox-esr, a second engine, driven by puppeteer-core.
  chromium firefox-esr npm
  # The .deb test: dpkg-shlibdeps finds the libraries' versions for Depends, and CPack needs `file`
  # to pick the binaries it reads.
  dpkg-dev file
)

# Installed packages and the names they provide, one a line. A provided name counts as installed:
# NodeSource's nodejs provides (and conflicts with) Debian's npm, for one.
sbs_installed_names() {
  dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ {
      print $2
      n = split($3, provided, ",")
      for (i = 1; i <= n; i++) { sub(/^ +/, "", provided[i]); sub(/ .*/, "", provided[i]); if (provided[i] != "") print provided[i] }
    }'
}

# Arguments: names of package lists (default: SBS_PLAY_PACKAGES). Prints the missing packages.
sbs_missing_packages() {
  local missing=() list p
  local lists=("${@:-SBS_PLAY_PACKAGES}")
  local wanted=()
  for list in "${lists[@]}"; do
    local -n names="$list"
    wanted+=("${names[@]}")
    unset -n names
  done
  local installed
  installed=$(sbs_installed_names)
  for p in "${wanted[@]}"; do
    if ! grep -qxF -- "$p" <<<"$installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

# Arguments: names of package lists (default: SBS_PLAY_PACKAGES).
sbs_ensure_packages() {
  local missing
  missing=$(sbs_missing_packages "$@")
  if [ -z "$missing" ]; then
    return 0
  fi
  echo "Side by Side needs these Debian packages, which are not installed: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "error: not root and no sudo; install them by hand: apt-get install $missing" >&2
      exit 1
    fi
  fi
  # apt-get's own output runs to a thousand lines for the web set; it goes to a log, and the
  # terminal gets what is installed, how many packages came with it and where the log is.
  local log
  log="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/packages.log"
  mkdir -p "$(dirname "$log")"
  echo "Installing with: $sudo apt-get install -y $missing (apt-get's output: $log)"
  local started=$SECONDS
  # shellcheck disable=SC2086
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "error: apt-get failed (the whole output is in $log)" >&2
    exit 1
  fi
  local count
  count=$(grep -c '^Setting up ' "$log" || true)
  echo "Installed $missing ($count packages with what they pull in, $((SECONDS - started)) s)"
}
