#!/bin/sh
# Installs what the desktop game needs, builds it and starts it in its window (arguments go to the game).
# With PICTOLOCK_BUILD_ONLY=1 it stops once the game is built, ready for `cmake --install build/release`.
set -eu
cd "$(dirname "$0")/.."
build_only=${PICTOLOCK_BUILD_ONLY:-}
# The game cannot open a window without a display (it would say so and end with 1); say it before the
# packages and the build take their time. SDL's invisible drivers, asked for by name, are for scripted play.
if [ "$build_only" != 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    case "${SDL_VIDEODRIVER:-}" in
    dummy | offscreen) ;;
    *)
        echo "play: no display to open the game's window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
        exit 1
        ;;
    esac
fi
tools/install-deps.sh play
# As many jobs as cores, unless CMake's own variable says how many.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
# The game alone: the tests and benchmarks, and what they need installed, are the test command's.
cmake --preset release -DPICTOLOCK_BUILD_TESTS=OFF -DPICTOLOCK_BUILD_BENCHMARKS=OFF
cmake --build --preset release -j "$jobs" --target pictolock
[ "$build_only" = 1 ] && exit 0
exec build/release/desktop/pictolock "$@"
