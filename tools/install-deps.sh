#!/bin/sh
# Installs the Debian packages Pictolock needs, when they are not there yet: `play` for building and running the
# desktop game, `test` for that and all the tests, benchmarks, fuzzers and the phone edition need besides;
# packages named after it are installed too.
# Usage: tools/install-deps.sh play|test [PACKAGE...]
set -eu

# The desktop game: its compiler and build, SDL2 with SDL_ttf, cairo and FreeType for the art, toml++ and
# nlohmann's JSON for the settings and the save, libcurl's headers for the usage reports (they bring libcurl4,
# which the game loads when it first sends one), the DejaVu fonts it draws its text in, and xdg-open for links.
play="cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev libcairo2-dev libfreetype-dev
    libtomlplusplus-dev nlohmann-json3-dev libcurl4-openssl-dev fonts-dejavu-core xdg-utils"
# The tests and benchmarks, the fuzzers (clang), real windows under Xvfb with a window manager, the
# metainfo's validator, a clone of the sources, and the phone edition: emscripten, node, and Chromium, Firefox
# and WebKit (WebKitGTK's WebDriver with its MiniBrowser) for its browser tests, with PulseAudio as a speaker
# for Firefox, the fonts and cues it ships.
test="libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
    xvfb xauth openbox xdotool x11-utils x11-apps x11-xserver-utils xfonts-base appstream git man-db
    emscripten nodejs chromium firefox-esr webkit2gtk-driver pulseaudio
    python3 python3-fonttools python3-brotli librsvg2-bin lame fonts-liberation unicode-data"

case "${1:-}" in
play) packages=$play ;;
test)
    packages="$play $test"
    # Node from elsewhere (NodeSource) brings its own npm, which Debian's npm package would conflict with.
    command -v npm >/dev/null 2>&1 || packages="$packages npm"
    ;;
*)
    echo "usage: tools/install-deps.sh play|test [PACKAGE...]" >&2
    exit 2
    ;;
esac
shift
packages="$packages $*"

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "These packages are missing and installing them needs root:$missing" >&2
    exit 1
fi
# A fresh machine knows of no package until its lists are fetched.
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
