#!/bin/sh
# Measures the desktop game and a GTK puzzle game from Debian (sgt-puzzles' net) in the same runs under Xvfb,
# interleaved, and prints the medians as a table.
# Usage: tools/compare-with-peer.sh [RUNS]   (default 5; the figures land in build/release/compare/)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-5}
tools/install-deps.sh test sgt-puzzles libx11-dev libxext-dev libxtst-dev libxdamage-dev
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target pictolock pictolock-playthrough-script pictolock_draw_benchmarks >/dev/null
out=build/release/compare
rm -rf "$out"
mkdir -p "$out"
cc -O2 -o "$out/window_probe" tools/perf/window_probe.c -lX11 -lXext -lXtst -lXdamage
game=build/release/desktop/pictolock
peer=/usr/games/sgt-net

# One display large enough for the largest window; the game opens at the size it takes on a 1080 x 1920
# display (nine tenths of its height).
probe() {
    xvfb-run -a -s "-screen 0 2880x5120x24" "$out/window_probe" "$@" 2>>"$out/stderr.txt"
}
for run in $(seq "$runs"); do
    data=$(mktemp -d)
    probe --enter Return --keys Up,Down -- "$game" --data-dir "$data" --no-analytics --window 972x1728 \
        >"$out/game-$run.txt"
    rm -rf "$data"
    probe --keys Right,Left -- "$peer" >"$out/peer-$run.txt"
    echo "run $run of $runs done" >&2
done

# Peak memory of a scripted visit to every screen and level (SDL's dummy display, 720 x 1280 design size); the
# script's shot of the end screen lands with the figures.
data=$(mktemp -d)
build/release/desktop/pictolock-playthrough-script >"$out/every-level.script"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/bin/time -f "visit_peak_rss_mb %M" -o "$out/visit.txt" \
    "$game" --data-dir "$data" --no-analytics --shots "$out" --script "$out/every-level.script" >/dev/null 2>&1
rm -rf "$data"
build/release/pictolock_draw_benchmarks --benchmark_format=csv >"$out/bench.csv" 2>/dev/null

median() {  # median of figure $2 over the files $1-*.txt
    cat "$out/$1"-*.txt | awk -v key="$2" '$1 == key {print $2}' | sort -n |
        awk '{v[NR] = $1} END {if (!NR) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                               else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
bench() { awk -F, -v name="\"$1\"" '$1 == name {printf "%.1f", $3}' "$out/bench.csv"; }
heaviest() {  # the heaviest first frame of a screen: $1 is 0 for drawn afresh, 1 for rastered ahead
    awk -F, -v arg="/$1\"" '$1 ~ /FirstFrame/ && index($1, arg) && $3 > max {max = $3; name = $1}
        END {gsub(/"|BM_FirstFrame|\/[01]/, "", name); printf "%.1f ms (%s)", max, name}' "$out/bench.csv"
}
row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }
g() { median game "$1"; }
p() { median peer "$1"; }
echo
echo "| measure | Pictolock | peer (sgt-net) |"
echo "|---|---|---|"
row "peak RSS on a level (window 972×1728; peer at its own size)" "$(g level_peak_rss_mb) MB" "$(p level_peak_rss_mb) MB"
row "threads" "$(g threads)" "$(p threads)"
row "launch → window mapped" "$(g first_map_ms) ms" "$(p first_map_ms) ms"
row "launch → first pixels" "$(g first_pixels_ms) ms" "$(p first_pixels_ms) ms"
row "window maps / destroys before the first pixels" "$(g maps) / $(g destroys)" "$(p maps) / $(p destroys)"
row "CPU from launch until still (the intro included)" "$(g launch_cpu_ms) ms" "$(p launch_cpu_ms) ms"
row "wake-ups a second, still menu / still level" "$(g menu_wakeups_per_s) / $(g level_wakeups_per_s)" \
    "$(p menu_wakeups_per_s) / $(p level_wakeups_per_s)"
row "key → drawn frame (720×1280)" "$(g key_frame_ms) ms" "$(p key_frame_ms) ms"
for size in 720x1280 1440x2560 2880x5120; do
    row "resize to $size → drawn" "$(g resize_${size}_ms) ms" "$(p resize_${size}_ms) ms"
done
row "peak RSS after the resizes" "$(g peak_rss_mb) MB" "$(p peak_rss_mb) MB"
row "heaviest first frame of a screen, software, 720×1280, art rastered ahead" "$(heaviest 1)" "—"
row "the same drawn afresh (what rastering ahead takes off the loop)" "$(heaviest 0)" "—"
row "frame from the caches / first frame after a resize" "$(bench BM_DrawCachedLevelScreen) / $(bench BM_DrawLevelScreenAfterResize) ms" "—"
row "first cue after a silence (device opened, dummy driver)" "$(bench BM_FirstCueAfterSilence/iterations:20/manual_time) ms" "—"
row "peak RSS of a scripted visit to every screen" "$(( $(awk '{print $2}' "$out/visit.txt") / 1024 )) MB" "—"
echo
echo "Medians of $runs interleaved runs; every figure of every run is in $out/."
