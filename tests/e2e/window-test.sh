#!/bin/sh
# Plays the real program in a real X server, bare or under openbox: moves the
# pointer and clicks with xdotool, takes screenshots with ImageMagick and
# checks what a player would see. Usage: window-test.sh PATH/TO/zelvora [bare|openbox]
set -eu

ZELVORA=$1
DESKTOP=${2:-bare}
. "$(dirname "$0")/common.sh"

start_desktop "$DESKTOP" || fail "no $DESKTOP desktop"

outer_geometry() { # WINDOW: x y width height of the window with its frame
    eval "$(xdotool getwindowgeometry --shell "$1")"
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
    echo $((X - ${1:-0})) $((Y - ${3:-0})) $((WIDTH + ${1:-0} + ${2:-0})) $((HEIGHT + ${3:-0} + ${4:-0}))
}

# Where the view starts below the menu bar: the first row of blue sky.
view_top() {
    convert "$1" -crop 800x80+0+0 +repage txt:- |
        awk -F'[,: ()]+' 'NR > 1 && $1 % 100 == 50 && $5 - $3 > 40 { if (!($1 in top) || $2 < top[$1]) top[$1] = $2 }
             END { best = 999; for (x in top) if (top[x] < best) best = top[x]; print best }'
}

# Pixels of the score line: dark text at the view's top left.
score_pixels() {
    convert "$1" -crop "120x24+8+$((VIEW_TOP + 8))" +repage -colorspace Gray -threshold 25% -negate \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

echo "starting the game"
ZELVORA_TIMING=1 "$ZELVORA" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
WINDOW=$(wait_for_window Zelvora) || fail "no window titled Zelvora appeared"
for _ in $(seq 100); do grep -q '^zelvora: first frame at [0-9]* ms$' "$WORK/game.log" && break; sleep 0.1; done
grep -q '^zelvora: first frame at [0-9]* ms$' "$WORK/game.log" || fail "ZELVORA_TIMING=1 reported no first frame"
[ "$(xdotool getwindowname "$WINDOW")" = "Zelvora" ] || fail "the window's title is not Zelvora"
xdotool windowfocus --sync "$WINDOW" || true
sleep 0.5
set -- $(outer_geometry "$WINDOW")
[ "$3" -eq 800 ] && [ "$4" -eq 600 ] || fail "the window's outer size is ${3}x$4, not 800x600"
xprop -id "$WINDOW" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window has not its 32 x 32 icon"
# Nothing shown at start needs Qt's image format plug-ins, which take
# milliseconds to load.
grep -q /imageformats/ "/proc/$GAME_PID/maps" && fail "the window loaded Qt's image format plug-ins to start"
if [ "$DESKTOP" = openbox ]; then
    xprop -id "$WINDOW" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the window manager offers to maximize"
    wmctrl -i -r "$WINDOW" -b add,maximized_vert,maximized_horz
    sleep 0.5
    set -- $(outer_geometry "$WINDOW")
    [ "$3" -eq 800 ] && [ "$4" -eq 600 ] || fail "asked to maximize, the window became ${3}x$4"
fi

# Before the pointer moves, the fighter stands at (480, 500) of the view;
# its red wing tips lie 23 rows below its centre.
sleep 0.5
import -window "$WINDOW" "$WORK/start.png"
VIEW_TOP=$(view_top "$WORK/start.png")
[ "$VIEW_TOP" -ge 0 ] && [ "$VIEW_TOP" -le 60 ] || fail "no sky below the menu bar"
fighter_at() { # SCREENSHOT: prints the fighter's centre in view coordinates, or "none"
    set -- $(red_pixels "$1" "800x600+0+$VIEW_TOP" '%@' | tr 'x+' '  ')
    if [ $# -eq 4 ] && [ "$1" -gt 0 ]; then
        echo "$(($3 + $1 / 2)) $(($4 - 23))"
    else
        echo none
    fi
}
near() { [ $(( $1 - $2 )) -ge -3 ] && [ $(( $1 - $2 )) -le 3 ]; }
set -- $(fighter_at "$WORK/start.png")
[ "$1" != none ] || fail "no fighter on the screen"
near "$1" 480 && near "$2" 500 || fail "the fighter starts at ($1, $2), not (480, 500)"
[ "$(score_pixels "$WORK/start.png")" -lt 10 ] || fail "a score line shows before any missile was fired"

# The game is random and enemies can destroy the fighter at any moment; a
# pointer move brings it back at its starting place, and the next one steers
# it. Each check below allows for that by trying again, as a player would, a
# few times before it calls the game faulty. The fighter is looked for every
# quarter second, as a fighter standing still is a target that soon falls.
echo "steering the fighter to the pointer"
steered=
for attempt in 1 2 3 4 5; do
    xdotool mousemove --window "$WINDOW" 379 $((VIEW_TOP + 419))
    sleep 0.2
    xdotool mousemove --window "$WINDOW" 380 $((VIEW_TOP + 420))
    for _ in $(seq 16); do
        sleep 0.25
        import -window "$WINDOW" "$WORK/steered.png"
        set -- $(fighter_at "$WORK/steered.png")
        if [ "$1" != none ] && near "$1" 380 && near "$2" 420; then
            steered=yes
            break 2
        fi
    done
done
[ -n "$steered" ] || fail "the fighter does not stand at the pointer (380, 420)"

echo "the About box stands centred over the window, and the focus comes back"
set -- $(outer_geometry "$WINDOW")
main_x=$(($1 + $3 / 2)) main_y=$(($2 + $4 / 2))
xdotool key alt+h
sleep 0.3
xdotool key a
ABOUT=$(wait_for_window "關於 Zelvora") || fail "Help > About showed no box"
sleep 0.5
set -- $(outer_geometry "$ABOUT")
about_x=$(($1 + $3 / 2)) about_y=$(($2 + $4 / 2))
[ $((about_x - main_x)) -ge -2 ] && [ $((about_x - main_x)) -le 2 ] && [ $((about_y - main_y)) -ge -2 ] &&
    [ $((about_y - main_y)) -le 2 ] || fail "the About box's centre is ($about_x, $about_y), the window's ($main_x, $main_y)"
xdotool key Return
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$WINDOW" ] || fail "after the About box the focus is not on the window"

echo "the lock lights show in the status bar as they change"
lit_pixels() { # dark pixels in the status bar's lock-light panes
    import -window "$WINDOW" "$WORK/panes.png"
    convert "$WORK/panes.png" -gravity SouthEast -crop 110x16+2+2 +repage -colorspace Gray -threshold 40% -negate \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
unlit=$(lit_pixels)
xdotool key Caps_Lock
sleep 0.4
lit=$(lit_pixels)
xdotool key Caps_Lock
sleep 0.4
[ "$lit" -ge $((unlit + 8)) ] || fail "Caps Lock on shows nothing in the status bar ($unlit, then $lit dark pixels)"
[ "$(lit_pixels)" -le $((unlit + 3)) ] || fail "Caps Lock off still shows in the status bar"

score_text() { # SCREENSHOT OUT: the score line's dark glyphs alone, without the sky
    convert "$1" -crop "120x24+8+$((VIEW_TOP + 8))" +repage -colorspace Gray -threshold 25% "$2"
}

echo "firing, then starting a new game with Ctrl+N"
# The score line shows exactly while a player missile flies, so its coming
# after a click shows the missile. A pointer move first brings back a
# fighter that an enemy has destroyed.
kept=
for attempt in 1 2 3; do
    for _ in $(seq 80); do
        import -window "$WINDOW" "$WORK/before-click.png"
        [ "$(score_pixels "$WORK/before-click.png")" -lt 10 ] && break
        sleep 0.1
    done
    xdotool mousemove --window "$WINDOW" $((380 + attempt % 2)) $((VIEW_TOP + 421))
    sleep 0.2
    xdotool click 1
    sleep 0.3
    import -window "$WINDOW" "$WORK/fired.png"
    [ "$(score_pixels "$WORK/fired.png")" -ge 40 ] || continue
    score_text "$WORK/fired.png" "$WORK/score-before.png"
    xdotool key ctrl+n
    sleep 0.15
    import -window "$WINDOW" "$WORK/new.png"
    score_text "$WORK/new.png" "$WORK/score-after.png"
    difference=$(compare -metric AE "$WORK/score-before.png" "$WORK/score-after.png" null: 2>&1 || true)
    if [ "$(score_pixels "$WORK/new.png")" -ge 40 ] && [ "${difference%% *}" -lt 30 ]; then
        kept=yes
        break
    fi
done
[ -n "$kept" ] || fail "a click brought no missile and score line, or Ctrl+N changed the score"
kill -0 "$GAME_PID" || fail "the game ended"

if [ "$DESKTOP" = openbox ]; then
    echo "closing through the window manager"
    wmctrl -i -c "$WINDOW"
else
    echo "leaving through the File menu"
    xdotool key alt+f
    sleep 0.3
    xdotool key x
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
    xdotool windowfocus --sync "$BOX" || true
    sleep 0.3
    xdotool key Return
    await_game
    [ "$status" -ne 0 ] || fail "$name did not end the program with a failure status"
    grep -q "$name: ${bad#*:}" "$WORK/game.log" || fail "the terminal does not name $name and its cause"
done

# Starts the game on a new empty file NAME.zel and waits for its window.
play_on() { # NAME
    : >"$WORK/$1.zel"
    "$ZELVORA" "$WORK/$1.zel" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    wait_for_window Zelvora >/dev/null || fail "no window for the $1 run"
    sleep 0.3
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
