#!/bin/sh
# Builds the phone edition's site and serves it on this machine only, for trying it in a browser.
#   sh tools/web-serve.sh [PORT]     (default 8080; then open http://127.0.0.1:PORT/ — add ?ads=none for no ads)
set -eu
cd "$(dirname "$0")/.."
port=${1:-8080}
if [ ! -f build/wasm/CMakeCache.txt ]; then
  cmake --preset wasm
fi
cmake --build --preset wasm -j2 --target pictolock_site
echo "Pictolock's phone site: http://127.0.0.1:$port/ (Ctrl+C ends it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/wasm/site
