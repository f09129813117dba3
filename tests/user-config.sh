#!/bin/sh
# The user's own settings folder, $HOME/.config, listed before the suite
# and compared after it: no test may add, change or remove anything there.
# Usage: user-config.sh list|compare LISTING
set -eu
listing() {
    [ -d "$HOME/.config" ] || return 0
    find "$HOME/.config" -mindepth 1 -printf '%P %y %s %T@\n' | LC_ALL=C sort
}
case "$1" in
list) listing >"$2" ;;
compare)
    listing | diff -u "$2" - >&2 || { echo "FAIL: the suite changed $HOME/.config" >&2; exit 1; }
    echo "1 passed, 0 failed"
    ;;
esac
