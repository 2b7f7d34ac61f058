#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over src/ (or the files, headers or folders
# given), using the compile commands of a configured build: build/dev unless SBS_TIDY_BUILD names
# another (./test uses its build/ci). Every finding is an error. Only the units that changed since
# the last run are checked again (tools/tidy.py keeps each unit's result under BUILD/tidy-cache,
# keyed by its compile command and the content of every file it includes); a fresh build folder
# checks everything.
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
exec python3 tools/tidy.py "$build" "$@"
