#!/bin/sh
# Cross-builds the arm64 binary packages with Debian's own tools, as a build
# for arm64 on an x86 machine would (dpkg-buildpackage --host-arch=arm64),
# and checks them: what the .changes lists, lintian, the packaged simulator
# under qemu-user beside the native one (cross-check.sh), and the packaged
# game under qemu-user on a bare X server, showing the native simulator's
# frames pixel for pixel (frames-test.sh) and recording a game that the
# native simulator checks.
# Usage: package-arm64-test.sh PROJECT_ROOT NATIVE_BUILD_DIR
set -eu

ROOT=$1
NATIVE=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/common.sh"

# What lintian --pedantic -I -E may say of the packages (package-test.sh
# gives the reason).
EXPECTED_TAGS="initial-upload-closes-no-bugs"

echo "building the arm64 packages"
CHANGES=$("$ROOT/tools/build-deb" "$WORK/out" arm64) || fail "the arm64 packages did not build"
OUT="$WORK/out"
version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -SVersion)
[ "$CHANGES" = "$OUT/zelvora_${version}_arm64.changes" ] || fail "build-deb made $CHANGES"
for file in "zelvora_${version}_arm64.deb" "zelvora-dbgsym_${version}_arm64.deb" "zelvora_${version}_arm64.buildinfo"; do
    [ -f "$OUT/$file" ] || fail "no $file"
    grep -q " $file\$" "$CHANGES" || fail "the .changes does not list $file"
done
DEB="$OUT/zelvora_${version}_arm64.deb"
[ "$(dpkg-deb -f "$DEB" Architecture)" = arm64 ] || fail "the package is for $(dpkg-deb -f "$DEB" Architecture)"
ROOTFS="$WORK/root"
dpkg-deb -x "$DEB" "$ROOTFS"
# e_machine, at byte 18 of the ELF header, is 183 for AArch64.
for program in zelvora zelvora-sim; do
    [ "$(od -An -tu1 -j18 -N2 "$ROOTFS/usr/games/$program" | tr -s ' ')" = " 183 0" ] ||
        fail "the package's $program is not an AArch64 program"
done

echo "lintian"
lintian_allows "$CHANGES" "$EXPECTED_TAGS"

echo "the simulator under qemu-user"
sh "$HERE/cross-check.sh" "$NATIVE/tools/zelvora-sim" "$ROOTFS/usr/games/zelvora-sim" "$ROOT" >"$WORK/cross-check.log" 2>&1 ||
    { cat "$WORK/cross-check.log" >&2; fail "the packaged simulator parts from the native one"; }
tail -n 1 "$WORK/cross-check.log"

echo "the game under qemu-user: its frames"
# The game runs against the arm64 libraries installed beside the native
# ones (multiarch), the C library and its loader among them.
printf '#!/bin/sh\nexec qemu-aarch64 -L / "%s" "$@"\n' "$ROOTFS/usr/games/zelvora" >"$WORK/zelvora"
chmod +x "$WORK/zelvora"
sh "$HERE/frames-test.sh" "$WORK/zelvora" "$NATIVE/tools/zelvora-sim" "$NATIVE/tests/zelvora-frame-match" bare \
    >"$WORK/frames.log" 2>&1 || { cat "$WORK/frames.log" >&2; fail "the packaged game's window parts from the simulator's frames"; }
tail -n 1 "$WORK/frames.log"

echo "the game under qemu-user: a recording"
start_desktop bare || fail "no X server"
RECORDING="$WORK/game.zrec"
ZELVORA_TIMING=1 "$WORK/zelvora" --record "$RECORDING" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
wait_until 60 grep -q '^zelvora: first frame at' "$WORK/game.log" || fail "no first frame in 60 s"
# A press over the view fires, and the steps after it are in the recording.
window=$(wait_for_window Zelvora) || fail "no window named Zelvora"
xdotool mousemove --window "$window" 400 300 click 1
wait_until 30 grep -qs '^press ' "$RECORDING" || fail "the recording holds no press after 30 s"
stepped_after_press() { [ "$(sed -n '/^press /,$p' "$RECORDING" | grep -c '^state ')" -ge 3 ]; }
wait_until 30 stepped_after_press || fail "the recording holds no three steps after the press"
kill -TERM "$GAME_PID"
wait_for_exit 20 || fail "the game did not end cleanly on SIGTERM (status $?)"
"$NATIVE/tools/zelvora-sim" --check "$RECORDING" || fail "the recording does not replay natively: status $?"

echo "3 passed, 0 failed"
