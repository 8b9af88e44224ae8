#!/bin/sh
# Installs the Debian packages that building and testing Pictolock need, when they are not there yet;
# packages named on the command line are installed too.
set -eu

packages="cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libx11-dev libcairo2-dev libfreetype-dev
    fonts-dejavu-core unicode-data libtomlplusplus-dev nlohmann-json3-dev clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils x11-apps xfonts-base appstream
    emscripten nodejs chromium python3 python3-fonttools python3-brotli librsvg2-bin lame fonts-liberation $*"
# Node from elsewhere (NodeSource) brings its own npm, which Debian's npm package would conflict with.
command -v npm >/dev/null 2>&1 || packages="$packages npm"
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
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
