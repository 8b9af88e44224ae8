#!/bin/sh
# Installs what is needed, builds Pictolock with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
