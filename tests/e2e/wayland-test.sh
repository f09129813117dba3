#!/bin/sh
# The real program under a real Wayland compositor (weston, headless): the
# window shows at its fixed outer size with its caption bar, which offers
# minimize and close only, the game plays,
# and a signal ends it cleanly with the profile saved. weston's headless
# backend takes no input, so the pointer is exercised on X11 only.
# Usage: wayland-test.sh PATH/TO/zelvora
set -eu

ZELVORA=$1
. "$(dirname "$0")/common.sh"

shot() { # NAME: a screenshot of the whole output as $WORK/NAME.png
    rm -f "$WORK"/wayland-screenshot-*.png
    (cd "$WORK" && timeout 20 weston-screenshooter >/dev/null 2>&1) || fail "weston-screenshooter failed"
    mv "$WORK"/wayland-screenshot-*.png "$WORK/$1.png"
}

start_desktop weston || fail "no Wayland compositor"
: >"$WORK/game.zel"

# The window is what is light (its decoration, menu and status bar) or sky
# blue; weston's background and panel are neither. Channel thresholds, as
# -fx takes seconds a screenshot on a loaded machine: light is every
# channel above 80 %, sky blue is blue above 60 % and 20 % off red.
window_box() { # SCREENSHOT: prints the window's width height x y below the panel
    convert "$1" -crop 1024x730+0+36 +repage \
        \( -clone 0 -separate -evaluate-sequence min -threshold 80% \) \
        \( -clone 0 -channel B -separate +channel \) \( -clone 0 -channel R -separate +channel \) -delete 0 \
        \( -clone 1 -clone 2 -compose Difference -composite -threshold 20% \) \( -clone 1 -threshold 60% \) -delete 1,2 \
        \( -clone 1 -clone 2 -evaluate-sequence min \) -delete 1,2 -evaluate-sequence max \
        -format '%@' info: | tr 'x+' '  '
}
fixed_size() { [ "$width" -ge 799 ] && [ "$width" -le 801 ] && [ "$height" -ge 599 ] && [ "$height" -le 601 ]; }

# Starts the game and measures its window in $WORK/first.png. On a loaded
# machine the first frames may show the window before it has settled, so it
# is looked at again for a while. Fails when weston, which places a new
# window at random, has put this one partly under its panel.
start_game() {
    "$ZELVORA" "$WORK/game.zel" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    sleep 3
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game did not start under Wayland"
    for _ in $(seq 6); do
        shot first
        set -- $(window_box "$WORK/first.png")
        [ $# -eq 4 ] || fail "no window on the screen"
        width=$1 height=$2 left=$3 top=$(($4 + 36))
        [ "$4" -gt 0 ] || return 1
        fixed_size && return 0
        sleep 1
    done
}

placed=
for _ in 1 2 3 4; do
    if start_game; then
        placed=yes
        break
    fi
    kill -TERM "$GAME_PID"
    wait_for_exit 10 || fail "SIGTERM did not end the game with status 0"
done
[ -n "$placed" ] || fail "weston put the window under its panel in four starts"
fixed_size || fail "the window's outer size is ${width}x$height, not 800x600"
sleep 1
shot second

# A caption bar with text across the top: dark glyphs in its middle.
caption=$(convert "$WORK/first.png" -crop "200x24+$((left + 300))+$((top + 3))" +repage -colorspace Gray \
    -threshold 85% -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$caption" -ge 20 ] || fail "no caption in the window's title bar"
# Minimize and close, and no maximize.
buttons=$(title_buttons "$WORK/first.png" "100x22+$((left + 700))+$((top + 2))")
[ "$buttons" -eq 2 ] || fail "the title bar has $buttons buttons, not minimize and close"

# The sky scrolls and the fighter's red wing tips show.
view="760x480+$((left + 20))+$((top + 60))"
convert "$WORK/first.png" -crop "$view" +repage "$WORK/view1.png"
convert "$WORK/second.png" -crop "$view" +repage "$WORK/view2.png"
changed=$(compare -metric AE -fuzz 5% "$WORK/view1.png" "$WORK/view2.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 10000 ] || fail "the game does not move (${changed%% *} pixels changed in a second)"
# Without input the fighter is not brought back once destroyed, which an
# enemy may well do in the seconds between the two screenshots.
fighter_shown() { [ "$(red_pixels "$WORK/$1.png" "800x600+$left+$top" '%[fx:int(mean*w*h+0.5)]')" -ge 2 ]; }
fighter_shown first || fighter_shown second || fail "no fighter in the window"

echo "ending by a signal under Wayland saves the profile"
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "SIGTERM did not end the game with status 0"
grep -q "game.zel" "$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Zelvora.ini" ||
    fail "the recent-file list was not saved"

echo "1 passed, 0 failed"
