#!/bin/sh
# Installs what is needed, builds Pictolock with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test,
# then builds the fuzzers with clang and runs each for a short fixed time.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
sh tools/fuzz.sh 15
