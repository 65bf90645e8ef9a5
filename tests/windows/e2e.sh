#!/usr/bin/env bash
# End-to-end check of the Windows program under Wine: installs it with its setup program (silently), then drives an
# exchange on a virtual display with real key presses (xdotool), Zoë and 王小明 among the names, checks the bytes of
# the saved results files (code page 1252, and UTF-8 with its byte-order mark for a name 1252 cannot hold), starts it
# again and reads its settings back from the registry with `reg query`. The prefix gets the fonts a Windows desktop
# has (scripts/wine-fonts.sh). Screenshots of the names and of the main window with the tutorial, at 100% and at
# 200%, go to <build-win>/screenshots.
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
# The Wine server of an earlier run stays a few seconds after its last program and then saves the registry into the
# prefix: it is ended before the prefix is made anew, or it writes into the folder being removed.
/usr/lib/wine/wineserver -k 2>/dev/null || true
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
# Gives the virtual keyboard a key of its own for each letter beyond ASCII in $1, as a keyboard layout with those
# letters has. Done before Wine starts, which reads the keyboard map once: without it xdotool remaps a spare key for
# a moment for each such letter, and Wine keeps giving the first letter it saw on that key ("Zoë" arrived as "Zo王").
keyboard_with() {
    local keymap
    keymap=$(mktemp --suffix=.xkb)
    xkbcomp -xkb "$DISPLAY" "$keymap" 2>/dev/null
    python3 - "$1" "$keymap" <<'EOF'
import re, sys
letters = sorted({c for c in sys.argv[1] if ord(c) > 127})
path = sys.argv[2]
text = open(path).read()
symbols = text.index("xkb_symbols")
end = text.index("\n};", symbols)
used = set(re.findall(r"key\s+<(\w+)>", text[symbols:end]))
free = [name for name, code in re.findall(r"<(\w+)>\s*=\s*(\d+);", text[:symbols]) if name not in used]
if len(letters) > len(free):
    sys.exit("not enough free keys for " + "".join(letters))
keys = "".join(f"\n    key <{name}> {{ [ U{ord(letter):04X} ] }};" for letter, name in zip(letters, free))
open(path, "w").write(text[:end] + keys + text[end:])
EOF
    xkbcomp -w0 "$keymap" "$DISPLAY" 2>/dev/null
    rm -f "$keymap"
}
# What the focused text field holds, copied out of it through the clipboard (empty when nothing arrives).
field_text() {
    local before=tinselpick-e2e-$RANDOM$RANDOM text
    printf '%s' "$before" | xclip -selection clipboard -i
    key ctrl+a ctrl+c
    for _ in $(seq 50); do
        text=$(xclip -selection clipboard -o 2>/dev/null) || text=$before
        [ "$text" != "$before" ] && { printf '%s' "$text"; return 0; }
        sleep 0.1
    done
    return 1
}
# Types $1 into the focused text field and makes sure that the field holds exactly that: a field that holds something
# else (a key press lost on a loaded machine) is emptied and typed again; after three misses the text is pasted, as a
# user may paste a name, and the check says so.
enter_text() {
    local text=$1 held="" attempt
    for attempt in 1 2 3 4; do
        key ctrl+a BackSpace
        if [ "$attempt" -le 3 ]; then
            type_text "$text"
        else
            printf '%s' "$text" | xclip -selection clipboard -i
            key ctrl+v
        fi
        held=$(field_text) || held=""
        if [ "$held" = "$text" ]; then
            [ "$attempt" -gt 1 ] && echo "note: \"$text\" arrived at attempt $attempt" >&2
            key End
            return 0
        fi
        echo "note: typed \"$text\", the field held \"$held\"" >&2
    done
    echo "could not enter \"$text\"" >&2
    return 1
}
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; sleep 0.3; }
shot() { import -window root "$shots/$1.png"; }

program='C:\Program Files\Quillmere\Tinselpick\tinselpick.exe'
drive_c=$WINEPREFIX/drive_c

# File > Add names, each name typed and checked, then OK.
add_names() { # add_names <main window> <screenshot name> <name>...
    local main=$1 shot_name=$2 dialog name
    shift 2
    key alt+f a
    dialog=$(wait_window "Add Names")
    focus "$dialog"
    for name in "$@"; do
        check "\"$name\" typed into Add Names" enter_text "$name"
        key Return
    done
    shot "$shot_name"
    key Tab # to the list, then OK, the default button
    press_until_gone Return "$dialog"
    focus "$main"
}
# File > Auto pick all names, answering its question once it is there: a Return before it opens would go to the main
# window.
auto_pick_all() { # auto_pick_all <main window>
    key alt+f u
    press_until_gone Return "$(wait_window "Please Confirm")" # OK
    focus "$1"
}
# File > Save results to file..., to a new file.
save_results() { # save_results <main window> <path on Windows>
    local main=$1 dialog question saved
    key alt+f s
    dialog=$(wait_window "Select file name...")
    focus "$dialog"
    shot save-dialog
    type_text "$2"
    key Return
    question=$(wait_window_besides "Select file name..." "$dialog") # "Create the file?"
    focus "$question"
    press_until_gone Return "$question" # Yes, create the file
    wait_gone "Select file name..."
    saved=$(wait_window_besides Tinselpick "$main") # "File saved successfully."
    focus "$saved"
    shot saved
    press_until_gone Return "$saved" # OK
    focus "$main"
}

run() {
    # A Wine desktop of its own would draw the windows itself; here openbox manages them, as a window manager does.
    openbox >/dev/null 2>&1 &
    local wm=$!
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    keyboard_with "Zoë 王小明"

    echo "== making a Wine prefix and installing"
    "$wine" wineboot --init >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
    WINE_LOADER=$wine bash scripts/wine-fonts.sh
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
    add_names "$main" add-names Ann Bob Zoë Dmitri
    shot names-added
    key Down Return # the giver pool has the focus: its first name, then Pick, the default button
    local dialog
    dialog=$(wait_window "Pick a Name!")
    focus "$dialog"
    key Return # Pick
    sleep 3
    shot pick
    press_until_gone Return "$dialog" # Done, once the note has landed
    wait_gone "Pick a Name!"
    focus "$main"
    auto_pick_all "$main"
    shot auto-pick-all
    save_results "$main" 'C:\users\Public\results.txt'
    local results=$drive_c/users/Public/results.txt
    check "the results file is saved" test -f "$results"
    if [ -f "$results" ]; then
        check "the results file is in code page 1252 (Zoë's ë is the byte EB) with CR LF, each name giving and receiving once" \
            python3 tests/windows/check_results.py "$results" Ann Bob Zoë Dmitri
    fi

    echo "== a new session with a name code page 1252 cannot hold"
    key alt+f c # File > Clear all and start new session
    press_until_gone Return "$(wait_window "Please Confirm")" # OK
    focus "$main"
    add_names "$main" add-names-cjk Ann 王小明 Zoë
    auto_pick_all "$main"
    shot cjk-100
    save_results "$main" 'C:\users\Public\results-cjk.txt'
    results=$drive_c/users/Public/results-cjk.txt
    check "the second results file is saved" test -f "$results"
    if [ -f "$results" ]; then
        check "the results file holding 王小明 is UTF-8 with its byte-order mark" \
            python3 tests/windows/check_results.py --utf8 "$results" Ann 王小明 Zoë
    fi
    key alt+f e
    wait_gone Tinselpick
    /usr/lib/wine/wineserver -w

    echo "== the settings, in the registry"
    local options='HKCU\Software\Quillmere\Tinselpick\Options'
    "$wine" reg query "$options" | tr -d '\r' | tee "$out/settings.txt"
    check "\"Show splash\" is the string 0" grep -qE '^\s+Show splash\s+REG_SZ\s+0$' "$out/settings.txt"
    check "\"Last Used Folder\" is the string of the results file's path" \
        grep -qiE '^\s+Last Used Folder\s+REG_SZ\s+C:\\users\\Public\\results-cjk\.txt$' "$out/settings.txt"

    echo "== second run: no start-up screen; names beyond ASCII and the tutorial at 100% and at 200%"
    for scale in 100 200; do
        "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * scale / 100)) /f >/dev/null
        /usr/lib/wine/wineserver -w
        "$wine" "$program" &
        main=$(wait_window Tinselpick)
        check "no start-up screen once it is switched off ($scale%)" \
            bash -c '! xdotool search --onlyvisible --name "^Welcome to...$" >/dev/null 2>&1'
        focus "$main"
        add_names "$main" "add-names-$scale" Ann Zoë 王小明
        shot "names-$scale"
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
    # The file dialogs' own keys, left empty once the program took its dialog state away again, go too.
    check "and no empty QtProject key of the file dialogs" \
        bash -c "! '$wine' reg query 'HKCU\\Software\\QtProject' >/dev/null 2>&1"
    /usr/lib/wine/wineserver -w
    kill "$wm" 2>/dev/null || true
}

run
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "end-to-end check under Wine passed"
