#!/bin/sh
# Installs the built game into a fresh prefix, stripped, and checks what a desktop finds there: the binary,
# the assets, the desktop entry, the icons at every hicolor size and a metainfo file AppStream accepts.
# Usage: install_check.sh BUILD_DIR WORK_DIR
set -eu
build=$1 prefix=$2/prefix
rm -rf "$prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake --install "$build" --prefix "$prefix" --strip > /dev/null
share="$prefix/share"
[ -x "$prefix/bin/pictolock" ] || fail "no binary"
[ -f "$share/pictolock/assets/layout.txt" ] || fail "no assets"
[ -f "$share/applications/pictolock.desktop" ] || fail "no desktop entry"
[ -f "$share/man/man6/pictolock.6" ] || fail "no manual page"
# The manual reads as a manual, and names every flag the game takes.
if command -v man > /dev/null; then
    MANWIDTH=100 man -l "$share/man/man6/pictolock.6" > "$2/manual.txt" 2> "$2/manual.err" || fail "man cannot read the page"
    [ ! -s "$2/manual.err" ] || fail "man complains: $(cat "$2/manual.err")"
    for flag in $("$prefix/bin/pictolock" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
        grep -q -- "$flag" "$2/manual.txt" || fail "the manual does not mention $flag"
    done
fi
[ -f "$share/icons/hicolor/scalable/apps/pictolock.svg" ] || fail "no scalable icon"
# The width and height in a PNG's header, as decimal numbers.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$share/icons/hicolor/${size}x${size}/apps/pictolock.png"
    [ -f "$icon" ] || fail "no ${size} px icon"
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size} px icon is $(png_size "$icon")"
done
metainfo="$share/metainfo/org.pictolock.Pictolock.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" > "$2/validate.txt" 2>&1 || fail "AppStream refuses the metainfo: $(cat "$2/validate.txt")"
grep -q '<launchable type="desktop-id">pictolock.desktop</launchable>' "$metainfo" || fail "the metainfo names no desktop entry"
# Software centres warn of the advertisement shown before a hint.
grep -q '<content_attribute id="money-advertising">' "$metainfo" || fail "the rating does not declare the advertisement"
