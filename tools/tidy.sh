#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over src/ (needs a configured build/dev for
# compile_commands.json). Slow on small machines, so it is a tool, not a step of ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/dev/compile_commands.json ] || cmake --preset dev >/dev/null
run-clang-tidy-14 -p build/dev -quiet -extra-arg=-Wno-unknown-warning-option "${@:-src/}"
