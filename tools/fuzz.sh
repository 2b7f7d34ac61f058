#!/bin/sh
# Runs one fuzz target of fuzz/ for a while: tools/fuzz.sh TARGET SECONDS
#
#   tools/fuzz.sh scene 600      ten minutes on scene files (builds build/fuzz first)
#   tools/fuzz.sh --list         the targets
#   tools/fuzz.sh store 600 -fork=2 -ignore_crashes=1
#                                anything after SECONDS goes to libFuzzer (here: two processes
#                                that go on past a crash, which a known fault would stop)
#
# The corpus it grows is kept in build/fuzz/fuzz/corpus/TARGET, so the next run goes on from
# there; a crash, a timeout or an out-of-memory input goes to build/fuzz/fuzz/crashes/TARGET/,
# and the script prints where and how to keep it. SBS_FUZZ_BUILD names another build folder
# configured with -DSBS_FUZZ=ON (the asan preset's, say).
#
# ctest's label `fuzz` runs it as `tools/fuzz.sh --bounded TARGET 30`: from the seeds alone
# (a fresh corpus each time, so the run takes the same time), then the target's kept inputs of
# tests/fixtures/fuzz/TARGET/ that tests/fixtures/fuzz/pending.txt does not list.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SBS_FUZZ_BUILD:-$root/build/fuzz}
targets="scene prefab controller mesh materials store script launch sound replay"

usage() {
  echo "usage: tools/fuzz.sh [--bounded] TARGET SECONDS [LIBFUZZER-OPTION...]   (TARGET: $targets)" >&2
  exit 2
}

if [ "${1:-}" = "--list" ]; then
  echo "$targets"
  exit 0
fi
bounded=0
if [ "${1:-}" = "--bounded" ]; then
  bounded=1
  shift
fi
[ $# -ge 2 ] || usage
target=$1
seconds=$2
shift 2
case " $targets " in *" $target "*) ;; *) echo "tools/fuzz.sh: no target \"$target\"" >&2; usage ;; esac
case "$seconds" in '' | *[!0-9]*) echo "tools/fuzz.sh: SECONDS is a whole number, got \"$seconds\"" >&2; usage ;; esac

dir=$build/fuzz
if [ "$bounded" -eq 0 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSBS_FUZZ=ON
  fi
  # Runs started together build one at a time: two builds in one folder trip over each other.
  flock "$build/.fuzz-build.lock" cmake --build "$build" -j 4 --target "fuzz_$target" sbs_fuzz_dicts
fi
exe=$dir/fuzz_$target
if [ ! -x "$exe" ]; then
  echo "tools/fuzz.sh: $exe is not built (a build configured with -DSBS_FUZZ=ON builds it)" >&2
  exit 1
fi

# The targets write their files to a temp folder of their own, made under TMPDIR: here one folder
# for the whole run, in memory where there is some (the store's syncs then cost nothing), removed
# at the end, since libFuzzer ends its processes without their exit handlers.
tmp_parent=${TMPDIR:-/tmp}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  tmp_parent=/dev/shm
fi
TMPDIR=$(mktemp -d "$tmp_parent/sbs-fuzz-run-XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
trap 'exit 130' INT TERM
# UBSan reports are faults too, and a fault stops the run where it happened.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

if [ "$bounded" -eq 1 ]; then
  corpus=$dir/bounded/$target
  rm -rf "$corpus"
else
  corpus=$dir/corpus/$target
fi
crashes=$dir/crashes/$target
mkdir -p "$corpus" "$crashes"
stamp=$dir/crashes/.start-$target-$$
touch "$stamp"

set -- -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$@"
[ -f "$dir/$target.dict" ] && set -- "$@" -dict="$dir/$target.dict"
status=0
"$exe" "$@" "$corpus" "$dir/seeds/$target" || status=$?
found=$(find "$crashes" -type f -newer "$stamp")
rm -f "$stamp"
if [ "$status" -ne 0 ] || [ -n "$found" ]; then
  echo "tools/fuzz.sh: $target found a fault (exit $status)" >&2
  for f in $found; do
    echo "tools/fuzz.sh: the input is $f; keep it as a test with" >&2
    echo "  cp $f $root/tests/fixtures/fuzz/$target/crash-NAME" >&2
  done
  exit 1
fi
echo "tools/fuzz.sh: $target ran ${seconds} s without a fault; corpus in $corpus"

if [ "$bounded" -eq 1 ]; then
  kept=$root/tests/fixtures/fuzz/$target
  [ -d "$kept" ] || exit 0
  pending=$root/tests/fixtures/fuzz/pending.txt
  set --
  for f in "$kept"/*; do
    [ -f "$f" ] || continue
    if [ -f "$pending" ] && grep -q "^$target/$(basename "$f")\( \|$\)" "$pending"; then
      echo "tools/fuzz.sh: skipping $target/$(basename "$f"), its fix is pending"
      continue
    fi
    set -- "$@" "$f"
  done
  [ $# -eq 0 ] || "$exe" "$@"
fi
