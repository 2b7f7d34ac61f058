#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, and says which.
# Sourced by ./play and ./test. Works as root or through sudo.
set -euo pipefail

SBS_PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format clang-tidy
  nlohmann-json3-dev libglm-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libglfw3-dev libgles-dev libegl-dev libx11-dev libgl1-mesa-dri
  # The render tests: Xvfb for a display, xdotool to play the real window with X pointer and key
  # events (libx11-dev above reads its pixels back).
  xvfb xauth xdotool
)

# The WebAssembly build (the "wasm" preset) and its test under node. Debian's emscripten brings
# its own libc++ and prebuilt system libraries; emcc's JavaScript passes need node-acorn.
SBS_WEB_PACKAGES=(
  emscripten node-acorn nodejs binaryen
)

# Arguments: names of package lists (default: SBS_PACKAGES).
sbs_missing_packages() {
  local missing=() list
  local lists=("${@:-SBS_PACKAGES}")
  local wanted=()
  for list in "${lists[@]}"; do
    local -n names="$list"
    wanted+=("${names[@]}")
    unset -n names
  done
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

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
  echo "Installing with: $sudo apt-get install -y $missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}
