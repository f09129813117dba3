# Shared by the end-to-end scripts: a scratch folder ($WORK) removed at
# exit with the game under test ($GAME_PID) and the desktop, `fail`, a
# private desktop to play on, and helpers that wait for a condition.
#   start_desktop bare [WxH]     a bare X server (Xvfb), 1024x768 unless told
#   start_desktop openbox [WxH]  Xvfb with openbox as window manager
#   start_desktop weston   weston's headless Wayland compositor
#   start_desktop weston-on-x  weston inside Xvfb, which passes on the X
#                          server's pointer and keys: input for Wayland

WORK=$(mktemp -d)
# Everything the game and Qt keep for a user goes into the scratch folder:
# a player's profile and Qt's own settings are never touched by a test.
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
GAME_PID=
DESKTOP_PIDS=
FAILED=
# Sets $status to the game's exit status once it has ended.
await_game() {
    status=0
    wait "$GAME_PID" || status=$?
    GAME_PID=
}
# Polls COMMAND every tenth of a second until it succeeds: false once
# SECONDS have passed without. A wait for a state, never a second try of
# an action.
wait_until() { # SECONDS COMMAND...
    deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
stop_desktop() {
    for pid in $DESKTOP_PIDS; do kill "$pid" 2>/dev/null || true; done
    for pid in $DESKTOP_PIDS; do wait "$pid" 2>/dev/null || true; done
    DESKTOP_PIDS=
}
cleanup() {
    script_status=$?
    # A script stopped by a failing command rather than by `fail` still
    # tells how the game fared.
    if [ "$script_status" -ne 0 ] && [ -z "$FAILED" ]; then
        if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
            await_game
            echo "the game had ended with status $status" >&2
        fi
        [ -f "$WORK/game.log" ] && sed 's/^/  game: /' "$WORK/game.log" >&2
    fi
    # What is killed may still be writing into the scratch folder: it is
    # removed once they have ended.
    if [ -n "$GAME_PID" ]; then
        kill "$GAME_PID" 2>/dev/null || true
        wait "$GAME_PID" 2>/dev/null || true
    fi
    stop_desktop
    rm -rf "$WORK"
}
trap cleanup EXIT
# The shell runs no exit trap when a signal ends it: a script interrupted,
# hung up on or stopped with TERM exits instead, so that its desktop and
# game end with it and its scratch folder goes.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    FAILED=yes
    echo "FAIL: $*" >&2
    # Screenshots for a look afterwards, where a folder is given for them.
    if [ -n "${ZELVORA_E2E_SHOTS:-}" ] && ls "$WORK"/*.png >/dev/null 2>&1; then
        mkdir -p "$ZELVORA_E2E_SHOTS" && cp "$WORK"/*.png "$ZELVORA_E2E_SHOTS"/
    fi
    [ -f "$WORK/game.log" ] && sed 's/^/  game: /' "$WORK/game.log" >&2
    exit 1
}

# The red pixels of a region (WxH+X+Y) of a screenshot, white on black,
# described by an ImageMagick FORMAT. Only the fighter's wing tips are red:
# sky, clouds, enemies and missiles are not. Channel thresholds rather than
# -fx, which takes seconds a frame on a loaded machine.
red_pixels() { # IMAGE REGION FORMAT
    convert "$1" -crop "$2" +repage -channel R -threshold 60% -channel GB -negate -threshold 70% +channel \
        -separate -evaluate-sequence min -format "$3" info: 2>/dev/null
}

# In a screenshot of the game's window: where the view starts below the
# menu bar, the first row of blue sky.
view_top() { # SCREENSHOT
    convert "$1" -crop 800x80+0+0 +repage txt:- |
        awk -F'[,: ()]+' 'NR > 1 && $1 % 100 == 50 && $5 - $3 > 40 { if (!($1 in top) || $2 < top[$1]) top[$1] = $2 }
             END { best = 999; for (x in top) if (top[x] < best) best = top[x]; print best }'
}
# The fighter's centre in view coordinates, or "none", in a screenshot of
# the window whose view starts at $VIEW_TOP: only the fighter's wing tips
# are red, 23 rows below its centre.
fighter_at() { # SCREENSHOT
    set -- $(red_pixels "$1" "800x600+0+$VIEW_TOP" '%@' | tr 'x+' '  ')
    if [ $# -eq 4 ] && [ "$1" -gt 0 ]; then
        echo "$(($3 + $1 / 2)) $(($4 - 23))"
    else
        echo none
    fi
}
near() { [ $(($1 - $2)) -ge -3 ] && [ $(($1 - $2)) -le 3 ]; }

# The buttons at the right end of a title bar (a region WxH+X+Y of a
# screenshot): its dark glyphs, run together column by column, make one
# group a button.
title_buttons() { # IMAGE REGION
    convert "$1" -crop "$2" +repage -colorspace Gray \
        -threshold 70% -negate -scale "$(echo "$2" | cut -dx -f1)x1!" -threshold 1% -morphology Close Rectangle:7x1 txt:- |
        awk 'NR > 1 { glyph = ($0 ~ /FFFFFF/); if (glyph && !before) groups++; before = glyph } END { print groups + 0 }'
}

start_x_server() { # [WIDTHxHEIGHT], 1024x768 unless told
    # Xvfb picks a free display number itself and writes it out, so that
    # tests running side by side never race for one.
    rm -f "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -noreset -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    DESKTOP_PIDS="$DESKTOP_PIDS $XVFB_PID"
    wait_until 10 test -s "$WORK/display" || { echo "FAIL: Xvfb named no display" >&2; return 1; }
    export DISPLAY=":$(cat "$WORK/display")"
    wait_until 10 xdotool getmouselocation >/dev/null 2>&1 || { echo "FAIL: Xvfb did not start" >&2; return 1; }
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_desktop() { # KIND [WIDTHxHEIGHT of an X screen]
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    case "$1" in
    bare)
        start_x_server "${2:-}"
        ;;
    openbox)
        start_x_server "${2:-}" || return 1
        openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
        DESKTOP_PIDS="$DESKTOP_PIDS $!"
        wait_until 10 wm_running || { echo "FAIL: openbox did not start" >&2; return 1; }
        ;;
    weston)
        unset DISPLAY
        start_weston headless
        ;;
    weston-on-x)
        # weston's 1024 x 768 window lies in the X screen's corner, so the X
        # server's coordinates are weston's; the strip to its right lets the
        # pointer leave the window and come back.
        start_x_server 1088x768 && start_weston x11
        ;;
    esac
}

start_weston() { # BACKEND
    export WAYLAND_DISPLAY="zelvora-test-$$"
    # Without its animations, weston shows a window as the game drew it
    # from the first frame on, not faded or zoomed in.
    printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
        >"$WORK/weston.ini"
    # WESTON_SCALE gives weston's output that scale, as a high-density screen.
    weston --config="$WORK/weston.ini" --backend="$1-backend.so" --socket="$WAYLAND_DISPLAY" --use-pixman --debug \
        --width=1024 --height=768 --scale="${WESTON_SCALE:-1}" --idle-time=0 >"$WORK/weston.log" 2>&1 &
    DESKTOP_PIDS="$DESKTOP_PIDS $!"
    export QT_QPA_PLATFORM=wayland
    wait_until 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { echo "FAIL: weston did not start" >&2; return 1; }
}

# Where weston shows the first view whose description holds TEXT: prints
# its left, top, right and bottom, or nothing while it shows no such view.
scene_view() { # TEXT
    timeout 10 weston-debug scene-graph 2>/dev/null | awk -v text="$1" '
        index($0, text) { found = 1; next }
        found && /position:/ { sub(/->/, ""); gsub(/[(),]/, " "); print $2, $3, $4, $5; exit }'
}
wayland_window() { # TITLE
    scene_view "top-level window '$1' of"
}

x_window() { # NAME: prints the id of the first visible X window of that exact name
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .
}
wait_for_window() { # NAME [SECONDS]: as x_window, waiting up to SECONDS (10) for one
    wait_until "${2:-10}" x_window "$1" >/dev/null && x_window "$1"
}
outer_geometry() { # WINDOW: x y width height of the window with its frame
    eval "$(xdotool getwindowgeometry --shell "$1")"
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
    echo $((X - ${1:-0})) $((Y - ${3:-0})) $((WIDTH + ${1:-0} + ${2:-0})) $((HEIGHT + ${3:-0} + ${4:-0}))
}
outer_size_is() { # WINDOW WIDTH HEIGHT
    set -- "$2" "$3" $(outer_geometry "$1")
    [ "$5" -eq "$1" ] && [ "$6" -eq "$2" ]
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
no_x_window() { ! x_window "$1" >/dev/null; }
wait_for_window_gone() { # NAME [SECONDS]
    wait_until "${2:-10}" no_x_window "$1"
}

wait_for_exit() { # SECONDS: the game's exit status, or 124 when it is still running then
    wait_until "$1" ended "$GAME_PID" || return 124
    await_game
    return "$status"
}

# lintian --pedantic -I -E on a .changes file, which may say nothing but the
# tags named: each package check gives its reasons for them.
lintian_allows() { # CHANGES "TAG..."
    lintian --pedantic -I -E "$1" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log" >&2; fail "lintian"; }
    for tag in $(sed -n 's/^[EWIPX]: [^:]*: \([^ ]*\).*/\1/p' "$WORK/lintian.log" | sort -u); do
        case " $2 " in
        *" $tag "*) ;;
        *) cat "$WORK/lintian.log" >&2; fail "lintian: $tag" ;;
        esac
    done
}
