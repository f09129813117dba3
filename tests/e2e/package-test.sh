#!/bin/sh
# Builds the Debian package from the project in a scratch folder and checks
# it as Debian would: its paths, lintian, the metainfo and desktop entry
# validators; then unpacks it into a scratch root and runs what it holds.
# Usage: package-test.sh PROJECT_ROOT
set -eu

ROOT=$1
. "$(dirname "$0")/common.sh"

echo "building the package"
DEB=$("$ROOT/tools/build-deb" "$WORK/out") || fail "the package did not build"
version=$(sed -n 's/^project(Zelvora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ "$(basename "$DEB")" = "zelvora_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named $DEB"
ls "$WORK"/out/zelvora-dbgsym_"$version"_*.deb >/dev/null 2>&1 || fail "no debug-symbols package"

echo "checking its contents"
dpkg-deb -c "$DEB" | awk '{ print $6 }' | sed 's|^\./|/|' >"$WORK/contents"
ID=org.zelvora.zelvora
for path in /usr/games/zelvora /usr/games/zelvora-sim /usr/share/applications/$ID.desktop \
    /usr/share/metainfo/$ID.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$ID.svg \
    /usr/share/man/man6/zelvora.6.gz /usr/share/man/man6/zelvora-sim.6.gz \
    /usr/share/doc/zelvora/copyright /usr/share/doc/zelvora/changelog.gz; do
    grep -qx "$path" "$WORK/contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${size}x$size/apps/$ID.png" "$WORK/contents" || fail "no ${size}x$size icon"
done

echo "lintian, appstream and the desktop entry"
lintian --fail-on error,warning "$DEB" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log" >&2; fail "lintian"; }
! grep -E '^[EW]: ' "$WORK/lintian.log" || fail "lintian reported errors or warnings"
ROOTFS="$WORK/root"
dpkg-deb -x "$DEB" "$ROOTFS"
appstreamcli validate --no-net "$ROOTFS/usr/share/metainfo/$ID.metainfo.xml" >"$WORK/appstream.log" 2>&1 ||
    { cat "$WORK/appstream.log" >&2; fail "appstreamcli validate"; }
desktop-file-validate "$ROOTFS/usr/share/applications/$ID.desktop" || fail "desktop-file-validate"
file "$ROOTFS/usr/games/zelvora" | grep -q ", stripped" || fail "the game's binary is not stripped"

echo "running what it holds"
"$ROOTFS/usr/games/zelvora" --version | grep -q "^Zelvora Application" || fail "zelvora --version"
printf 'clock 5\nmove 300 300\nstep 3\n' | "$ROOTFS/usr/games/zelvora-sim" >"$WORK/states"
[ "$(wc -l <"$WORK/states")" -eq 3 ] || fail "zelvora-sim did not play the script"
start_desktop bare
"$ROOTFS/usr/games/zelvora" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
wait_for_window Zelvora >/dev/null || fail "the packaged game showed no window"
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "the packaged game did not end cleanly"

echo "1 passed, 0 failed"
