#!/bin/sh
# The window at a scale factor, in a real X server under openbox: its outer
# size is 800 x 600 times the scale in the screen's own pixels, frame
# included, and at a scale of 2 the About box's icon grows by whole pixels,
# as sharp as the game's. Usage: scaled-window-test.sh PATH/TO/zelvora
set -eu

ZELVORA=$1
. "$(dirname "$0")/common.sh"

start_desktop openbox 1700x1300 || fail "no openbox desktop"

# The bounding box WxH+X+Y of the colourful pixels of a screenshot: the
# icon's, in a box whose face and text are grey.
colour_box() { # SCREENSHOT
    convert "$1" -colorspace HSL -channel G -separate +channel -threshold 25% -format '%@' info:
}

for case in 2:1600x1200 1.5:1200x900; do
    scale=${case%%:*} size=${case#*:}
    echo "at a scale of $scale the window is $size"
    QT_SCALE_FACTOR=$scale "$ZELVORA" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    WINDOW=$(wait_for_window Zelvora) || fail "no window at a scale of $scale"
    if ! wait_until 5 outer_size_is "$WINDOW" "${size%x*}" "${size#*x}"; then
        set -- $(outer_geometry "$WINDOW")
        fail "at a scale of $scale the window's outer size is ${3}x$4, not $size"
    fi
    if [ "$scale" = 2 ]; then
        echo "the About box's icon is made of 2 x 2 blocks"
        xdotool key alt+h a
        ABOUT=$(wait_for_window "關於 Zelvora") || fail "Help > About showed no box"
        icon_shown() {
            import -window "$ABOUT" "$WORK/about.png"
            box=$(colour_box "$WORK/about.png")
            [ "${box%%x*}" -ge 60 ]
        }
        wait_until 5 icon_shown || fail "no icon in the About box ($box)"
        set -- $(echo "$box" | tr 'x+' '  ')
        # From the box's first even pixel: whole pixels of the icon start there.
        left=$(($3 + $3 % 2)) top=$(($4 + $4 % 2))
        convert "$WORK/about.png" -crop "60x60+$left+$top" +repage "$WORK/icon.png"
        convert "$WORK/icon.png" -sample 50% -sample 200% "$WORK/blocks.png"
        differing=$(compare -metric AE "$WORK/icon.png" "$WORK/blocks.png" null: 2>&1 || true)
        [ "${differing%% *}" -eq 0 ] || fail "the About box's icon is not made of 2 x 2 blocks (${differing%% *} pixels differ)"
        xdotool key Return
        wait_for_window_gone "關於 Zelvora" || fail "Enter left the About box up"
    fi
    wmctrl -i -c "$WINDOW"
    wait_for_exit 10 || fail "the game did not end with status 0 ($?)"
done

echo "1 passed, 0 failed"
