#!/bin/sh
# Records twenty seconds of a game played in the real window under a window
# manager, checks the recording with the simulator, shows that a changed
# move is caught at the right line, and replays the recording in the window.
# Usage: record-replay-test.sh PATH/TO/zelvora PATH/TO/zelvora-sim
set -eu

ZELVORA=$1
SIM=$2
. "$(dirname "$0")/common.sh"

start_desktop openbox || fail "no desktop"
RECORDING="$WORK/game.zrec"

echo "recording twenty seconds of play"
"$ZELVORA" --record "$RECORDING" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
WINDOW=$(wait_for_window Zelvora) || fail "no window titled Zelvora appeared"
recorded_steps() { grep -c '^step$' "$RECORDING" || true; }
step_recorded_after() { [ "$(recorded_steps)" -gt "$1" ]; }
# One input a step, paced by the game's own steps as the recording shows them.
i=0
while [ "$(recorded_steps)" -lt 200 ]; do
    i=$((i + 1))
    before=$(recorded_steps)
    xdotool mousemove --window "$WINDOW" $((150 + (i * 97) % 500)) $((120 + (i * 61) % 380))
    [ $((i % 4)) -eq 0 ] && xdotool click 1
    # New repaints the view outside the game's own paints, and so does a
    # menu closing over it.
    [ $((i % 9)) -eq 0 ] && xdotool key ctrl+n
    [ $((i % 23)) -eq 0 ] && xdotool key alt+f Escape
    wait_until 5 step_recorded_after "$before" || fail "the game recorded no step for five seconds"
done
wmctrl -c Zelvora
wait_for_exit 10 || fail "closing the window did not end the game with status 0 ($?)"

head -n 1 "$RECORDING" | grep -q "^# Zelvora .* recording$" || fail "the recording names no program"
steps=$(grep -c '^step$' "$RECORDING")
[ "$steps" -ge 150 ] || fail "only $steps steps were recorded"
[ "$(grep -c '^clock ' "$RECORDING")" -ge 15 ] || fail "the clock's seconds were not recorded"
grep -q '^paint$' "$RECORDING" || fail "no paint beyond the steps' was recorded"
grep -q '^press .* 1$' "$RECORDING" || fail "no click was recorded"

echo "checking the recording with the simulator"
output=$("$SIM" --check "$RECORDING" 2>&1) || fail "zelvora-sim --check failed: $output"
[ "$output" = "zelvora-sim: $RECORDING: the recording checks out: $steps steps" ] ||
    fail "zelvora-sim --check printed: $output"

echo "a changed move is caught at the first state after it"
# A move made while the fighter is down only brings it back, wherever the
# pointer is, so a change there may change nothing: the first change that
# matters must be caught, and every caught one at the right line.
caught=
for line in $(grep -n '^move ' "$RECORDING" | cut -d: -f1 | awk 'NR % 7 == 3' | head -n 8); do
    awk -v n="$line" 'NR == n { $2 = $2 + 37 } { print }' "$RECORDING" >"$WORK/changed.zrec"
    expected=$(awk -v n="$line" 'NR > n && /^state / { print NR; exit }' "$RECORDING")
    status=0
    output=$("$SIM" --check --quiet "$WORK/changed.zrec" 2>&1) || status=$?
    case "$status" in
    0) continue ;;
    3) printf '%s' "$output" | grep -q "diverged at line $expected (tick " ||
        fail "a move changed on line $line was reported as: $output (expected line $expected)"
        caught=yes ;;
    *) fail "zelvora-sim --check ended with status $status: $output" ;;
    esac
done
[ -n "$caught" ] || fail "no changed move was caught"

echo "replaying the recording in the window"
"$ZELVORA" --replay "$RECORDING" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
wait_for_window Zelvora >/dev/null || fail "no window for the replay"
replay_ended() { grep -q "the replay ended\|diverged" "$WORK/game.log"; }
wait_until $((steps / 10 + 30)) replay_ended || fail "the replay did not end"
grep -q "the replay ended after $steps steps" "$WORK/game.log" || fail "the replay did not reach its end"
! grep -q "diverged" "$WORK/game.log" || fail "the replay diverged"
wmctrl -c Zelvora
wait_for_exit 10 || fail "the replay's window did not close with status 0"

echo "1 passed, 0 failed"
