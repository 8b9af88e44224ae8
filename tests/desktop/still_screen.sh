#!/bin/sh
# A still screen wakes no thread of the game: the real binary in a real (virtual) X display, on a still menu
# and a still level, makes no context switch in any of its threads for two seconds each.
# Usage: still_screen.sh PICTOLOCK_BINARY WORK_DIR
set -eu
bin=$1 work=$2/still-screen
rm -rf "$work"
mkdir -p "$work/data"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v xvfb-run >/dev/null || fail "xvfb-run is needed (tools/install-deps.sh installs it)"
command -v xdotool >/dev/null || fail "xdotool is needed (tools/install-deps.sh installs it)"

cat > "$work/check.sh" <<'CHECK'
set -eu
bin=$1 data=$2
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
# Its settings and window state in folders of its own, never the player's.
mkdir -p "$data/config"
XDG_CONFIG_HOME="$data/config" "$bin" --data-dir "$data" --no-analytics --window 360x640 2>"$data/stderr" &
game=$!
trap 'kill $game 2>/dev/null' EXIT
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
switches() { cat /proc/$game/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
# Until its CPU time has not moved for half a second (the intro and the loading are over), at most 10 s.
settle() {
    last=$(cpu) quiet=0 turns=0
    while [ $quiet -lt 5 ] && [ $turns -lt 100 ]; do
        sleep 0.1
        now=$(cpu) turns=$((turns + 1))
        if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0 last=$now; fi
    done
}
still() {
    settle
    before=$(switches)
    sleep 2
    after=$(switches)
    [ "$after" -eq "$before" ] || { echo "FAIL: $1 woke its threads $((after - before)) times in 2 s" >&2; exit 1; }
}
still "the menu"
xdotool search --sync --name Pictolock windowfocus --sync key Return
still "level 1"
CHECK
xvfb-run -a -s "-screen 0 720x1280x24" sh "$work/check.sh" "$bin" "$work/data"
