#!/bin/sh
# The program's command line, run as a user runs it, in a home of its own
# (tests/own-home.sh gives it one). Usage: command-line-test.sh PATH/TO/zelvora
set -u

ZELVORA=$1
failures=0
check() { # NAME EXPECTED-STATUS PATTERN COMMAND...
    name=$1 expected=$2 pattern=$3
    shift 3
    output=$("$@" 2>&1)
    status=$?
    if [ "$status" -ne "$expected" ] || ! printf '%s' "$output" | grep -q -- "$pattern"; then
        echo "FAIL: $name: status $status (wanted $expected), output: $output" >&2
        failures=$((failures + 1))
    fi
}

check "version" 0 "^Zelvora Application 1, 0, 0, 1$" "$ZELVORA" --version
check "unknown option" 2 "Unknown option 'bogus'" "$ZELVORA" --bogus
check "no display" 1 "cannot show the game window: no display" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ZELVORA"
check "unreachable display" 1 "cannot connect to the X display ':9999'" \
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9999 "$ZELVORA"

check "stale Wayland display" 1 "cannot show the game window: cannot connect to the Wayland display 'zelvora-gone'" \
    env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=zelvora-gone "$ZELVORA"
check "Wayland asked for, none there" 1 "cannot connect to the Wayland display" \
    env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=zelvora-gone "$ZELVORA"
check "help names the program" 0 "^Usage: zelvora \[options\] \[file\]" "$ZELVORA" --help
check "an existing recording is kept" 1 "cannot record to '/dev/null': the file exists (add --overwrite" \
    "$ZELVORA" --record /dev/null
check "a malformed replay is refused before the window" 2 "line 2: unknown command 'jump'" \
    sh -c 'f=$(mktemp); printf "step\njump\n" >"$f"; "$1" --replay "$f"; s=$?; rm -f "$f"; exit $s' sh "$ZELVORA"

echo "$((10 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
