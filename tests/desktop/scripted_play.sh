#!/bin/sh
# Plays one scripted case through the real desktop binary, headless, and checks what it leaves behind.
# Usage: scripted_play.sh CASE PICTOLOCK_BINARY SCRIPT_DIR WORK_DIR PLAYTHROUGH_SCRIPT_WRITER
set -eu
case_name=$1 bin=$2 scripts=$3 work=$4/$1 writer=$5
data="$work/data"
rm -rf "$data"
mkdir -p "$data" "$work"
cd "$work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
play() { "$bin" --data-dir "$data" --settings "$scripts/test-settings.toml" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$case_name" in
every-level-by-keyboard)
    "$writer" > "$work/every-level.script"
    play --script "$work/every-level.script"
    grep -q '"savedLevel": *33' "$data/savedLevelSharedObject.json" || fail "progress did not reach 33"
    [ "$(grep -c '"type": *"screenview"' "$data/analytics.jsonl")" -eq 36 ] || fail "not every screen was reported"
    ;;
every-level-by-typing)
    "$writer" typed > "$work/every-level-typed.script"
    play --script "$work/every-level-typed.script"
    grep -q '"savedLevel": *33' "$data/savedLevelSharedObject.json" || fail "progress did not reach 33"
    ;;
first-and-second-launch)
    play --script "$scripts/first-launch.script"
    grep -q '"savedLevel": *2' "$data/savedLevelSharedObject.json" || fail "level 2 was not saved"
    play --script "$scripts/second-launch.script"
    ;;
analytics-in-order)
    play --script "$scripts/first-launch.script"
    # The screen views of a first launch through level 1, in order, each a JSON line with the tracking id.
    got=$(sed -n 's/.*"name": *"\([^"]*\)".*/\1/p' "$data/analytics.jsonl" | tr '\n' ',')
    [ "$got" = "Main Menu,Level 1,Level 2," ] || fail "screen views were: $got"
    grep -c '"tid": *"PL-test-7"' "$data/analytics.jsonl" | grep -qx 3 || fail "a report lacks the tracking id"
    grep -q '"type": *"screenview"' "$data/analytics.jsonl" || fail "no screenview type"
    ;;
no-analytics)
    play --no-analytics --script "$scripts/first-launch.script"
    [ ! -e "$data/analytics.jsonl" ] || fail "--no-analytics still wrote reports"
    ;;
hint-without-ads)
    play --ads none --script "$scripts/hint-no-ads.script"
    ;;
hint-with-house-ad)
    play --ads house --script "$scripts/hint-house-ad.script"
    ;;
last-level)
    printf '{"savedLevel": 33}\n' > "$data/savedLevelSharedObject.json"
    play --script "$scripts/last-level.script"
    grep -q '"savedLevel": *33' "$data/savedLevelSharedObject.json" || fail "the end changed the saved level"
    ;;
corrupt-save)
    printf '{"savedLevel": 1' > "$data/savedLevelSharedObject.json"
    play --script "$scripts/fresh-menu.script"
    printf '{"savedLevel": "seven"}' > "$data/savedLevelSharedObject.json"
    play --script "$scripts/fresh-menu.script"
    ;;
bad-settings)
    printf 'trackingId = "PL-1"\ncolour = "blue"\n' > "$work/bad-settings.toml"
    if "$bin" --data-dir "$data" --settings "$work/bad-settings.toml" --script "$scripts/fresh-menu.script" \
        2> "$work/bad-settings.err"; then
        fail "a bad settings file was accepted"
    fi
    grep -q "bad-settings.toml:2:" "$work/bad-settings.err" || fail "the error names no line: $(cat "$work/bad-settings.err")"
    ;;
script-error)
    printf 'wait 2500\nexpect screen L7\n' > "$work/wrong.script"
    if play --script "$work/wrong.script" 2> "$work/wrong.err"; then fail "a failing expectation passed"; fi
    grep -q "wrong.script:2:" "$work/wrong.err" || fail "the error names no line: $(cat "$work/wrong.err")"
    # The script's own words come back escaped: no control character and no bidirectional override reaches
    # the terminal.
    esc=$(printf '\033') rlo=$(printf '\342\200\256')
    for command in mouse "push tap" "expect focus" "expect hover" "expect notice"; do
        printf 'wait 2500\n%s odd%s[2J%sgnp\n' "$command" "$esc" "$rlo" > "$work/odd.script"
        if play --script "$work/odd.script" 2> "$work/odd.err"; then fail "$command with odd words passed"; fi
        grep -qF 'odd\x1b[2J\u202egnp' "$work/odd.err" || fail "$command: not escaped: $(od -c "$work/odd.err")"
        if grep -qF -e "$esc" -e "$rlo" "$work/odd.err"; then fail "$command: sent as it is: $(od -c "$work/odd.err")"; fi
        [ "$(wc -l < "$work/odd.err")" -eq 1 ] || fail "$command: not one line: $(od -c "$work/odd.err")"
    done
    ;;
hostile-files)
    # Whatever sits where the game's files go, the game neither hangs nor crashes, and says what is wrong in one
    # line. `timeout` turns a hang into a failure.
    one_line() { [ "$(wc -l < "$1")" -eq 1 ] || fail "$2: not one line: $(cat "$1")"; }
    rm -f "$work/fifo" && mkfifo "$work/fifo"
    for settings in /dev/zero "$work/fifo" "$work"; do
        if timeout 20 "$bin" --data-dir "$data" --settings "$settings" --script "$scripts/fresh-menu.script" \
            2> "$work/err"; then fail "settings $settings were accepted"; fi
        one_line "$work/err" "settings $settings"
    done
    for script in /dev/zero "$work/fifo"; do
        if timeout 20 "$bin" --data-dir "$data" --settings "$scripts/test-settings.toml" --script "$script" \
            2> "$work/err"; then fail "script $script was played"; fi
        one_line "$work/err" "script $script"
        grep -q "not a regular file" "$work/err" || fail "script $script: $(cat "$work/err")"
    done
    # A file that claims to be regular and then waits for data that may never come (the kernel's log).
    if [ -e /proc/kmsg ]; then
        for flag in --settings --script; do
            if timeout 20 "$bin" --data-dir "$data" --settings "$scripts/test-settings.toml" "$flag" /proc/kmsg \
                2> "$work/err"; then fail "$flag /proc/kmsg was taken"; fi
            one_line "$work/err" "$flag /proc/kmsg"
            grep -q "/proc/kmsg" "$work/err" || fail "$flag /proc/kmsg: $(cat "$work/err")"
        done
    fi
    # A FIFO as the save file and a link as the analytics log: the game plays on; the FIFO is left as it is, and
    # nothing is written through the link.
    rm -rf "$data" && mkdir -p "$data"
    mkfifo "$data/savedLevelSharedObject.json"
    printf 'keep me\n' > "$work/outside.txt"
    ln -s "$work/outside.txt" "$data/analytics.jsonl"
    timeout 20 "$bin" --data-dir "$data" --settings "$scripts/test-settings.toml" \
        --script "$scripts/first-launch.script" 2> "$work/err" || fail "the game did not play on: $(cat "$work/err")"
    [ -p "$data/savedLevelSharedObject.json" ] || fail "the FIFO was replaced"
    [ "$(cat "$work/outside.txt")" = "keep me" ] || fail "the analytics log was written through a link"
    [ "$(wc -l < "$work/err")" -eq 2 ] || fail "not one line each: $(cat "$work/err")"
    grep -q "savedLevelSharedObject.json is not a regular file, so it is left as it is" "$work/err" ||
        fail "the save's line: $(cat "$work/err")"
    grep -q "analytics.jsonl is a symbolic link" "$work/err" || fail "the log's line: $(cat "$work/err")"
    # A data folder that is a file.
    printf 'a file\n' > "$work/data-file"
    timeout 20 "$bin" --data-dir "$work/data-file" --no-analytics --settings "$scripts/test-settings.toml" \
        --script "$scripts/first-launch.script" 2> "$work/err" || fail "the game did not play on: $(cat "$work/err")"
    grep -q "data-file is not a folder" "$work/err" || fail "the folder's line: $(cat "$work/err")"
    one_line "$work/err" "data folder that is a file"
    ;;
shots-stay-in-their-folder)
    # A link named like a shot, left where the script runs, is not followed; --shots puts them elsewhere.
    printf 'keep me\n' > "$work/outside.png"
    ln -sf "$work/outside.png" "$work/loading.png"
    if play --script "$scripts/first-launch.script" 2> "$work/err"; then fail "a shot went through a link"; fi
    grep -q "loading.png is a symbolic link" "$work/err" || fail "the shot's line: $(cat "$work/err")"
    [ "$(cat "$work/outside.png")" = "keep me" ] || fail "the link's target was written"
    # A hard link planted the same way: the file it is a second name of keeps its bytes.
    rm -f "$work/loading.png" && ln "$work/outside.png" "$work/loading.png"
    if play --script "$scripts/first-launch.script" 2> "$work/err"; then fail "a shot went through a hard link"; fi
    grep -q "loading.png is a hard link to a file elsewhere" "$work/err" || fail "the shot's line: $(cat "$work/err")"
    [ "$(cat "$work/outside.png")" = "keep me" ] || fail "the hard link's file was written"
    rm -f "$work/loading.png"
    rm -rf "$work/shots" && mkdir "$work/shots"
    play --shots "$work/shots" --script "$scripts/first-launch.script"
    [ -s "$work/shots/level-2.png" ] || fail "no shot in --shots"
    ;;
no-display)
    # Truly no display: neither X nor Wayland, and no driver asked for. SDL would fall back to drawing
    # nowhere; the game must say so and stop instead of playing unseen (the timeout catches that).
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$bin" --data-dir "$data" \
        2> "$work/no-display.err" || status=$?
    [ "$status" -eq 1 ] || fail "without a display the game ended with $status, not 1: $(cat "$work/no-display.err")"
    [ "$(wc -l < "$work/no-display.err")" -eq 1 ] || fail "not one line: $(cat "$work/no-display.err")"
    grep -q "no display" "$work/no-display.err" || fail "the line does not say why: $(cat "$work/no-display.err")"
    # A driver that cannot start at all says so the same way.
    status=0
    SDL_VIDEODRIVER=nonexistent "$bin" --data-dir "$data" 2> "$work/bad-driver.err" || status=$?
    [ "$status" -eq 1 ] || fail "with a driver that cannot start the game ended with $status"
    [ "$(wc -l < "$work/bad-driver.err")" -eq 1 ] || fail "more than one line: $(cat "$work/bad-driver.err")"
    # A display named but not there (far above the ones the other tests' servers take): the line names it,
    # and nothing of the system's own is added.
    status=0
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:59999 timeout 20 "$bin" --data-dir "$data" \
        2> "$work/display-gone.err" || status=$?
    [ "$status" -eq 1 ] || fail "with a display that is not there the game ended with $status"
    [ "$(wc -l < "$work/display-gone.err")" -eq 1 ] || fail "not one line: $(cat "$work/display-gone.err")"
    grep -q "cannot open the display :59999" "$work/display-gone.err" ||
        fail "the line does not name the display: $(cat "$work/display-gone.err")"
    status=0
    mkdir -p "$work/run"
    env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=wayland-nowhere XDG_RUNTIME_DIR="$work/run" timeout 20 \
        "$bin" --data-dir "$data" 2> "$work/wayland-gone.err" || status=$?
    [ "$status" -eq 1 ] || fail "with a Wayland display that is not there the game ended with $status"
    [ "$(wc -l < "$work/wayland-gone.err")" -eq 1 ] || fail "not one line: $(cat "$work/wayland-gone.err")"
    grep -q "wayland-nowhere" "$work/wayland-gone.err" ||
        fail "the line does not name the display: $(cat "$work/wayland-gone.err")"
    # The same without the session's folder, which the Wayland library would complain of in its own words.
    status=0
    env -u DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-nowhere timeout 20 \
        "$bin" --data-dir "$data" 2> "$work/wayland-gone.err" || status=$?
    [ "$status" -eq 1 ] || fail "with a Wayland display that is not there the game ended with $status"
    [ "$(wc -l < "$work/wayland-gone.err")" -eq 1 ] || fail "not one line: $(cat "$work/wayland-gone.err")"
    ;;
answer-feedback)
    play --script "$scripts/answer-feedback.script"
    ;;
keyboard-focus)
    printf '{"savedLevel": 3}\n' > "$data/savedLevelSharedObject.json"
    play --script "$scripts/keyboard-focus.script"
    ;;
exit-drops-what-follows)
    play --script "$scripts/exit-drops-what-follows.script"
    # Only the menu was seen: the key and the click behind the exit entered no level.
    got=$(sed -n 's/.*"name": *"\([^"]*\)".*/\1/p' "$data/analytics.jsonl" | tr '\n' ',')
    [ "$got" = "Main Menu," ] || fail "screen views after the exit tap: $got"
    ;;
progress-not-saved)
    # A folder where the save file should be: every save fails.
    mkdir "$data/savedLevelSharedObject.json"
    play --script "$scripts/progress-not-saved.script" 2> "$work/progress-not-saved.err"
    [ "$(grep -c "cannot save progress" "$work/progress-not-saved.err")" -le 1 ] ||
        fail "more than one line about saving: $(cat "$work/progress-not-saved.err")"
    ;;
progress-not-saved-twice)
    # Two runs of failures, each with its notice, and no wait in between: another program holds the save lock
    # through level 1's save (it lets go once the game has said so), level 2 is saved on the last free page
    # of a small disk, and level 3 finds the disk full. The level reached stays for the run.
    [ "$(id -u)" -eq 0 ] || { echo "mounting a small tmpfs needs root"; exit 77; }
    mount -t tmpfs -o size=64k,mode=0700 tmpfs "$data"
    trap 'umount -l "$data" 2> /dev/null || true' EXIT
    rm -f "$work/release" && mkfifo "$work/release"
    flock -x "$data/.save-lock" sh -c 'read -r line < "$1"' sh "$work/release" &
    holder=$!
    while flock -n "$data/.save-lock" true; do sleep 0.05; done
    dd if=/dev/zero of="$data/filler" bs=4096 2> /dev/null || true
    size=$(stat -c %s "$data/filler")
    truncate -s $(( ((size + 4095) / 4096 - 1) * 4096 )) "$data/filler"
    "$writer" > "$work/every-level.script"
    {
        sed -n '1,/^expect screen L2$/p' "$work/every-level.script"
        echo "expect notice Progress cannot be saved"
        sed -n '/^expect screen L2$/,/^expect screen L3$/p' "$work/every-level.script" | sed 1d
        printf 'wait 3500\nexpect notice\n'
        sed -n '/^expect screen L3$/,/^expect screen L4$/p' "$work/every-level.script" | sed 1d
        printf 'expect notice Progress cannot be saved\nkey Escape\nframes 2\nexpect screen Menu\n'
        printf 'expect text levelMenuText 4\nquit\n'
    } > "$work/twice.script"
    play --no-analytics --script "$work/twice.script" 2> "$work/twice.err" &
    game=$!
    for _ in $(seq 200); do grep -q "cannot save progress" "$work/twice.err" && break; sleep 0.1; done
    echo done > "$work/release"
    wait "$holder"
    wait "$game" || fail "the game failed: $(cat "$work/twice.err")"
    [ "$(grep -c "cannot save progress" "$work/twice.err")" -eq 2 ] || fail "not two lines: $(cat "$work/twice.err")"
    grep -q "save-lock has been held elsewhere" "$work/twice.err" || fail "the lock's line: $(cat "$work/twice.err")"
    grep -q "No space left on device" "$work/twice.err" || fail "the disk's line: $(cat "$work/twice.err")"
    grep -q '"savedLevel": *3' "$data/savedLevelSharedObject.json" || fail "level 2 was not saved"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
