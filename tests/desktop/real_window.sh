#!/bin/sh
# The desktop game in a real X window under Xvfb, driven with xdotool: what only a window manager's view of
# it shows (message box, icon, the window coming back where it was, under a window manager too, Ctrl+Q).
# Usage: real_window.sh CASE PICTOLOCK_BINARY WORK_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
case_name=$1 bin=$2 work=$3/$1 assets=$here/../../assets
if [ -z "${PICTOLOCK_IN_XVFB:-}" ]; then
    command -v xvfb-run > /dev/null || { echo "xvfb-run is missing (package xvfb)" >&2; exit 1; }
    PICTOLOCK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
rm -rf "$work"
mkdir -p "$work/data"
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$here/window_named.sh"
# Waits up to ten seconds for the process to end and answers its status.
ended() {
    for _ in $(seq 100); do
        kill -0 "$1" 2> /dev/null || { wait "$1"; return $?; }
        sleep 0.1
    done
    kill "$1"
    fail "the game did not end"
}
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: *//p'; }
# Where the window's own area is on the screen (xdotool counts its offset in a window manager's frame twice).
position() { xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { print x "," $NF }'; }
quit_with_ctrl_q() {
    xdotool windowfocus --sync "$1"
    xdotool key --clearmodifiers ctrl+q
}

case "$case_name" in
settings-message-box)
    printf 'colour = "blue"\n' > "$work/bad.toml"
    "$bin" --data-dir "$work/data" --settings "$work/bad.toml" 2> "$work/bad.err" &
    pid=$!
    box=$(window_named Pictolock) || fail "no message box came up"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    status=0
    ended "$pid" || status=$?
    [ "$status" -eq 2 ] || fail "a bad settings file ended the game with $status, not 2"
    [ "$(wc -l < "$work/bad.err")" -eq 1 ] || fail "not one line: $(cat "$work/bad.err")"
    grep -q "bad.toml:1:" "$work/bad.err" || fail "the line names no place: $(cat "$work/bad.err")"
    ;;
window-comes-back)
    : > "$work/settings.toml"
    play() { "$bin" --data-dir "$work/data" --settings "$work/settings.toml" --ads none --no-analytics & }
    play
    pid=$!
    id=$(window_named Pictolock) || fail "no window came up"
    xprop -id "$id" _NET_WM_ICON | grep -q 'Icon (128 x 128)' || fail "the window has no icon"
    xdotool windowsize --sync "$id" 360 640
    xdotool windowmove --sync "$id" 100 50
    sleep 0.5
    quit_with_ctrl_q "$id"
    ended "$pid" || fail "Ctrl+Q did not end the game cleanly"
    grep -q '^width = 360$' "$work/window-state.toml" || fail "the size was not kept: $(cat "$work/window-state.toml")"
    grep -q '^height = 640$' "$work/window-state.toml" || fail "the size was not kept: $(cat "$work/window-state.toml")"

    play
    pid=$!
    id=$(window_named Pictolock) || fail "no window came up the second time"
    sleep 0.5
    [ "$(geometry "$id")" = "360x640" ] || fail "the window came back at $(geometry "$id")"
    [ "$(position "$id")" = "100,50" ] || fail "the window came back at $(position "$id")"
    quit_with_ctrl_q "$id"
    ended "$pid"

    # A state file that is no good is ignored: the window opens at its usual size.
    printf 'width = "wide"\n' > "$work/window-state.toml"
    play
    pid=$!
    id=$(window_named Pictolock) || fail "a bad state file kept the window from coming up"
    sleep 0.5
    [ "$(geometry "$id")" != "360x640" ] || fail "the bad state file was used"
    quit_with_ctrl_q "$id"
    ended "$pid"
    grep -q '^fullscreen = false$' "$work/window-state.toml" || fail "the bad file was not replaced"
    ;;
window-stays-put-under-a-window-manager)
    # A window manager frames the window and places the frame where the game asks: the place kept must be
    # one that brings the window back where it was, restart after restart.
    command -v openbox > /dev/null || fail "openbox is missing (package openbox)"
    openbox --sm-disable > "$work/openbox.txt" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start: $(cat "$work/openbox.txt")"
    : > "$work/settings.toml"
    play() { "$bin" --data-dir "$work/data" --settings "$work/settings.toml" --ads none --no-analytics & }
    play
    pid=$!
    id=$(window_named Pictolock) || fail "no window came up"
    xdotool windowsize --sync "$id" 360 640
    xdotool windowmove --sync "$id" 200 150
    sleep 0.5
    place=$(position "$id")
    quit_with_ctrl_q "$id"
    ended "$pid" || fail "Ctrl+Q did not end the game cleanly"
    for restart in 1 2 3; do
        play
        pid=$!
        id=$(window_named Pictolock) || fail "no window came up at restart $restart"
        sleep 0.5
        [ "$(position "$id")" = "$place" ] || fail "at restart $restart the window came back at $(position "$id"), not $place"
        [ "$(geometry "$id")" = "360x640" ] || fail "at restart $restart the window came back $(geometry "$id")"
        quit_with_ctrl_q "$id"
        ended "$pid" || fail "Ctrl+Q did not end the game cleanly at restart $restart"
    done
    kill "$wm"
    wait "$wm" || true
    ;;
window-larger-than-sdl-makes)
    # Stretched past the 16384 px SDL makes and closed as usual: the next launch opens on the screen all the
    # same, and so does one whose kept state was edited by hand to be that large.
    : > "$work/settings.toml"
    play() { "$bin" --data-dir "$work/data" --settings "$work/settings.toml" --ads none --no-analytics 2>> "$work/err" & }
    play
    pid=$!
    id=$(window_named Pictolock) || fail "no window came up"
    xdotool windowsize --sync "$id" 17000 640
    sleep 1
    quit_with_ctrl_q "$id"
    ended "$pid" || fail "the stretched window did not end cleanly: $(cat "$work/err")"
    width=$(sed -n 's/^width = //p' "$work/window-state.toml")
    [ "$width" -le 1280 ] || fail "a width the screen cannot show was kept: $(cat "$work/window-state.toml")"
    for kept in "x = 0\ny = 0\nwidth = 17000\nheight = 640\nfullscreen = false\n" \
        "x = 100\ny = 100\nwidth = 16384\nheight = 16384\nfullscreen = false\n"; do
        printf "$kept" > "$work/window-state.toml"
        play
        pid=$!
        id=$(window_named Pictolock) || fail "no window came up over $(printf "$kept" | tr '\n' ' '): $(cat "$work/err")"
        sleep 0.5
        size=$(geometry "$id")
        [ "${size%x*}" -le 1280 ] && [ "${size#*x}" -le 1024 ] || fail "the window came up at $size"
        quit_with_ctrl_q "$id"
        ended "$pid" || fail "the game did not end cleanly: $(cat "$work/err")"
    done
    # A place the window cannot be kept in is named plainly in the one line that says so.
    odd="$work/odd$(printf '\033')[2Jdir"
    mkdir -p "$odd/window-state.toml"
    : > "$odd/settings.toml"
    "$bin" --data-dir "$work/data" --settings "$odd/settings.toml" --ads none --no-analytics 2> "$work/odd.err" &
    pid=$!
    id=$(window_named Pictolock) || fail "no window came up"
    quit_with_ctrl_q "$id"
    ended "$pid" || fail "the game did not end cleanly: $(cat "$work/odd.err")"
    grep -qF 'odd\x1b[2Jdir/window-state.toml' "$work/odd.err" || fail "the place is not named: $(od -c "$work/odd.err")"
    if grep -qF "$(printf '\033')" "$work/odd.err"; then fail "a control character reached the terminal"; fi
    ;;
resized-window-draws-as-a-new-one)
    # Grown and shrunk, the window ends up showing exactly what a window opened at that size shows: no
    # pixel left from another size, none missing, every colour where it belongs.
    : > "$work/settings.toml"
    shown_at() {  # the window's pixels as the display server has them, once the menu is still
        "$bin" --data-dir "$work/data" --settings "$work/settings.toml" --ads none --no-analytics --window "$1" &
        pid=$!
        id=$(window_named Pictolock) || fail "no window came up"
        xdotool windowmove --sync "$id" 0 0  # all of it on the screen
        sleep 8  # the opening plays; the menu is then still
        shift
        for size in "$@"; do
            xdotool windowsize --sync "$id" "${size%x*}" "${size#*x}"
            sleep 1
        done
        xwd -id "$id" -silent > "$work/shown.xwd"
        quit_with_ctrl_q "$id"
        ended "$pid" || fail "Ctrl+Q did not end the game cleanly"
    }
    shown_at 360x640 700x1000 1000x900 500x900
    mv "$work/shown.xwd" "$work/resized.xwd"
    shown_at 500x900
    cmp -s "$work/resized.xwd" "$work/shown.xwd" || fail "the resized window shows other pixels than a new one"
    # And it shows the game, not one flat colour.
    [ "$(od -An -tx4 -v -j 4096 "$work/shown.xwd" | tr -s ' ' '\n' | sort -u | wc -l)" -gt 50 ] ||
        fail "the window shows hardly any colours"
    ;;
smallest-window-is-the-one-asked-for)
    # The smallest size the help offers is the size the window gets; one pixel less is refused before any
    # window opens.
    : > "$work/settings.toml"
    "$bin" --data-dir "$work/data" --settings "$work/settings.toml" --ads none --no-analytics --window 270x480 &
    pid=$!
    id=$(window_named Pictolock) || fail "no window came up"
    sleep 0.5
    [ "$(geometry "$id")" = "270x480" ] || fail "--window 270x480 opened a window of $(geometry "$id")"
    quit_with_ctrl_q "$id"
    ended "$pid"
    status=0
    "$bin" --data-dir "$work/data" --settings "$work/settings.toml" --window 269x480 2> "$work/small.err" || status=$?
    [ "$status" -eq 2 ] || fail "--window 269x480 ended with $status, not 2"
    grep -q "W 270 to 10000, H 480 to 10000" "$work/small.err" || fail "the refusal does not say the limits"
    ;;
lock-by-mouse-wheel-and-faces)
    # Level 1 dialled with the mouse's wheel over its lock, level 2 with clicks on its wheels' faces and the
    # wheel turned back, under a window manager; then Escape first leaves full screen, then the level.
    writer=$4
    openbox > "$work/openbox.log" 2>&1 &
    wm=$!
    sleep 1
    : > "$work/settings.toml"
    "$bin" --data-dir "$work/data" --settings "$work/settings.toml" --ads none --window 450x800 &
    pid=$!
    id=$(window_named Pictolock) || fail "no window came up"
    xdotool windowfocus --sync "$id"
    sleep 4  # the intro plays; the menu is still
    # Where a point of the 720 x 1280 design lands on the screen (the window is in the game's shape).
    origin=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left \([XY]\): *\([0-9-]*\)/\2/p' | tr '\n' ' ')
    width=$(xwininfo -id "$id" | sed -n 's/.*Width: *//p')
    screen_point() {  # DESIGN_X DESIGN_Y -> screen x y
        set -- "$1" "$2" $origin
        echo "$(($3 + $1 * width / 720)) $(($4 + $2 * width / 720))"
    }
    # The centre of a wheel's face on a lock of N wheels, read from the layout.
    face() {  # WHEELS WHEEL
        name=codeDecimal$2
        [ "$1" -eq 1 ] && name=codeDecimal
        awk -v lock="[lock $1]" -v name="$name" '$0 == lock { on = 1; next } /^\[/ { on = 0 }
            on && $1 == name { print int($2 + $4 / 2), int($3 + $5 / 2) }' "$assets/layout.txt"
    }
    xdotool key Return
    sleep 1
    answer=$("$writer" answer 1)
    xdotool mousemove $(screen_point $(face 1 1)) click --repeat "$answer" --delay 30 4
    xdotool mousemove 0 0 key Return
    sleep 1.5
    grep -q '"savedLevel": *2' "$work/data/savedLevelSharedObject.json" || fail "the mouse's wheel did not dial level 1"
    answer=$("$writer" answer 2)
    first=$(echo "$answer" | cut -c1) second=$(echo "$answer" | cut -c2) third=$(echo "$answer" | cut -c3)
    [ "$first" -gt 0 ] && xdotool mousemove $(screen_point $(face 3 1)) click --repeat "$first" --delay 30 1
    [ "$second" -gt 0 ] && xdotool mousemove $(screen_point $(face 3 2)) click --repeat "$((10 - second))" --delay 30 5
    [ "$third" -gt 0 ] && xdotool mousemove $(screen_point $(face 3 3)) click --repeat "$third" --delay 30 1
    xdotool mousemove 0 0 key Return
    sleep 1.5
    grep -q '"savedLevel": *3' "$work/data/savedLevelSharedObject.json" ||
        fail "clicks on the faces and the wheel turned back did not dial level 2"
    views() { grep -c '"name": *"Main Menu"' "$work/data/analytics.jsonl"; }
    menus=$(views)
    xdotool key F11
    sleep 1
    xprop -id "$id" _NET_WM_STATE | grep -q FULLSCREEN || fail "F11 did not fill the screen"
    xdotool key Escape
    sleep 1
    xprop -id "$id" _NET_WM_STATE | grep -q FULLSCREEN && fail "Escape did not leave full screen"
    [ "$(views)" -eq "$menus" ] || fail "Escape in full screen left the level"
    xdotool key Escape
    sleep 1
    [ "$(views)" -eq $((menus + 1)) ] || fail "Escape out of full screen did not go back to the menu"
    quit_with_ctrl_q "$id"
    ended "$pid"
    kill "$wm"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
