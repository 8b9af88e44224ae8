#!/bin/sh
# Measures the desktop game and a GTK puzzle game from Debian (sgt-puzzles' net) in the same runs under Xvfb,
# interleaved, each at its own size and at 720 wide, and prints the medians as a table.
# Usage: tools/compare-with-peer.sh [RUNS]   (default 5; the figures land in build/release/compare/)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-5}
tools/install-deps.sh test sgt-puzzles libx11-dev libxext-dev libxtst-dev libxdamage-dev libxfixes-dev
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target pictolock pictolock-playthrough-script pictolock_draw_benchmarks >/dev/null
out=$PWD/build/release/compare
rm -rf "$out"
mkdir -p "$out"
cc -O2 -o "$out/window_probe" tools/perf/window_probe.c -lX11 -lXext -lXtst -lXdamage -lXfixes
game=build/release/desktop/pictolock
peer=/usr/games/sgt-net

# The player's own files, which no measured run may touch: the game's settings, window state, progress and
# reports, and the peer's settings.
user_config=${XDG_CONFIG_HOME:-$HOME/.config}
user_data=${XDG_DATA_HOME:-$HOME/.local/share}
users_files() {
    find "$user_config/pictolock" "$user_data/pictolock" "$user_config/sgt-puzzles" "$HOME/.sgt-puzzles" \
        -printf '%p %s %T@\n' 2>/dev/null | sort
}
before=$(users_files)

# Runs a command with a home, config, data, cache and state folder of its own, made for it and removed after;
# what it wrote there is listed in $listing when that is set.
isolated() {
    home=$(mktemp -d)
    mkdir "$home/config" "$home/data" "$home/cache" "$home/state"
    status=0
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_STATE_HOME=$home/state "$@" || status=$?
    [ -z "${listing:-}" ] || (cd "$home" && find . -type f | sort >"$listing")
    rm -rf "$home"
    return "$status"
}

# Each measured run: a fresh display large enough for the largest window. The game opens at the size it takes
# on a 1080 x 1920 display (nine tenths of its height) and at its design size 720 x 1280; the peer at its own
# size and with tiles of 137 pixels, which make it 720 wide.
probe() {  # probe NAME PROBE-FLAGS... -- PROGRAM ARGS...
    name=$1
    shift
    listing=$out/$name-$run.files
    isolated xvfb-run -a -s "-screen 0 2880x5120x24" "$out/window_probe" "$@" >"$out/$name-$run.txt" \
        2>>"$out/stderr.txt"
    listing=
}
for run in $(seq "$runs"); do
    probe game --enter Return --keys Up,Down -- "$game" --no-analytics --window 972x1728
    probe peer --keys Right,Left -- "$peer"
    probe game720 --enter Return --keys Up,Down -- "$game" --no-analytics --window 720x1280
    probe peer720 --keys Right,Left -- env NET_TILESIZE=137 "$peer"
    echo "run $run of $runs done" >&2
done

# Peak memory of a scripted visit to every screen and level (SDL's dummy display, 720 x 1280 design size); the
# script's shot of the end screen lands with the figures.
build/release/desktop/pictolock-playthrough-script >"$out/every-level.script"
isolated env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/bin/time -f "visit_peak_rss_mb %M" -o "$out/visit.txt" \
    "$game" --no-analytics --shots "$out" --script "$out/every-level.script" >/dev/null 2>&1
isolated build/release/pictolock_draw_benchmarks --benchmark_format=csv >"$out/bench.csv" 2>/dev/null

# Every run of the game kept its window state in its own folder, and the player's files are as they were
# (another program on the machine may have written them meanwhile: that is only reported).
for files in "$out"/game*-*.files; do
    grep -qx ./config/pictolock/window-state.toml "$files" ||
        { echo "compare-with-peer: the game of $files kept its window state elsewhere" >&2; exit 1; }
done
if [ "$before" != "$(users_files)" ]; then
    echo "compare-with-peer: the player's own files changed while the figures were measured:" >&2
    printf '%s\n' "$before" >"$out/users-files-before.txt"
    users_files >"$out/users-files-after.txt"
    diff "$out/users-files-before.txt" "$out/users-files-after.txt" >&2 || true
fi

median() {  # median of figure $2 over the files $1-*.txt, the runs that have it (a figure below 0 is none)
    cat "$out/$1"-*.txt | awk -v key="$2" '$1 == key && $2 >= 0 {print $2}' | sort -n |
        awk '{v[NR] = $1} END {if (!NR) print "—"; else if (NR % 2) print v[(NR + 1) / 2];
                               else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
total() { cat "$out/$1"-*.txt | awk -v key="$2" '$1 == key {sum += $2} END {print sum + 0}'; }
bench() { awk -F, -v name="\"$1\"" '$1 == name {printf "%.1f", $3}' "$out/bench.csv"; }
heaviest() {  # the heaviest first frame of a screen: $1 is 0 for drawn afresh, 1 for rastered ahead
    awk -F, -v arg="/$1\"" '$1 ~ /FirstFrame/ && index($1, arg) && $3 > max {max = $3; name = $1}
        END {gsub(/"|BM_FirstFrame|\/[01]/, "", name); printf "%.1f ms (%s)", max, name}' "$out/bench.csv"
}
configs="game game720 peer peer720"
# A row: its label, then a format with %s for the figure, and the figures' names (one %s each).
row() {
    label=$1
    format=$2
    shift 2
    line="| $label |"
    for config in $configs; do
        cell=$format
        for figure in "$@"; do
            value=$(median "$config" "$figure")
            cell=$(printf '%s' "$cell" | sed "s/%s/$value/")
        done
        case $cell in *—*) cell="—" ;; esac
        line="$line $cell |"
    done
    echo "$line"
}
size() { echo "$(median "$1" launch_width)×$(median "$1" launch_height)"; }
echo
echo "| measure | Pictolock $(size game) | Pictolock $(size game720) | peer (sgt-net) $(size peer) | peer $(size peer720) |"
echo "|---|---|---|---|---|"
row "peak RSS on a level" "%s MB" level_peak_rss_mb
row "threads: the most during launch / on a still level" "%s / %s" launch_threads_max threads
row "launch → window mapped" "%s ms" first_map_ms
row "launch → first pixels" "%s ms" first_pixels_ms
row "window maps / destroys before the first pixels" "%s / %s" maps destroys
row "CPU from launch until still (the intro included)" "%s ms" launch_cpu_ms
row "wake-ups a second, still menu / still level" "%s / %s" menu_wakeups_per_s level_wakeups_per_s
for target in 720x1280 1440x2560 2880x5120; do
    row "first resize to $(echo $target | sed 's/x/×/'): first paint / whole window / sharp frame" "%s / %s / %s ms" \
        "resize_${target}_paint_ms" "resize_${target}_whole_ms" "resize_${target}_sharp_ms"
done
row "key → drawn frame (720×1280)" "%s ms" key_frame_ms
row "peak RSS after the resizes" "%s MB" peak_rss_mb
echo
echo "| the game alone | Pictolock |"
echo "|---|---|"
echo "| heaviest first frame of a screen, software, 720×1280, art rastered ahead | $(heaviest 1) |"
echo "| the same drawn afresh (what rastering ahead takes off the loop) | $(heaviest 0) |"
echo "| frame from the caches / first frame after a resize to 1440×2560 (stretched) | $(bench BM_DrawCachedLevelScreen) / $(bench BM_DrawLevelScreenAfterResize) ms |"
echo "| first cue after a silence (device opened, dummy driver) | $(bench BM_FirstCueAfterSilence/iterations:20/manual_time) ms |"
echo "| peak RSS of a scripted visit to every screen | $(( $(awk '{print $2}' "$out/visit.txt") / 1024 )) MB |"
echo
dropped=0
for config in $configs; do
    dropped=$((dropped + $(total "$config" menu_wakeup_windows_dropped) + $(total "$config" level_wakeup_windows_dropped)))
done
echo "Medians of $runs interleaved runs, each with folders of its own; every figure of every run is in build/release/compare/."
echo "Wake-ups are counted over 3 s in which no thread ended ($dropped windows in which one did were tried again);"
echo "a resize to a size the window already has (the game opened at 720×1280) is not measured."
