#!/bin/sh
# A right code typed into the real window, in real time and with no sound card: the next level must reach the
# window's pixels by itself, with no further input, with and without a window manager and beside a busy core.
# Usage: right_code_redraws.sh PICTOLOCK_BINARY WORK_DIR [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$1 work=$2/right-code-redraws runs=${3:-3}
if [ -z "${PICTOLOCK_IN_XVFB:-}" ]; then
    command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (package xvfb)" >&2; exit 1; }
    PICTOLOCK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi
for tool in xdotool xwd xrefresh openbox taskset; do
    command -v "$tool" > /dev/null || { echo "$tool is missing" >&2; exit 1; }
done
# The player's machine: whatever sound the system has, which here is none.
unset SDL_VIDEODRIVER SDL_AUDIODRIVER WAYLAND_DISPLAY
rm -rf "$work"
mkdir -p "$work"
busy= wm=
# A failure ends the busy loop and the window manager too, or xvfb-run would wait on them for ever.
fail() {
    echo "FAIL: $*" >&2
    [ -z "$busy$wm" ] || kill $busy $wm 2> /dev/null || true
    exit 1
}

. "$here/window_named.sh"
# Waits until the window's pixels stay the same for half a second (the intro over, a screen at rest).
settle() {
    xwd -id "$1" -silent > "$2" 2> /dev/null || true
    for _ in $(seq 60); do
        sleep 0.5
        xwd -id "$1" -silent > "$2.next" 2> /dev/null || true
        if cmp -s "$2" "$2.next"; then
            rm -f "$2.next"
            return 0
        fi
        mv "$2.next" "$2"
    done
    fail "the window never came to rest"
}

# One game: menu, level 1, its code typed on the keys, then hands off the keyboard and the mouse.
play_once() {  # NAME [taskset-prefix...]
    name=$1
    shift
    dir=$work/$name
    mkdir -p "$dir/data" "$dir/config"
    XDG_CONFIG_HOME=$dir/config "$@" "$bin" --data-dir "$dir/data" --ads none --no-analytics \
        --window 450x800 2> "$dir/stderr" &
    pid=$!
    id=$(window_named Pictolock) || fail "$name: no window came up"
    xdotool windowfocus --sync "$id"
    xdotool mousemove 1270 1010  # the pointer rests outside the window
    settle "$id" "$dir/menu.xwd"
    xdotool key Return
    settle "$id" "$dir/level1.xwd"
    for _ in 1 2 3 4 5 6 7; do xdotool key Up; done
    xdotool key Return
    sleep 1
    xwd -id "$id" -silent > "$dir/by-itself.xwd"
    # Every window made to draw itself afresh: what the game holds now, drawn whole.
    xrefresh
    sleep 0.5
    xwd -id "$id" -silent > "$dir/redrawn.xwd"
    xdotool key ctrl+q
    wait "$pid" || fail "$name: the game ended with $?: $(cat "$dir/stderr")"
    grep -q '"savedLevel": 2' "$dir/data/savedLevelSharedObject.json" || fail "$name: level 2 was not saved"
    cmp -s "$dir/level1.xwd" "$dir/redrawn.xwd" && fail "$name: the game never left level 1"
    cmp -s "$dir/by-itself.xwd" "$dir/redrawn.xwd" ||
        fail "$name: a second after the right code the window still showed another frame than the game's"
}

for run in $(seq "$runs"); do
    play_once "bare-$run"
done

openbox > "$work/openbox.log" 2>&1 &
wm=$!
sleep 1
for run in $(seq "$runs"); do
    play_once "managed-$run"
done
# The game and a program that never sleeps on one core.
taskset -c 0 sh -c 'while :; do :; done' &
busy=$!
for run in $(seq "$runs"); do
    play_once "busy-core-$run" taskset -c 0
done
kill "$busy" "$wm"
echo "the next level was drawn by itself in $((runs * 3)) games"
