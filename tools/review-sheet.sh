#!/bin/sh
# Renders every level and every screen at phone size into one contact sheet: build/review/contact-sheet.png.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh test librsvg2-bin imagemagick fonts-dejavu-core
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target pictolock-review-screens
out=build/review
rm -rf "$out/svg" "$out/png"
mkdir -p "$out/png"
build/release/pictolock-review-screens assets "$out/svg" || echo "review-sheet: some screens have problems (above)" >&2
# Phone size: 360 x 640, half the design space.
for svg in "$out"/svg/*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert -w 360 -h 640 "$svg" -o "$out/png/$name.png" &
    [ "$(jobs -p | wc -l)" -ge "$jobs" ] && wait
done
wait
montage -label '%t' -pointsize 20 "$out"/png/*.png -tile 8x -geometry 360x640+8+8 \
    -font DejaVu-Sans -background '#DDDDDD' "$out/contact-sheet.png"
echo "$out/contact-sheet.png"
