#!/bin/sh
# Builds the Debian source and binary packages from the project in a scratch
# folder and checks them as Debian would: what the upstream tarball and the
# packages hold, lintian, the metainfo and desktop entry validators; then
# autopkgtest installs the package on this machine, runs debian/tests
# against it, and the package is removed again.
# Usage: package-test.sh PROJECT_ROOT
set -eu

ROOT=$1
. "$(dirname "$0")/common.sh"

# What lintian --pedantic -I -E may say of a first upload, and why:
#   initial-upload-closes-no-bugs: a first upload closes its ITP bug, which
#     is filed once the package has a sponsor; there is no number to close yet.
#   debian-watch-does-not-check-openpgp-signature: the project does not sign
#     its release tarballs yet, so debian/watch has no key to check them with.
EXPECTED_TAGS="initial-upload-closes-no-bugs debian-watch-does-not-check-openpgp-signature"

echo "building the packages"
# Without the unit tests (nocheck): the suite that runs this check runs them
# itself, and building and running them again took 75 of the 179 s the
# packages took to build on two cores. make deb and make check-reproducible
# build the packages with them.
CHANGES=$(DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" "$ROOT/tools/build-deb" "$WORK/out") ||
    fail "the packages did not build"
OUT="$WORK/out"
upstream=$(sed -n 's/^project(Zelvora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -SVersion)
[ "${version%-*}" = "$upstream" ] || fail "the package's version $version is not the project's $upstream"
arch=$(dpkg --print-architecture)
[ "$CHANGES" = "$OUT/zelvora_${version}_$arch.changes" ] || fail "build-deb made $CHANGES"
for file in "zelvora_$upstream.orig.tar.xz" "zelvora_$version.debian.tar.xz" "zelvora_$version.dsc" \
    "zelvora_${version}_$arch.deb" "zelvora-dbgsym_${version}_$arch.deb" "zelvora_${version}_$arch.buildinfo"; do
    [ -f "$OUT/$file" ] || fail "no $file"
    grep -q " $file\$" "$CHANGES" || fail "the .changes does not list $file"
done
grep -qx 'Format: 3.0 (quilt)' "$OUT/zelvora_$version.dsc" || fail "the source package is not 3.0 (quilt)"
DEB="$OUT/zelvora_${version}_$arch.deb"

echo "checking the upstream tarball"
tar -tJf "$OUT/zelvora_$upstream.orig.tar.xz" | grep -v '/$' | sed "s|^zelvora-$upstream/||" | sort >"$WORK/orig"
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$ROOT" -c core.quotepath=off ls-files --cached -- . ':!:debian' | while IFS= read -r f; do
        [ -e "$ROOT/$f" ] && echo "$f"
    done | sort >"$WORK/tracked"
    diff -u "$WORK/tracked" "$WORK/orig" >&2 || fail "the upstream tarball does not hold exactly the tracked files less debian/"
fi
grep -q '^debian/' "$WORK/orig" && fail "the upstream tarball holds debian/"
tar -tJf "$OUT/zelvora_$version.debian.tar.xz" | grep -qx 'debian/tests/control' || fail "the source package has no autopkgtest"

echo "checking the binary package's contents"
dpkg-deb -c "$DEB" | awk '{ print $6 }' | sed 's|^\./|/|' >"$WORK/contents"
ID=org.zelvora.zelvora
for path in /usr/games/zelvora /usr/games/zelvora-sim /usr/share/applications/$ID.desktop \
    /usr/share/metainfo/$ID.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$ID.svg \
    /usr/share/man/man6/zelvora.6.gz /usr/share/man/man6/zelvora-sim.6.gz \
    /usr/share/doc/zelvora/copyright /usr/share/doc/zelvora/changelog.Debian.gz; do
    grep -qx "$path" "$WORK/contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${size}x$size/apps/$ID.png" "$WORK/contents" || fail "no ${size}x$size icon"
done

echo "lintian, appstream and the desktop entry"
lintian_allows "$CHANGES" "$EXPECTED_TAGS"
ROOTFS="$WORK/root"
dpkg-deb -x "$DEB" "$ROOTFS"
appstreamcli validate --pedantic --no-net "$ROOTFS/usr/share/metainfo/$ID.metainfo.xml" >"$WORK/appstream.log" 2>&1 ||
    { cat "$WORK/appstream.log" >&2; fail "appstreamcli validate"; }
grep -q '^[EWIP]: ' "$WORK/appstream.log" && { cat "$WORK/appstream.log" >&2; fail "appstreamcli validate has remarks"; }
desktop-file-validate "$ROOTFS/usr/share/applications/$ID.desktop" >"$WORK/desktop.log" 2>&1 &&
    [ ! -s "$WORK/desktop.log" ] || { cat "$WORK/desktop.log" >&2; fail "desktop-file-validate"; }
file "$ROOTFS/usr/games/zelvora" | grep -q ", stripped" || fail "the game's binary is not stripped"
"$ROOTFS/usr/games/zelvora" --version | grep -q "^Zelvora Application" || fail "zelvora --version"

# autopkgtest installs the package on this machine: one package check at a
# time, on a machine where it is not installed otherwise, and it is purged
# at the end, with anything installed for it.
echo "autopkgtest"
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
ROOT_CMD=
[ "$(id -u)" -eq 0 ] || ROOT_CMD=sudo
LOCKS=/run/lock
[ -d "$LOCKS" ] && [ -w "$LOCKS" ] || LOCKS=/tmp
exec 9>"$LOCKS/zelvora-package-test.lock"
flock -w 600 9 || fail "another package check held the lock for ten minutes"
installed >"$WORK/before"
grep -qx zelvora "$WORK/before" &&
    fail "zelvora is installed on this machine; the package check installs and removes it, so remove it first"
# What autopkgtest installed: the package and, marked as installed
# automatically, what its tests needed; never what someone else installed
# meanwhile, and dpkg keeps whatever another package still depends on.
remove_installed() {
    installed | comm -13 "$WORK/before" - >"$WORK/new"
    apt-mark showauto | sort >"$WORK/auto"
    { grep -x 'zelvora\|zelvora-dbgsym' "$WORK/new" || true; comm -12 "$WORK/new" "$WORK/auto"; } | sort -u >"$WORK/ours"
    if [ -s "$WORK/ours" ]; then
        $ROOT_CMD dpkg --purge $(cat "$WORK/ours") >"$WORK/purge.log" 2>&1 || true
    fi
    ! installed | comm -12 - "$WORK/ours" | grep .
}
autopkgtest ${ROOT_CMD:+--gain-root=$ROOT_CMD} "$CHANGES" -- null >"$WORK/autopkgtest.log" 2>&1 ||
    { status=$?; cat "$WORK/autopkgtest.log" >&2; remove_installed; fail "autopkgtest ended with status $status"; }
sed -n '/^autopkgtest .*: @@@@* summary/,$p' "$WORK/autopkgtest.log" | sed -n '2,/^autopkgtest/p' | grep -v '^autopkgtest'
remove_installed || { cat "$WORK/purge.log" >&2; fail "these packages stayed installed after the test"; }

echo "1 passed, 0 failed"
