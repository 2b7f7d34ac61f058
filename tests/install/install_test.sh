#!/usr/bin/env bash
# Installs this build tree into a scratch prefix and plays the installed game from another folder,
# before and after the prefix is moved, against the build tree's own program on the same script;
# then the ways to point a program at its assets, and the error when it finds none.
#
#   tests/install/install_test.sh BUILD_DIR SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"

if ! cmake --install "$build" --prefix "$tmp/prefix" --strip >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
exe=$tmp/prefix/bin/sidebyside
for f in "$exe" "$tmp/prefix/share/sidebyside/assets/levels/level1.json" \
  "$tmp/prefix/share/sidebyside/assets/fonts/Comfortaa-OFL.txt" \
  "$tmp/prefix/share/applications/sidebyside.desktop" \
  "$tmp/prefix/share/icons/hicolor/scalable/apps/sidebyside.svg" \
  "$tmp/prefix/share/icons/hicolor/256x256/apps/sidebyside.png" \
  "$tmp/prefix/share/doc/sidebyside/LICENSE" "$tmp/prefix/share/doc/sidebyside/copyright"; do
  [ -f "$f" ] || fail "not installed: ${f#"$tmp/prefix/"}"
done
# Nothing of the build machine in the program: the game must not depend on where it was built.
for path in "$source_dir" "$build"; do
  if strings "$exe" | grep -F -q -- "$path"; then
    fail "the installed program names $path: $(strings "$exe" | grep -F -m 3 -- "$path")"
  fi
done

line=$("$exe" --version)
[[ "$line" =~ ^sidebyside\ ${version//./\\.}\ \(commit\ [A-Za-z0-9._+-]+\)$ ]] ||
  fail "--version printed '$line', not 'sidebyside $version (commit ...)'"

# Every installed level and prefix checks out against the installed folder alone: each mesh,
# sound and prefab a level names was installed.
if ! out=$("$exe" validate "$tmp"/prefix/share/sidebyside/assets/levels/*.json 2>&1); then
  fail "validate of the installed levels: $out"
fi

mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere" || exit 1
script=$source_dir/tests/levels/level1-wedding.txt
opts=(--headless --level 1 --store "$tmp/store.json" --script "$script")
# Runs a command on the wedding script from a fresh store; prints its lines.
play() {
  rm -f "$tmp/store.json"
  "$@"
}
expected=$(play "$build/sidebyside" "${opts[@]}") || fail "the build tree's program exits $?"
grep -q '"error"' <<<"$expected" && fail "the build tree's run has errors: $(grep -m 3 '"error"' <<<"$expected")"
grep -q '"Sweet Love"' <<<"$expected" || fail "the build tree's run shows no wedding page"

same_as_build() {  # what, command...
  local what=$1
  shift
  local got status
  got=$(play "$@" 2>"$tmp/stderr")
  status=$?
  if [ $status -ne 0 ] || [ "$got" != "$expected" ]; then
    fail "$what: exit $status, output differs from the build tree's:"
    diff <(echo "$expected") <(echo "$got") | head -5
    head -5 "$tmp/stderr"
  fi
}
same_as_build "installed, run from another folder" "$exe" "${opts[@]}"
mv "$tmp/prefix" "$tmp/moved"
exe=$tmp/moved/bin/sidebyside
same_as_build "installed, after the prefix moved" "$exe" "${opts[@]}"
mkdir -p "$tmp/links"
ln -s "$exe" "$tmp/links/sidebyside"
same_as_build "installed, through a symbolic link on the PATH" env PATH="$tmp/links:$PATH" sidebyside "${opts[@]}"

# A program without a share folder beside it: only a choice gives it assets.
mkdir -p "$tmp/bare/bin"
cp "$exe" "$tmp/bare/bin/"
bare=$tmp/bare/bin/sidebyside
assets=$tmp/moved/share/sidebyside/assets
same_as_build "--assets before the command" "$bare" --assets "$assets" "${opts[@]}"
same_as_build "--assets after the options" "$bare" "${opts[@]}" --assets "$assets"
same_as_build "SIDEBYSIDE_ASSETS" env SIDEBYSIDE_ASSETS="$assets" "$bare" "${opts[@]}"
same_as_build "--assets over a wrong SIDEBYSIDE_ASSETS" \
  env SIDEBYSIDE_ASSETS="$tmp/nowhere" "$bare" --assets "$assets" "${opts[@]}"

# Refusals: exit 1 and a message naming where it looked; never a game on other assets.
refused() {  # what, expected text, program and its options...
  local what=$1 said=$2
  shift 2
  local got status
  got=$("$@" --headless --level 1 --store "$tmp/store.json" 2>&1 </dev/null)
  status=$?
  if [ $status -ne 1 ] || ! grep -F -q -- "$said" <<<"$got"; then
    fail "$what: exit $status (1 expected), and the message should name $said: $got"
  fi
}
refused "no assets anywhere" "$tmp/bare/share/sidebyside/assets" "$bare"
refused "a wrong --assets beside an installed folder" "$tmp/nowhere" "$exe" --assets "$tmp/nowhere"
refused "a wrong SIDEBYSIDE_ASSETS beside an installed folder" "SIDEBYSIDE_ASSETS" \
  env SIDEBYSIDE_ASSETS="$tmp/nowhere" "$exe"

finish "installed game: runs from any folder and prefix, finds its assets, says where it looked"
