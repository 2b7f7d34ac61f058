#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over src/ (or the files given), using the
# compile commands of a configured build: build/dev unless SBS_TIDY_BUILD names another (./test
# uses its build/ci). Every finding is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SBS_TIDY_BUILD:-build/dev}"
if [ ! -f "$build/compile_commands.json" ]; then
  if [ "$build" != build/dev ]; then
    echo "tools/tidy.sh: $build has no compile_commands.json (configure that build first)" >&2
    exit 2
  fi
  cmake --preset dev >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
run-clang-tidy-14 -p "$build" -quiet -j "$jobs" -extra-arg=-Wno-unknown-warning-option "${@:-src/}" \
  > "$build/clang-tidy.log" 2>&1 || {
  grep -E "(error|warning):" "$build/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy found problems (all of its output: $build/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: no findings in ${*:-src/}"
