# Shared by the install tests (sourced): their arguments BUILD_DIR SOURCE_DIR VERSION, a scratch
# folder removed on exit, and the failure count that `fail` raises and `finish` reports.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {  # what passed
  if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
}
