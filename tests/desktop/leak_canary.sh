#!/bin/sh
# Runs the leak canary and passes only when the leak checker reported its surface.
# Usage: leak_canary.sh CANARY_BINARY
set -u
output=$("$1" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
    echo "FAIL: the canary's leak went unreported" >&2
    exit 1
fi
echo "$output" | grep -q "LeakSanitizer: detected memory leaks" || { echo "FAIL: no leak report: $output" >&2; exit 1; }
echo "$output" | grep -q "libSDL2" && echo "$output" | grep -q "in leakASurface" ||
    { echo "FAIL: the report does not show the surface made through SDL: $output" >&2; exit 1; }
echo "the canary's surface was reported"
