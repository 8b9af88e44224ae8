#!/bin/sh
# Installs what is needed, builds Pictolock and starts it in its window (arguments go to the game).
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh xdg-utils
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs" --target pictolock
exec build/release/desktop/pictolock "$@"
