#!/bin/sh
# Installs what is needed, builds Pictolock with AddressSanitizer and UndefinedBehaviorSanitizer and as
# WebAssembly, and runs every test: the core's suite natively and under node, the desktop's, and the phone
# edition's browser tests in Chromium, Firefox and WebKit; then builds the fuzzers with clang and runs each
# for a short fixed time.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The phone edition: the core and its tests as WebAssembly, the site, and the site played in a phone browser.
cmake --preset wasm
cmake --build --preset wasm -j "$jobs"
ctest --preset wasm -j "$jobs"
cmake --build --preset wasm --target pictolock_site
(cd tests/web && npm ci --no-audit --no-fund && npm test)

sh tools/fuzz.sh 15
