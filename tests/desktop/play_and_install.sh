#!/bin/sh
# The README's set-up in a fresh clone: the play command without a display stops before it builds; its build,
# then the README's install line, give a whole installed game that plays from the installed files alone.
# Usage: play_and_install.sh SOURCE_DIR WORK_DIR SCRIPT_DIR
set -eu
source=$1 work=$2 scripts=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/clone"
# A clone holds the tracked files and nothing built: copy those, as they stand in the working tree.
git -C "$source" ls-files -z | (cd "$source" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
    tar -x -C "$work/clone"
cd "$work/clone"

# Without a display, whether unset or empty: one line that says so, exit 1, and nothing configured first.
for display in unset empty; do
    status=0
    if [ "$display" = unset ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER sh tools/play.sh > "$work/no-display.txt" 2>&1 || status=$?
    else
        env -u SDL_VIDEODRIVER DISPLAY= WAYLAND_DISPLAY= sh tools/play.sh > "$work/no-display.txt" 2>&1 || status=$?
    fi
    [ "$status" -eq 1 ] || fail "with the display $display the play command ended with $status: $(cat "$work/no-display.txt")"
    [ "$(wc -l < "$work/no-display.txt")" -eq 1 ] || fail "not one line: $(cat "$work/no-display.txt")"
    grep -q "no display" "$work/no-display.txt" || fail "the line does not say why: $(cat "$work/no-display.txt")"
    [ ! -e build ] || fail "with the display $display the play command configured before saying there is none"
done

# The play command's build, stopped before the game starts, then the README's install line.
PICTOLOCK_BUILD_ONLY=1 sh tools/play.sh > "$work/play.txt" 2>&1 || fail "the play build failed: $(tail -20 "$work/play.txt")"
sh tests/desktop/install_check.sh build/release "$work"

# The installed game finds its assets beside itself: with the clone gone, it plays a first launch.
cd "$work"
mv clone clone-gone
mkdir -p data
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy prefix/bin/pictolock --data-dir data --settings "$scripts/test-settings.toml" \
    --script "$scripts/first-launch.script" > "$work/installed-play.txt" 2>&1 ||
    fail "the installed game did not play: $(cat "$work/installed-play.txt")"
grep -q '"savedLevel": *2' data/savedLevelSharedObject.json || fail "the installed game did not save level 2"
rm -rf clone-gone
