#!/bin/sh
# The paints a window gets that no step caused, on a real desktop: each is
# written to the recording as `paint`, once. A menu or the About box that
# closes over the view, another window that leaves it uncovered, and under
# openbox the window restored from minimized.
# Usage: paints-test.sh PATH/TO/zelvora PATH/TO/zelvora-floor bare|openbox|weston-on-x
set -eu

ZELVORA=$1
FLOOR=$2
DESKTOP=$3
. "$(dirname "$0")/common.sh"

start_desktop "$DESKTOP" || fail "no $DESKTOP desktop"
RECORDING="$WORK/game.zrec"

count() { # WORD: how often the recording holds a line of WORD alone
    grep -c "^$1\$" "$RECORDING" || true
}
steps_at_least() { # N
    [ "$(count step)" -ge "$1" ]
}
# Waits for the steps after the current one, so that a paint asked for by
# now has been painted and written.
two_more_steps() {
    wait_until 10 steps_at_least $(($(count step) + 2)) || fail "the game stopped stepping"
}
# Runs ACTION... and checks that the recording gained exactly one paint.
paints_once() { # WHAT ACTION...
    what=$1
    shift
    two_more_steps
    before=$(count paint)
    "$@"
    two_more_steps
    after=$(count paint)
    [ "$after" -eq $((before + 1)) ] || fail "$what: $((after - before)) paints recorded, not 1"
    echo "$what: one paint"
}

"$ZELVORA" --record "$RECORDING" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
if [ "$DESKTOP" = weston-on-x ]; then
    has_window() { [ -n "$(wayland_window Zelvora)" ]; }
    wait_until 20 has_window || fail "no window"
    # Weston gives the keyboard to the window it has just shown, and passes
    # it the X server's keys.
    keys() { xdotool key "$@"; }
    about_is_open() { [ -n "$(wayland_window '關於 Zelvora')" ]; }
    menu_is_open() { timeout 10 weston-debug scene-graph 2>/dev/null | grep -q "popup"; }
    # A menu's keys are held until it is open, as a player's fingers hold
    # them for a moment: Qt asks weston for the menu with the latest key's
    # serial, which a release read meanwhile replaces on a busy machine, and
    # weston closes a menu asked for with a serial other than the press's.
    open_menu() { # KEYS
        xdotool keydown "$1"
        wait_until 10 menu_is_open || fail "$1 opened no menu"
        xdotool keyup "$1"
    }
else
    WINDOW=$(wait_for_window Zelvora) || fail "no window titled Zelvora appeared"
    xdotool windowfocus --sync "$WINDOW"
    keys() { xdotool key --window "$WINDOW" "$@"; }
    about_is_open() { xdotool search --onlyvisible --name '^關於 Zelvora$' >/dev/null 2>&1; }
    # A menu's popup is a window of its own beside the main one.
    menu_is_open() { [ "$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | wc -l)" -ge 2 ]; }
    open_menu() { # KEYS
        keys "$1"
        wait_until 10 menu_is_open || fail "$1 opened no menu"
    }
fi
menu_is_closed() { ! menu_is_open; }
about_is_closed() { ! about_is_open; }
wait_until 20 steps_at_least 3 || fail "the recording holds no steps"

open_and_close_file_menu() {
    open_menu alt+f
    keys Escape
    wait_until 10 menu_is_closed || fail "the File menu did not close"
}
paints_once "the File menu closing" open_and_close_file_menu

open_menu alt+h
keys a
wait_until 10 about_is_open || fail "the About box did not open"
close_about() {
    keys Return
    wait_until 10 about_is_closed || fail "the About box did not close"
}
paints_once "the About box closing" close_about

if [ "$DESKTOP" != weston-on-x ]; then
    cover_and_uncover() {
        "$FLOOR" >/dev/null 2>&1 &
        floor=$!
        cover=$(wait_for_window zelvora-floor) || fail "no covering window"
        eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
        xdotool windowmove --sync "$cover" "$X" "$Y"
        kill "$floor"
        wait "$floor" || true
    }
    paints_once "another window leaving the view uncovered" cover_and_uncover
fi
if [ "$DESKTOP" = openbox ]; then
    minimize_and_restore() {
        xdotool windowminimize --sync "$WINDOW"
        xdotool windowactivate --sync "$WINDOW"
    }
    paints_once "the window restored from minimized" minimize_and_restore
fi

kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "the game did not end"
echo "1 passed, 0 failed"
