#!/usr/bin/env bash
# Makes the .deb from this build tree (cpack -G DEB, in a scratch folder) and checks what a Debian
# machine would get: its fields and dependencies, the files under /usr, a desktop entry whose
# program and icon are in the package, and the unpacked game running.
#
#   tests/install/deb_test.sh BUILD_DIR SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"

if ! command -v dpkg-deb >/dev/null; then
  echo "FAIL: no dpkg-deb to read the package with"
  exit 1
fi
if ! (cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$tmp"/out/sidebyside_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  ls -R "$tmp/out"
  echo "FAIL: cpack made no single sidebyside_*.deb"
  exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "sidebyside_${version}_${arch}.deb" ] ||
  fail "the package is called $(basename "$deb"), not sidebyside_${version}_${arch}.deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sidebyside ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# What the program links (found by dpkg-shlibdeps where it is installed) and what it loads at run
# time: libEGL and the GL driver.
for package in libc6 libstdc++6 libglfw3 libopenal1 libegl1 libgles2 libegl-mesa0 libgl1-mesa-dri; do
  tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -Fxq -- "$package" ||
    fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x"
usr=$tmp/root/usr
for f in bin/sidebyside share/sidebyside/assets/levels/level5.json share/sidebyside/assets/Prefabs \
  share/sidebyside/assets/sounds share/sidebyside/assets/fonts/Comfortaa-Bold.ttf \
  share/sidebyside/assets/fonts/Comfortaa-OFL.txt share/doc/sidebyside/copyright \
  share/doc/sidebyside/CHANGELOG.md share/applications/sidebyside.desktop; do
  [ -e "$usr/$f" ] || fail "the package has no /usr/$f"
done
[ -x "$usr/bin/sidebyside" ] || fail "/usr/bin/sidebyside is not executable"
if strings "$usr/bin/sidebyside" | grep -F -q -- "$source_dir"; then
  fail "the packaged program names the source tree $source_dir"
fi

# The desktop entry: the keys a menu needs, a program that is in the package, an icon by name that
# the package installs in the theme folders.
desktop=$usr/share/applications/sidebyside.desktop
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(head -n 1 "$desktop")" = "[Desktop Entry]" ] || fail "the desktop entry does not start with [Desktop Entry]"
[ "$(key Type)" = Application ] || fail "desktop entry Type: $(key Type)"
[ -n "$(key Name)" ] || fail "desktop entry has no Name"
[[ "$(key Categories)" == *Game\;* ]] || fail "desktop entry Categories: $(key Categories)"
exec_program=$(key Exec | cut -d ' ' -f 1)
[ -x "$usr/bin/$exec_program" ] || fail "desktop entry Exec=$exec_program is not in /usr/bin"
icon=$(key Icon)
for f in "scalable/apps/$icon.svg" "256x256/apps/$icon.png"; do
  [ -f "$usr/share/icons/hicolor/$f" ] || fail "no icon $f for Icon=$icon"
done
# The PNG is what its folder says: 256x256, 8-bit RGBA.
png=$usr/share/icons/hicolor/256x256/apps/$icon.png
header=$(head -c 26 "$png" | od -An -tx1 | tr -d ' \n')
[ "$header" = 89504e470d0a1a0a0000000d4948445200000100000001000806 ] ||
  fail "$icon.png is no 256x256 RGBA PNG (header $header)"
grep -q '<svg ' "$usr/share/icons/hicolor/scalable/apps/$icon.svg" || fail "$icon.svg is no SVG"

# The unpacked game plays from wherever it is unpacked.
mkdir -p "$tmp/elsewhere"
if ! out=$(cd "$tmp/elsewhere" && printf 'frames 30\ndump tag:Player\n' |
  "$usr/bin/sidebyside" --headless --level 2 --store "$tmp/store.json" --script - 2>&1); then
  fail "the unpacked game exits non-zero: $out"
elif grep -q '"error"' <<<"$out" || ! grep -q '"event":"dump"' <<<"$out"; then
  fail "the unpacked game's run: $out"
fi

finish "$(basename "$deb"): Depends: $depends"
