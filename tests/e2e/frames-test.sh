#!/bin/sh
# The window shows the very frames the simulator renders, pixel for pixel,
# the score line included: the game replays a fixed script while its
# window is photographed, and each photograph must hold one of the
# simulator's frames of that script over the whole visible view. A desktop
# may paint the window once or twice more than the script says as it maps
# it, which moves the sky on by a step each time, so the frames are also
# rendered with one or two paints more before the first step.
# At a whole device pixel ratio SCALE each frame pixel must be a square of
# SCALE x SCALE screen pixels.
# Usage: frames-test.sh PATH/TO/zelvora PATH/TO/zelvora-sim PATH/TO/zelvora-frame-match bare|openbox|weston [SCALE]
set -eu

ZELVORA=$1
SIM=$2
MATCH=$3
DESKTOP=$4
SCALE=${5:-1}
SCRIPT="$(dirname "$0")/frames.script"
# The view below the menu bar and above the status bar, at the least:
# openbox's border takes a column of each side.
VIEW_COLUMNS=$((798 * SCALE))
VIEW_ROWS=$((520 * SCALE))
. "$(dirname "$0")/common.sh"

# X11 is scaled by Qt, a Wayland compositor by its output's scale.
if [ "$SCALE" -gt 1 ]; then
    [ "$DESKTOP" = weston ] && export WESTON_SCALE="$SCALE" || export QT_SCALE_FACTOR="$SCALE"
fi
start_desktop "$DESKTOP" $((1024 * SCALE))x$((768 * SCALE)) || fail "no $DESKTOP desktop"

screenshot() { # NAME: the whole screen as NAME.ppm
    if [ "$DESKTOP" = weston ]; then
        (cd "$WORK" && rm -f wayland-screenshot-*.png && timeout 10 weston-screenshooter >/dev/null 2>&1 &&
            convert wayland-screenshot-*.png -depth 8 "PPM:$1.ppm" && rm -f wayland-screenshot-*.png)
    else
        import -window root -depth 8 "PPM:$WORK/$1.ppm"
    fi
}

ZELVORA_TIMING=1 "$ZELVORA" --replay "$SCRIPT" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
deadline=$(($(date +%s) + 30))
until grep -q "first frame at" "$WORK/game.log"; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its first frame"
    [ "$(date +%s)" -lt "$deadline" ] || fail "no first frame within 30 s"
    sleep 0.1
done
# The first frame is painted before the first step, and the simulator
# writes the frames of steps: the photographs start once the sky has moved.
screenshot first || fail "no screenshot"
deadline=$(($(date +%s) + 20))
until screenshot moved && ! cmp -s "$WORK/first.ppm" "$WORK/moved.ppm"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the window showed no step within 20 s"
done
shots=
for shot in 1 2 3 4 5; do
    screenshot "shot$shot" || fail "no screenshot"
    shots="$shots $WORK/shot$shot.ppm"
done
grep -q "the replay ended" "$WORK/game.log" && fail "the replay ended before the last screenshot"
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "the game did not end"

# Each photograph against the frames of the script with 0, 1 and 2 paints
# more before its first step.
for extra in 0 1 2; do
    { i=0; while [ "$i" -lt "$extra" ]; do echo paint; i=$((i + 1)); done; cat "$SCRIPT"; } >"$WORK/extra$extra.script"
    left=
    for shot in $shots; do
        if "$SIM" --frames - "$WORK/extra$extra.script" | "$MATCH" --scale "$SCALE" "$VIEW_COLUMNS" "$VIEW_ROWS" "$shot" >"$WORK/match.txt"; then
            sed "s|^$WORK/||; s|\$| (with $extra paints more)|" "$WORK/match.txt"
        else
            left="$left $shot"
        fi
    done
    shots=$left
    [ -z "$shots" ] && break
done
if [ -n "$shots" ]; then
    for shot in $shots; do "$SIM" --frames - "$SCRIPT" | "$MATCH" --scale "$SCALE" "$VIEW_COLUMNS" "$VIEW_ROWS" "$shot" || true; done
    for shot in $shots; do convert "$shot" "${shot%.ppm}.png"; done
    fail "a screenshot shows none of the simulator's frames over the whole view"
fi
echo "1 passed, 0 failed"
