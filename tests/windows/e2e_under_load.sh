#!/usr/bin/env bash
# Runs the Windows end-to-end check several times in a row while every core is kept busy (stress-ng): a check that
# waits for each window passes however slow the machine is, one that types after a fixed pause does not. Stops at
# the first failing run and shows its log.
#
#     tests/windows/e2e_under_load.sh <build-win folder> [runs, default 10]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath "${1:-build-win}")
runs=${2:-10}
stress-ng --cpu "$(nproc)" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
for run in $(seq "$runs"); do
    begin=$SECONDS
    if tests/windows/e2e.sh "$out" >"$out/e2e-under-load.log" 2>&1; then
        echo "== e2e under load: run $run of $runs passed ($((SECONDS - begin)) s, load $(cut -d' ' -f1-3 /proc/loadavg))"
    else
        tail -n 60 "$out/e2e-under-load.log"
        echo "== e2e under load: run $run of $runs FAILED ($((SECONDS - begin)) s)" >&2
        exit 1
    fi
done
echo "== e2e under load: all $runs runs passed"
