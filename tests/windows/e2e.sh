#!/usr/bin/env bash
# End-to-end check of the Windows program under Wine: installs it with its setup program (silently), then drives an
# exchange on a virtual display with real key presses (xdotool), compares the saved results file byte for byte,
# starts it again and reads its settings back from the registry with `reg query`. Screenshots of the main window with
# the tutorial, at 100% and at 200%, go to <build-win>/screenshots.
#
#     tests/windows/e2e.sh <build-win folder>        (scripts/windows.sh e2e runs it)
set -euo pipefail
cd "$(dirname "$0")/../.."
# The check runs on a virtual display of its own, big enough for the program at 200%.
if [ "${1:-}" != --on-display ]; then
    exec xvfb-run -a -s "-screen 0 2600x1800x24" "$0" --on-display "$(realpath "${1:-build-win}")"
fi
out=$2
wine=/usr/lib/wine/wine64
export WINEPREFIX=$out/wineprefix-e2e WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 LC_ALL=C.UTF-8
shots=$out/screenshots
rm -rf "$WINEPREFIX" "$shots"
mkdir -p "$shots"

failures=0
check() { # check <what> <command...>
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Waits for a window whose title is exactly $1 and prints its id.
wait_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "no window \"$1\"" >&2
    return 1
}
# Waits for a window whose title is exactly $1 and that is none of the windows $2... (a second window of the same
# title: the question a file dialog asks, a message box captioned with the program's name) and prints its id.
wait_window_besides() {
    local title=$1 id
    shift
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            case " $* " in *" $id "*) ;; *) echo "$id" && return 0 ;; esac
        done
        sleep 0.1
    done
    echo "no second window \"$title\"" >&2
    return 1
}
# Waits until the window $2 is gone, pressing the key $1 again every few seconds while it stays: for a dialog whose
# button is busy for a moment (the pick dialog's, while the note flies out of the hat) and takes the key only then.
press_until_gone() {
    local key=$1 window=$2
    for _ in $(seq 10); do
        xdotool key --clearmodifiers "$key"
        for _ in $(seq 30); do
            xdotool getwindowname "$window" >/dev/null 2>&1 || return 0
            xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$window" || return 0
            sleep 0.1
        done
    done
    echo "window $window stayed" >&2
    return 1
}
wait_gone() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "window \"$1\" stayed" >&2
    return 1
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
type_text() { xdotool type --delay 40 "$1"; }
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; sleep 0.3; }
shot() { import -window root "$shots/$1.png"; }

program='C:\Program Files\Quillmere\Tinselpick\tinselpick.exe'
drive_c=$WINEPREFIX/drive_c
results_windows='C:\users\Public\results.txt'
results_unix=$drive_c/users/Public/results.txt

run() {
    # A Wine desktop of its own would draw the windows itself; here openbox manages them, as a window manager does.
    openbox >/dev/null 2>&1 &
    local wm=$!
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

    echo "== making a Wine prefix and installing"
    "$wine" wineboot --init >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
    "$wine" "$out/Tinselpick-1.0-setup.exe" /S
    /usr/lib/wine/wineserver -w
    local installed="$drive_c/Program Files/Quillmere/Tinselpick"
    check "the setup program installs the program and its companions" \
        test -f "$installed/tinselpick.exe" -a -f "$installed/samplenames.txt" -a -f "$installed/qp.hlp"
    check "a Start-menu entry" test -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tinselpick.lnk"
    check "an entry in Apps & features" \
        "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tinselpick' /v UninstallString
    check "with a size" \
        "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tinselpick' /v EstimatedSize
    # The version information is UTF-16 text in the files' resources.
    utf16_in() { python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' "$@"; }
    check "the program names its maker in its version information" utf16_in "$installed/tinselpick.exe" Quillmere
    check "the uninstaller is described as one" utf16_in "$installed/uninstall.exe" "Tinselpick uninstaller"

    echo "== first run: start-up screen, names, a pick, Auto Pick All, save"
    "$wine" "$program" &
    local welcome main
    welcome=$(wait_window "Welcome to...")
    focus "$welcome"
    shot start-up-screen
    key Tab space Return # "Show this screen at startup." off, then OK
    wait_gone "Welcome to..."
    main=$(wait_window Tinselpick)
    focus "$main"
    key alt+f a
    local dialog
    dialog=$(wait_window "Add Names")
    focus "$dialog"
    # Plain letters only: xdotool types a letter beyond ASCII by remapping a key for a moment, and Wine now and then
    # misses that ("Zoë" arrived as "Zo" in two runs of seven). tst_windows checks the code page bytes instead.
    for name in Ann Bob Zoe Dmitri; do
        type_text "$name"
        key Return
    done
    key Tab Return # to the list, then OK, the default button
    wait_gone "Add Names"
    focus "$main"
    shot names-added
    key Down Return # the giver pool has the focus: its first name, then Pick, the default button
    dialog=$(wait_window "Pick a Name!")
    focus "$dialog"
    key Return # Pick
    sleep 3
    shot pick
    press_until_gone Return "$dialog" # Done, once the note has landed
    wait_gone "Pick a Name!"
    focus "$main"
    key alt+f u # File > Auto pick all names
    # The question is answered only once it is there: a Return before it opens would go to the main window.
    confirm=$(wait_window "Please Confirm")
    focus "$confirm"
    key Return # yes
    wait_gone "Please Confirm"
    focus "$main"
    shot auto-pick-all
    key alt+f s
    dialog=$(wait_window "Select file name...")
    focus "$dialog"
    shot save-dialog
    type_text "$results_windows"
    key Return
    local question
    question=$(wait_window_besides "Select file name..." "$dialog") # "Create the file?"
    focus "$question"
    key Return # Yes, create the file
    wait_gone "Select file name..."
    local saved
    saved=$(wait_window_besides Tinselpick "$main") # "File saved successfully."
    focus "$saved"
    shot saved
    press_until_gone Return "$saved" # OK
    focus "$main"
    check "the results file is saved" test -f "$results_unix"
    if [ -f "$results_unix" ]; then
        check "the results file is plain text with CR LF, each name giving and receiving once" \
            python3 tests/windows/check_results.py "$results_unix" Ann Bob Zoe Dmitri
    fi
    key alt+f e
    wait_gone Tinselpick
    /usr/lib/wine/wineserver -w

    echo "== the settings, in the registry"
    local options='HKCU\Software\Quillmere\Tinselpick\Options'
    "$wine" reg query "$options" | tr -d '\r' | tee "$out/settings.txt"
    check "\"Show splash\" is the string 0" grep -qE '^\s+Show splash\s+REG_SZ\s+0$' "$out/settings.txt"
    check "\"Last Used Folder\" is the string of the results file's path" \
        grep -qiE '^\s+Last Used Folder\s+REG_SZ\s+C:\\users\\Public\\results\.txt$' "$out/settings.txt"

    echo "== second run: no start-up screen; the tutorial at 100% and at 200%"
    for scale in 100 200; do
        "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * scale / 100)) /f >/dev/null
        /usr/lib/wine/wineserver -w
        "$wine" "$program" &
        main=$(wait_window Tinselpick)
        check "no start-up screen once it is switched off ($scale%)" \
            bash -c '! xdotool search --onlyvisible --name "^Welcome to...$" >/dev/null 2>&1'
        focus "$main"
        key alt+h i # Help > Interactive tutorial
        sleep 2
        shot "tutorial-$scale"
        key Escape
        focus "$main"
        key alt+f e
        wait_gone Tinselpick
        /usr/lib/wine/wineserver -w
    done

    echo "== uninstalling"
    "$wine" "C:\\Program Files\\Quillmere\\Tinselpick\\uninstall.exe" /S
    /usr/lib/wine/wineserver -w
    check "the uninstaller takes the program, its companions and its folder away" \
        test ! -e "$drive_c/Program Files/Quillmere/Tinselpick"
    check "and the Start-menu entry" test ! -e "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tinselpick.lnk"
    check "and the entry in Apps & features" \
        bash -c "! '$wine' reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tinselpick' >/dev/null 2>&1"
    check "but not the user's settings" "$wine" reg query 'HKCU\Software\Quillmere\Tinselpick\Options' /v "Show splash"
    kill "$wm" 2>/dev/null || true
}

run
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "end-to-end check under Wine passed"
