#!/usr/bin/env bash
# Runs every fuzz target for a while, each from its seed corpus in tests/fuzz/corpus/<target>.
#
#     tests/fuzz/run.sh [build folder] [seconds per target]      (defaults: build-fuzz, 30)
#
# New inputs go to a scratch corpus, not into the repository; a crash fails the run and leaves its input as
# <build folder>/fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-fuzz}
seconds=${2:-30}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for fuzzer in "$build"/fuzz/fuzz_*; do
    target=$(basename "$fuzzer")
    seeds=tests/fuzz/corpus/${target#fuzz_}
    mkdir -p "$scratch/$target"
    echo "== $target: $seconds s"
    status=0
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/" \
        "$scratch/$target" "$seeds" > "$scratch/$target.log" 2>&1 || status=$?
    grep -E 'stat::number_of_executed_units|stat::peak_rss' "$scratch/$target.log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$scratch/$target.log"
        exit "$status"
    fi
done
