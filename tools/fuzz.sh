#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a short fixed time from its committed seeds.
# Usage: tools/fuzz.sh [SECONDS_EACH]   (default 15)
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-15}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset fuzz
targets="play save_file settings script svg"
build_targets=""
for target in $targets; do build_targets="$build_targets pictolock_${target}_fuzzer"; done
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "$jobs" --target $build_targets
for target in $targets; do
    # New inputs go to a scratch folder of the build; the committed seeds are only read.
    found="build/fuzz/found/$target"
    mkdir -p "$found"
    seeds=""
    [ -d "fuzz/corpus/$target" ] && seeds="fuzz/corpus/$target"
    echo "== $target: $seconds s"
    # shellcheck disable=SC2086
    "build/fuzz/fuzz/pictolock_${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build/fuzz/found/$target-" "$found" $seeds 2>&1 |
        grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::new_units_added|INFO: Loaded|==[0-9]+==|SUMMARY|.*rule broken)' || true
    # grep ends the pipe's status; a crash leaves an artifact behind.
    if ls "build/fuzz/found/$target-"* >/dev/null 2>&1; then
        echo "FAIL: the $target fuzzer found a fault: $(ls "build/fuzz/found/$target-"*)" >&2
        exit 1
    fi
done
