#!/bin/sh
# The real program under a real Wayland compositor (weston, headless): the
# window shows at its fixed outer size with its caption bar, which offers
# minimize and close only, it shows the game it replays, and a signal ends
# it cleanly with the profile saved. weston's headless backend takes no
# input: wayland-input-test.sh clicks and drags.
# Usage: wayland-test.sh PATH/TO/zelvora
set -eu

ZELVORA=$1
. "$(dirname "$0")/common.sh"
SCRIPT="$(dirname "$0")/window.script"

shot() { # NAME: a screenshot of the whole output as $WORK/NAME.png
    rm -f "$WORK"/wayland-screenshot-*.png
    (cd "$WORK" && timeout 20 weston-screenshooter >/dev/null 2>&1) || fail "weston-screenshooter failed"
    mv "$WORK"/wayland-screenshot-*.png "$WORK/$1.png"
}
# The game's window alone, cut out of the screenshot NAME as NAME-window.png.
window_shot() { # NAME
    shot "$1"
    convert "$WORK/$1.png" -crop "800x600+$left+$top" +repage "$WORK/$1-window.png"
}
# weston shows the window, where $left $top $right $bottom then tell.
window_shown() {
    set -- $(wayland_window Zelvora)
    [ $# -eq 4 ] && left=$1 top=$2 right=$3 bottom=$4
}
sky_shown() { # NAME: the window shows sky below its menu bar; sets VIEW_TOP
    window_shot "$1"
    VIEW_TOP=$(view_top "$WORK/$1-window.png")
    [ "$VIEW_TOP" -ge 0 ] && [ "$VIEW_TOP" -le 80 ]
}

start_desktop weston || fail "no Wayland compositor"
: >"$WORK/game.zel"
"$ZELVORA" --replay "$SCRIPT" "$WORK/game.zel" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
wait_until 10 window_shown || fail "no window titled Zelvora under Wayland"
fixed_size() { window_shown && [ $((right - left)) -eq 800 ] && [ $((bottom - top)) -eq 600 ]; }
wait_until 5 fixed_size || fail "the window's outer size is $((right - left))x$((bottom - top)), not 800x600"

# The replay's first four seconds: the fighter stands at its start.
wait_until 10 sky_shown first || fail "the window shows no sky below its menu bar"
set -- $(fighter_at "$WORK/first-window.png")
[ "$1" != none ] || fail "no fighter in the window"
near "$1" 480 && near "$2" 500 || fail "the fighter starts at ($1, $2), not (480, 500)"

# A caption bar with text across the top: dark glyphs in its middle.
caption=$(convert "$WORK/first-window.png" -crop "200x24+300+3" +repage -colorspace Gray \
    -threshold 85% -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$caption" -ge 20 ] || fail "no caption in the window's title bar"
# Minimize and close, and no maximize.
buttons=$(title_buttons "$WORK/first-window.png" "100x22+700+2")
[ "$buttons" -eq 2 ] || fail "the title bar has $buttons buttons, not minimize and close"

# The sky scrolls on.
view="760x400+20+$((VIEW_TOP + 40))"
convert "$WORK/first-window.png" -crop "$view" +repage "$WORK/view1.png"
scrolled() {
    window_shot later
    convert "$WORK/later-window.png" -crop "$view" +repage "$WORK/view2.png"
    changed=$(compare -metric AE -fuzz 5% "$WORK/view1.png" "$WORK/view2.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 10000 ]
}
wait_until 10 scrolled || fail "the game does not move (${changed%% *} pixels changed)"

echo "ending by a signal under Wayland saves the profile"
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "SIGTERM did not end the game with status 0"
grep -q "game.zel" "$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Zelvora.ini" ||
    fail "the recent-file list was not saved"

echo "1 passed, 0 failed"
