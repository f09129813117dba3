#!/bin/sh
# The title bars the program draws under Wayland, clicked and dragged as a
# player would, on weston running inside an X server that passes on the
# pointer and keys: the main window moves by its caption bar, minimizes and
# closes by its buttons; the About box and a message box offer only to
# close, and close.
# Usage: wayland-input-test.sh PATH/TO/zelvora
set -eu

ZELVORA=$1
. "$(dirname "$0")/common.sh"

start_desktop weston-on-x || fail "no Wayland compositor inside an X server"
: >"$WORK/game.zel"

# Waits until weston shows (or, with "gone", no longer shows) the window of
# that title; then $left $top $right $bottom hold where it is.
await_window() { # TITLE [gone]
    for _ in $(seq 50); do
        set -- "$1" "${2:-}" $(wayland_window "$1")
        if [ "$2" = gone ]; then
            [ $# -eq 2 ] && return 0
        elif [ $# -eq 6 ]; then
            left=$3 top=$4 right=$5 bottom=$6
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# As await_window, once the window has kept its place and size for a
# moment: a box may still size itself after it first shows.
await_settled() { # TITLE
    await_window "$1" || return 1
    for _ in $(seq 30); do
        was="$left $top $right $bottom"
        sleep 0.3
        await_window "$1" || return 1
        [ "$left $top $right $bottom" = "$was" ] && return 0
    done
    return 1
}
# Screenshots are taken from the X server: weston fills it from its corner.
buttons_of() { # NAME: the buttons at the right end of the title bar of the window at $left $top $right
    import -window root "$WORK/$1.png"
    title_buttons "$WORK/$1.png" "60x20+$((right - 60))+$((top + 2))"
}
# weston tracks the X server's pointer by the moves it is told of, from
# where the pointer last entered its window; a loaded weston may start from
# a wrong place and then take a button press for one somewhere else (its
# panel's terminal launcher, say). The pointer comes in from the strip
# outside weston's window until weston's cursor is where it is.
point_at() { # X Y
    for _ in $(seq 10); do
        xdotool mousemove 1060 "$2"
        sleep 0.1
        xdotool mousemove "$1" "$2"
        sleep 0.2
        set -- "$1" "$2" $(scene_view "cursor")
        [ $# -eq 6 ] && [ "$3" -le "$1" ] && [ "$1" -le "$5" ] && [ "$4" -le "$2" ] && [ "$2" -le "$6" ] && return 0
        set -- "$1" "$2"
    done
    fail "weston's pointer did not follow the X server's to ($1, $2)"
}
click() { # X Y
    point_at "$1" "$2"
    xdotool click 1
}
# Close is the last button of a caption bar, minimize the one before it.
CLOSE=12 MINIMIZE=34 BUTTON_ROW=11

start_game() {
    "$ZELVORA" "$WORK/game.zel" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    await_settled Zelvora || fail "no window titled Zelvora settled under Wayland"
}

echo "dragging the main window by its caption"
start_game
[ $((right - left)) -eq 800 ] && [ $((bottom - top)) -eq 600 ] ||
    fail "the window's outer size is $((right - left))x$((bottom - top)), not 800x600"
[ "$(buttons_of main)" -eq 2 ] || fail "the main window's title bar does not offer minimize and close alone"
from_left=$left from_top=$top
moved() { set -- $(wayland_window Zelvora); [ $# -eq 4 ] && [ "$1" -ne "$from_left" ]; }
# weston moves the window only on pointer motion once the game has asked
# for the move, which a loaded machine may do late: the pointer wiggles at
# the drag's end until the window has followed.
point_at $((left + 200)) $((top + BUTTON_ROW))
xdotool mousedown 1
sleep 0.3
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((left + 200 + step * 10)) $((top + BUTTON_ROW + step * 5))
    sleep 0.05
done
for _ in $(seq 20); do
    xdotool mousemove $((left + 261)) $((top + BUTTON_ROW + 30))
    sleep 0.05
    xdotool mousemove $((left + 260)) $((top + BUTTON_ROW + 30))
    sleep 0.1
    moved && break
done
xdotool mouseup 1
sleep 0.5
await_window Zelvora || fail "the main window was lost in the drag"
[ $((left - from_left)) -eq 60 ] && [ $((top - from_top)) -eq 30 ] ||
    fail "dragged by (60, 30), the window moved by ($((left - from_left)), $((top - from_top)))"

echo "the About box offers only to close"
xdotool mousemove $((left + 400)) $((top + 300))
# A loaded machine may open the menu after the A has gone by: then the
# menu is closed and asked for again.
shown=
for _ in 1 2 3; do
    xdotool key alt+h
    sleep 0.5
    xdotool key a
    if await_settled "關於 Zelvora"; then
        shown=yes
        break
    fi
    xdotool key Escape
    sleep 0.5
done
[ -n "$shown" ] || fail "Alt+H, A showed no About box"
[ "$(buttons_of about)" -eq 1 ] || fail "the About box's title bar offers more than to close"
click $((right - CLOSE)) $((top + BUTTON_ROW))
await_window "關於 Zelvora" gone || fail "the About box's close button left it open"

echo "minimizing the main window"
await_settled Zelvora
click $((right - MINIMIZE)) $((top + BUTTON_ROW))
await_window Zelvora gone || fail "the minimize button left the window on the screen"
kill -0 "$GAME_PID" || fail "minimizing ended the game"
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "SIGTERM did not end the game with status 0 ($?)"

echo "closing the main window by its close button"
start_game
[ "$(buttons_of closing)" -eq 2 ] || fail "the main window's title bar does not offer minimize and close alone"
click $((right - CLOSE)) $((top + BUTTON_ROW))
wait_for_exit 10 || fail "the close button did not end the game with status 0 ($?)"
grep -q "game.zel" "$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Zelvora.ini" ||
    fail "the recent-file list was not saved"

echo "a message box offers only to close, and closing it ends the start"
# weston may show an ended game's window a while longer.
await_window Zelvora gone || fail "the closed game's window stayed on the screen"
"$ZELVORA" "$WORK/no-such-file.zel" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
await_settled Zelvora || fail "no message about the missing file under Wayland"
[ "$(buttons_of message)" -eq 1 ] || fail "the message box's title bar offers more than to close"
click $((right - CLOSE)) $((top + BUTTON_ROW))
ended=0
wait_for_exit 10 || ended=$?
[ "$ended" -ne 124 ] || fail "the message box's close button left it open"
[ "$ended" -ne 0 ] || fail "closing the message ended the failed start with status 0"

echo "1 passed, 0 failed"
