#!/bin/sh
# Plays the real program in a real X server, bare or under openbox: replays
# a fixed game and checks in screenshots that the window shows it, then
# moves the pointer, clicks and types with xdotool as a player would.
# Usage: window-test.sh PATH/TO/zelvora [bare|openbox]
set -eu

ZELVORA=$1
DESKTOP=${2:-bare}
. "$(dirname "$0")/common.sh"
SCRIPT="$(dirname "$0")/window.script"

start_desktop "$DESKTOP" || fail "no $DESKTOP desktop"


shot() { # NAME: a screenshot of the game's window as $WORK/NAME.png
    import -window "$WINDOW" "$WORK/$1.png"
}

sky_shown() { # NAME: a screenshot with sky below the menu bar; sets VIEW_TOP
    shot "$1"
    VIEW_TOP=$(view_top "$WORK/$1.png")
    [ "$VIEW_TOP" -ge 0 ] && [ "$VIEW_TOP" -le 60 ]
}

# Pixels of the score line: dark text at the view's top left.
score_pixels() {
    convert "$1" -crop "120x24+8+$((VIEW_TOP + 8))" +repage -colorspace Gray -threshold 25% -negate \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
score_shown() { # NAME: a screenshot that shows the score line
    shot "$1"
    [ "$(score_pixels "$WORK/$1.png")" -ge 40 ]
}

fighter_stands_at() { # X Y NAME: a screenshot NAME showing the fighter there
    shot "$3"
    set -- "$1" "$2" $(fighter_at "$WORK/$3.png")
    [ "$3" != none ] && near "$3" "$1" && near "$4" "$2"
}
replay_ended() { grep -q "the replay ended\|diverged" "$WORK/game.log"; }

echo "replaying a fixed game in the window"
ZELVORA_TIMING=1 "$ZELVORA" --replay "$SCRIPT" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
WINDOW=$(wait_for_window Zelvora) || fail "no window titled Zelvora appeared"
first_frame_reported() { grep -q '^zelvora: first frame at [0-9]* ms$' "$WORK/game.log"; }
wait_until 10 first_frame_reported || fail "ZELVORA_TIMING=1 reported no first frame"

# The replay's first four seconds: the fighter at its start, nothing fired.
wait_until 10 sky_shown start || fail "no sky below the menu bar"
set -- $(fighter_at "$WORK/start.png")
[ "$1" != none ] || fail "no fighter on the screen"
near "$1" 480 && near "$2" 500 || fail "the fighter starts at ($1, $2), not (480, 500)"
[ "$(score_pixels "$WORK/start.png")" -lt 10 ] || fail "a score line shows before any missile was fired"

# Without a window manager the program itself takes the keyboard.
wait_until 5 has_focus "$WINDOW" || fail "the window did not take the keyboard focus at start"
if ! wait_until 5 outer_size_is "$WINDOW" 800 600; then
    set -- $(outer_geometry "$WINDOW")
    fail "the window's outer size is ${3}x$4, not 800x600"
fi
xprop -id "$WINDOW" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window has not its 32 x 32 icon"
# Nothing shown at start needs Qt's image format plug-ins, which take
# milliseconds to load.
grep -q /imageformats/ "/proc/$GAME_PID/maps" && fail "the window loaded Qt's image format plug-ins to start"
if [ "$DESKTOP" = openbox ]; then
    xprop -id "$WINDOW" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the window manager offers to maximize"
    # openbox answers requests in order: once the window is above the
    # others, the request to maximize has had its answer.
    wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
    wmctrl -i -r "$WINDOW" -b add,above
    above() { xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
    wait_until 5 above || fail "openbox did not answer a request to keep the window above"
    set -- $(outer_geometry "$WINDOW")
    [ "$3" -eq 800 ] && [ "$4" -eq 600 ] || fail "asked to maximize, the window became ${3}x$4"
fi

echo "the fighter flies where the replay steers it"
wait_until 10 fighter_stands_at 380 420 steered || fail "the replayed fighter never stood at (380, 420)"

echo "a replayed missile shows the score line, and Ctrl+N keeps the game"
wait_until 10 score_shown fired || fail "no score line while the replayed fighter fires"
# New restarts the timer and paints once more; the replay's state lines
# catch any change it made to the game.
xdotool key ctrl+n

echo "Ctrl+O opens the file dialog before any click, and Escape closes it"
xdotool key ctrl+o
OPEN=$(wait_for_window 開啟) || fail "Ctrl+O showed no open dialog"
wait_until 5 has_focus "$OPEN" || fail "the open dialog has not the keyboard"
xdotool key Escape
wait_for_window_gone 開啟 || fail "Escape left the open dialog up"
wait_until 5 has_focus "$WINDOW" || fail "after the open dialog the focus is not on the window"

wait_until 30 replay_ended || fail "the replay did not end"
grep -q "the replay ended after 200 steps" "$WORK/game.log" || fail "the replay parted from its script"

echo "after the replay the fighter follows the pointer, and a click fires"
fighter_stands_at 400 440 replayed || fail "the replay did not leave the fighter at (400, 440)"
xdotool mousemove --window "$WINDOW" 380 $((VIEW_TOP + 420))
wait_until 5 fighter_stands_at 380 420 steered || fail "the fighter does not stand at the pointer (380, 420)"
xdotool click 1
wait_until 5 score_shown clicked || fail "a click brought no missile and score line"
running "$GAME_PID" || fail "the game ended"

echo "the About box stands centred over the window, and the focus comes back"
set -- $(outer_geometry "$WINDOW")
main_x=$(($1 + $3 / 2)) main_y=$(($2 + $4 / 2))
xdotool key alt+h a
ABOUT=$(wait_for_window "關於 Zelvora") || fail "Help > About showed no box"
about_centred() {
    set -- $(outer_geometry "$ABOUT")
    about_x=$(($1 + $3 / 2)) about_y=$(($2 + $4 / 2))
    [ $((about_x - main_x)) -ge -2 ] && [ $((about_x - main_x)) -le 2 ] && [ $((about_y - main_y)) -ge -2 ] &&
        [ $((about_y - main_y)) -le 2 ]
}
wait_until 5 about_centred || fail "the About box's centre is ($about_x, $about_y), the window's ($main_x, $main_y)"
wait_until 5 has_focus "$ABOUT" || fail "the About box has not the keyboard"
xdotool key Return
wait_for_window_gone "關於 Zelvora" || fail "Enter left the About box up"
wait_until 5 has_focus "$WINDOW" || fail "after the About box the focus is not on the window"

echo "the lock lights show in the status bar as they change"
lit_pixels() { # dark pixels in the status bar's lock-light panes
    shot panes
    convert "$WORK/panes.png" -gravity SouthEast -crop 110x16+2+2 +repage -colorspace Gray -threshold 40% -negate \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
unlit=$(lit_pixels)
caps_shown() { [ "$(lit_pixels)" -ge $((unlit + 8)) ]; }
caps_gone() { [ "$(lit_pixels)" -le $((unlit + 3)) ]; }
xdotool key Caps_Lock
wait_until 5 caps_shown || fail "Caps Lock on shows nothing in the status bar ($unlit, then $(lit_pixels) dark pixels)"
xdotool key Caps_Lock
wait_until 5 caps_gone || fail "Caps Lock off still shows in the status bar"

echo "answering No to the question whether to replace a file leaves the keyboard with the save dialog"
: >"$WORK/taken.zel"
xdotool key ctrl+s
SAVE=$(wait_for_window 另存新檔) || fail "Ctrl+S showed no save dialog"
wait_until 5 has_focus "$SAVE" || fail "the save dialog has not the keyboard"
xdotool type "$WORK/taken.zel"
xdotool key Return
question_up() { [ "$(xdotool search --onlyvisible --name '^另存新檔$' | wc -l)" -eq 2 ]; }
wait_until 5 question_up || fail "saving over a file asked nothing"
# The question takes the keyboard once it is mapped, a moment after it shows.
QUESTION=$(xdotool search --onlyvisible --name '^另存新檔$' | grep -vx "$SAVE")
wait_until 5 has_focus "$QUESTION" || fail "the question whether to replace the file has not the keyboard"
xdotool key n
question_gone() { [ "$(xdotool search --onlyvisible --name '^另存新檔$' | wc -l)" -eq 1 ]; }
wait_until 5 question_gone || fail "No left the question up"
wait_until 5 has_focus "$SAVE" || fail "after No the focus is not on the save dialog"
xdotool key Escape
wait_for_window_gone 另存新檔 || fail "Escape left the save dialog up"
wait_until 5 has_focus "$WINDOW" || fail "after the save dialog the focus is not on the window"
[ -s "$WORK/taken.zel" ] && fail "the file that was not to be replaced was written"

if [ "$DESKTOP" = openbox ]; then
    echo "closing through the window manager"
    wmctrl -i -c "$WINDOW"
else
    echo "leaving through the File menu"
    xdotool key alt+f x
fi
wait_for_exit 10 || fail "the game did not end with status 0 ($?)"
grep -q '^zelvora: timer: ' "$WORK/game.log" || fail "ZELVORA_TIMING=1 reported nothing of the timer at the end"

echo "ZELVORA_TIMING=first-frame ends the game at its first frame"
ZELVORA_TIMING=first-frame "$ZELVORA" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
wait_for_exit 10 || fail "with ZELVORA_TIMING=first-frame the game did not end with status 0 ($?)"
grep -q '^zelvora: first frame at [0-9]* ms$' "$WORK/game.log" || fail "the game ended without reporting its first frame"

mkfifo "$WORK/a-fifo"
for bad in "no-such-file:No such file or directory" "a-fifo:it is not a regular file"; do
    name=${bad%%:*}
    echo "starting with $name"
    "$ZELVORA" "$WORK/$name" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    BOX=$(wait_for_window Zelvora) || fail "no message about $name"
    wait_until 5 has_focus "$BOX" || fail "the message about $name has not the keyboard"
    xdotool key Return
    await_game
    [ "$status" -ne 0 ] || fail "$name did not end the program with a failure status"
    grep -q "$name: ${bad#*:}" "$WORK/game.log" || fail "the terminal does not name $name and its cause"
done

# Starts the game on a new empty file NAME.zel and waits until it plays.
play_on() { # NAME
    : >"$WORK/$1.zel"
    "$ZELVORA" "$WORK/$1.zel" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    WINDOW=$(wait_for_window Zelvora) || fail "no window for the $1 run"
    wait_until 10 sky_shown "$1" || fail "the $1 run shows no sky"
}

PROFILE="$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Zelvora.ini"
for signal in TERM INT HUP; do
    echo "ending by SIG$signal saves the profile like Exit"
    play_on "by-$signal"
    kill -s "$signal" "$GAME_PID"
    await_game
    [ "$status" -eq 0 ] || fail "SIG$signal ended the game with status $status"
    grep -q "by-$signal.zel" "$PROFILE" || fail "SIG$signal did not save the recent-file list"
done

echo "losing the display still saves the profile"
play_on lost
stop_desktop
await_game
grep -q "lost.zel" "$PROFILE" || fail "the recent-file list was lost with the display (status $status)"

echo "1 passed, 0 failed"
