#!/bin/sh
# The title bars the program draws under Wayland, clicked and dragged as a
# player would, on weston running inside an X server that passes on the
# pointer and keys: the main window moves by its caption bar, minimizes and
# closes by its buttons; the About box, the file dialogs, their questions
# and a message box offer only to close, and close; a shortcut right after
# a box closed by a key is not lost.
# Usage: wayland-input-test.sh PATH/TO/zelvora
set -eu

ZELVORA=$1
. "$(dirname "$0")/common.sh"

start_desktop weston-on-x || fail "no Wayland compositor inside an X server"
: >"$WORK/game.zel"

# weston shows the window of that title; then $left $top $right $bottom
# hold where it is.
window_shown() { # TITLE
    set -- $(wayland_window "$1")
    [ $# -eq 4 ] && left=$1 top=$2 right=$3 bottom=$4
}
window_gone() { [ -z "$(wayland_window "$1")" ]; }
await_window() { # TITLE
    wait_until 10 window_shown "$1"
}
await_window_gone() { # TITLE
    wait_until 10 window_gone "$1"
}
# As many windows of that title as there are.
windows_titled() { timeout 10 weston-debug scene-graph 2>/dev/null | grep -c "top-level window '$1' of" || true; }
# A menu of the menu bar is open.
menu_open() { timeout 10 weston-debug scene-graph 2>/dev/null | grep -q 'role xdg_popup'; }
# Screenshots are taken from the X server: weston fills it from its corner.
buttons_of() { # NAME: the buttons at the right end of the title bar of the window at $left $top $right
    import -window root "$WORK/$1.png"
    title_buttons "$WORK/$1.png" "60x20+$((right - 60))+$((top + 2))"
}
# A window weston has just placed may not have drawn its title bar yet, the
# more so in the sanitized build: its buttons are counted once it shows N.
shows_buttons() { # NAME N
    [ "$(buttons_of "$1")" -eq "$2" ]
}
# weston tracks the X server's pointer by the moves it is told of, from
# where the pointer last entered its window: the pointer comes in once from
# the strip outside it, and weston's cursor must then be where it is. The
# X server gives the keys to the window under the pointer, which stays in
# weston's window.
cursor_at() { # X Y
    set -- "$1" "$2" $(scene_view "cursor")
    [ $# -eq 6 ] && [ "$3" -le "$1" ] && [ "$1" -le "$5" ] && [ "$4" -le "$2" ] && [ "$2" -le "$6" ]
}
point_at() { # X Y
    xdotool mousemove 1060 "$2"
    xdotool mousemove "$1" "$2"
    wait_until 5 cursor_at "$1" "$2" || fail "weston's pointer did not follow the X server's to ($1, $2)"
}
click() { # X Y
    point_at "$1" "$2"
    xdotool click 1
}
# While weston moves a window its desktop shell, not the game, shows the cursor.
cursor_owner() {
    timeout 10 weston-debug scene-graph 2>/dev/null | awk '/ cursor, / { sub(/.*PID /, ""); sub(/,.*/, ""); print; exit }'
}
moving() { [ "$(cursor_owner)" != "$GAME_PID" ]; }
# Close is the last button of a caption bar, minimize the one before it.
CLOSE=12 MINIMIZE=34 BUTTON_ROW=11

start_game() {
    "$ZELVORA" "$WORK/game.zel" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    await_window Zelvora || fail "no window titled Zelvora under Wayland"
}
# Help > About by the keys, once the menu is open. Alt+H is held until then,
# as a player's fingers hold it for a moment: Qt asks weston for the menu
# with the latest key's serial, which a release read meanwhile replaces, and
# weston closes a menu asked for with a serial other than the press's.
open_about() {
    point_at $((left + 400)) $((top + 300))
    xdotool keydown alt+h
    wait_until 5 menu_open || fail "Alt+H opened no menu"
    xdotool keyup alt+h
    xdotool key a
    await_window "關於 Zelvora" || fail "Alt+H, A showed no About box"
}

echo "dragging the main window by its caption"
start_game
[ $((right - left)) -eq 800 ] && [ $((bottom - top)) -eq 600 ] ||
    fail "the window's outer size is $((right - left))x$((bottom - top)), not 800x600"
wait_until 5 shows_buttons main 2 || fail "the main window's title bar does not offer minimize and close alone"
from_left=$left from_top=$top
# weston moves the window with the pointer once the game has asked it to
# on the press; motion before that would go to the game.
point_at $((left + 200)) $((top + BUTTON_ROW))
xdotool mousedown 1
wait_until 5 moving || fail "pressing the caption did not start a move"
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((left + 200 + step * 10)) $((top + BUTTON_ROW + step * 5))
done
moved() { window_shown Zelvora && [ "$left" -eq $((from_left + 60)) ] && [ "$top" -eq $((from_top + 30)) ]; }
wait_until 5 moved || fail "dragged by (60, 30), the window moved by ($((left - from_left)), $((top - from_top)))"
xdotool mouseup 1

echo "the About box offers only to close"
open_about
wait_until 5 shows_buttons about 1 || fail "the About box's title bar offers more than to close"
click $((right - CLOSE)) $((top + BUTTON_ROW))
await_window_gone "關於 Zelvora" || fail "the About box's close button left it open"

echo "the first shortcut after the About box closed by Enter opens the file dialog"
await_window Zelvora
open_about
xdotool key Return
await_window_gone "關於 Zelvora" || fail "Enter left the About box open"
xdotool key ctrl+o
await_window 開啟 || fail "Ctrl+O right after the About box opened no file dialog"
wait_until 5 shows_buttons open 1 || fail "the open dialog's title bar offers more than to close"
click $((right - CLOSE)) $((top + BUTTON_ROW))
await_window_gone 開啟 || fail "the open dialog's close button left it open"

echo "the save dialog and its question whether to replace a file offer only to close"
await_window Zelvora
point_at $((left + 400)) $((top + 300))
: >"$WORK/taken.zel"
# The game was started on a file, which Save would save as it is: after
# New, Save asks for a name.
xdotool key ctrl+n ctrl+s
await_window 另存新檔 || fail "Ctrl+S showed no save dialog"
wait_until 5 shows_buttons save 1 || fail "the save dialog's title bar offers more than to close"
xdotool type "$WORK/taken.zel"
xdotool key Return
asked() { [ "$(windows_titled 另存新檔)" -eq 2 ]; }
wait_until 5 asked || fail "saving over a file asked nothing"
question_shown() { timeout 10 weston-debug scene-graph 2>/dev/null | awk -v text="top-level window '另存新檔' of" '
        index($0, text) { found = 1; next }
        found && /position:/ { sub(/->/, ""); gsub(/[(),]/, " "); print $2, $3, $4, $5; exit }'; }
set -- $(question_shown)
left=$1 top=$2 right=$3 bottom=$4
wait_until 5 shows_buttons question 1 || fail "the question whether to replace the file offers more than to close"
click $((right - CLOSE)) $((top + BUTTON_ROW))
answered() { [ "$(windows_titled 另存新檔)" -eq 1 ]; }
wait_until 5 answered || fail "the question's close button left it open"
xdotool key Escape
await_window_gone 另存新檔 || fail "Escape left the save dialog open"
[ -s "$WORK/taken.zel" ] && fail "the file that was not to be replaced was written"

echo "minimizing the main window"
await_window Zelvora
click $((right - MINIMIZE)) $((top + BUTTON_ROW))
await_window_gone Zelvora || fail "the minimize button left the window on the screen"
running "$GAME_PID" || fail "minimizing ended the game"
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "SIGTERM did not end the game with status 0 ($?)"

echo "closing the main window by its close button"
# weston may show an ended game's window a while longer.
await_window_gone Zelvora || fail "the ended game's window stayed on the screen"
start_game
wait_until 5 shows_buttons closing 2 || fail "the main window's title bar does not offer minimize and close alone"
click $((right - CLOSE)) $((top + BUTTON_ROW))
wait_for_exit 10 || fail "the close button did not end the game with status 0 ($?)"
grep -q "game.zel" "$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Zelvora.ini" ||
    fail "the recent-file list was not saved"

echo "a message box offers only to close, and closing it ends the start"
await_window_gone Zelvora || fail "the closed game's window stayed on the screen"
"$ZELVORA" "$WORK/no-such-file.zel" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
await_window Zelvora || fail "no message about the missing file under Wayland"
wait_until 5 shows_buttons message 1 || fail "the message box's title bar offers more than to close"
click $((right - CLOSE)) $((top + BUTTON_ROW))
ended=0
wait_for_exit 10 || ended=$?
[ "$ended" -ne 124 ] || fail "the message box's close button left it open"
[ "$ended" -ne 0 ] || fail "closing the message ended the failed start with status 0"

echo "1 passed, 0 failed"
