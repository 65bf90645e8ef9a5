#!/usr/bin/env bash
# End-to-end check of the installed program: installs the build into a scratch prefix, then drives a whole
# exchange on a virtual display with a window manager, reading the windows through the accessibility bus.
#
#     tests/e2e/run.sh [build folder]        (default: build)
#
# TINSELPICK_E2E_SCRIPT names another check of this folder to run (hidden.py: an exchange with hidden recipients,
# heard through a screen reader's ears).
# With TINSELPICK_E2E_EXECUTABLE set, it drives that program instead (for example /usr/bin/tinselpick from the
# Debian package) and installs nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -n "${TINSELPICK_E2E_EXECUTABLE:-}" ]; then
    executable=$TINSELPICK_E2E_EXECUTABLE
else
    cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
    executable=$scratch/prefix/bin/tinselpick
fi

# A home of its own: the run never sees or changes the real user's settings and files.
mkdir -p "$scratch/home" "$scratch/runtime" "$scratch/files"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DOCUMENTS_DIR="$scratch/files"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=0
unset QT_QPA_PLATFORMTHEME

exec dbus-run-session -- xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    # The window manager must really be running: without it keys go astray and the check fails for no fault of
    # the program. Now and then openbox gives up at once ("Failed to open the display"); start it again until it
    # has claimed the display, and stop here, clearly, if it never does.
    wm_running() {
        kill -0 "$wm" 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
    }
    for attempt in 1 2 3 4 5; do
        openbox > "$3/openbox.log" 2>&1 &
        wm=$!
        for _ in $(seq 100); do
            wm_running && break
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.1
        done
        wm_running && break
        echo "openbox did not claim the display (attempt $attempt):" >&2
        cat "$3/openbox.log" >&2
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
    done
    if ! wm_running; then
        echo "FAIL the window manager never started; the end-to-end check cannot run" >&2
        exit 1
    fi
    /usr/bin/python3 "tests/e2e/${TINSELPICK_E2E_SCRIPT:-exchange.py}" "$1" "$2"' e2e "$executable" "$scratch/files" "$scratch"
