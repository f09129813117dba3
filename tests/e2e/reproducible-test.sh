#!/bin/sh
# Builds the Debian packages twice from the project, in folders of
# different paths and depths, in different time zones and locales, under
# different umasks and with different parallelism, minutes apart, and
# checks that both builds made the same upstream tarball, source package
# and binary packages, byte for byte. (The .buildinfo and .changes record
# when and where a build ran, so they differ.)
# Usage: reproducible-test.sh PROJECT_ROOT
set -eu

ROOT=$1
. "$(dirname "$0")/common.sh"

jobs=$(nproc)
echo "building the packages in $WORK/a"
(umask 022 && cd / && TZ=UTC LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs" \
    "$ROOT/tools/build-deb" "$WORK/a" >/dev/null) || fail "the first build failed"
echo "building them again in $WORK/second/build/b"
(umask 077 && cd "$WORK" && TZ=Asia/Taipei LC_ALL=C DEB_BUILD_OPTIONS="parallel=$((jobs > 1 ? jobs - 1 : 1))" \
    "$ROOT/tools/build-deb" "$WORK/second/build/b" >/dev/null) || fail "the second build failed"

upstream=$(sed -n 's/^project(Zelvora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -SVersion)
arch=$(dpkg --print-architecture)
for name in "zelvora_$upstream.orig.tar.xz" "zelvora_$version.debian.tar.xz" "zelvora_$version.dsc" \
    "zelvora_${version}_$arch.deb" "zelvora-dbgsym_${version}_$arch.deb"; do
    first="$WORK/a/$name"
    second="$WORK/second/build/b/$name"
    [ -f "$first" ] && [ -f "$second" ] || fail "a build made no $name"
    if ! cmp -s "$first" "$second"; then
        case "$name" in
        *.deb)
            dpkg-deb -c "$first" >"$WORK/first.contents"
            dpkg-deb -c "$second" >"$WORK/second.contents"
            diff -u "$WORK/first.contents" "$WORK/second.contents" >&2 || true
            ;;
        esac
        fail "$name differs between the builds"
    fi
    sha256sum "$first" | sed "s|$WORK/a/||"
done
echo "1 passed, 0 failed"
