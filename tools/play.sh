#!/bin/sh
# Installs what is needed, builds Pictolock and starts it.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs" --target pictolock-demo
exec build/release/pictolock-demo "$@"
