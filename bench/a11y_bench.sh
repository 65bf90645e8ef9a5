#!/usr/bin/env bash
# The benchmarks as a screen-reader user meets them: on a real X display with a window manager, while an
# accessibility client listens for every object event on the AT-SPI bus. Without a listener Qt sends nothing, so the
# offscreen figures say nothing about this cost.
#
#     bench/a11y_bench.sh [build folder] [benchmark filter]
#
# Default filter: Auto Pick All and OK in Add Names at 32,767 names. Run it under the shared CPU lock.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
filter=${2:-'BM_AutoPickAll/32767|BM_AddNamesOk/32767'}
bench=$(realpath "$build/bench/tinselpick_bench")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=0
unset QT_QPA_PLATFORMTHEME

exec dbus-run-session -- xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    set -euo pipefail
    openbox > /dev/null 2>&1 &
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    /usr/bin/python3 -u bench/a11y_listener.py > "$3/listener.log" 2>&1 &
    listener=$!
    for _ in $(seq 100); do grep -q listening "$3/listener.log" && break; sleep 0.1; done
    grep -q listening "$3/listener.log" || { echo "the listener did not start:" >&2; cat "$3/listener.log" >&2; exit 1; }
    "$1" --benchmark_filter="$2" --benchmark_repetitions=1
    kill -TERM "$listener"
    wait "$listener" || true
    grep -v listening "$3/listener.log"' a11y "$bench" "$filter" "$scratch"
