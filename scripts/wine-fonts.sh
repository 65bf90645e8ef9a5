#!/usr/bin/env bash
# Gives the Wine prefix in $WINEPREFIX the fonts a Windows desktop has, from Debian's font packages, so that the
# program under Wine looks as it does on Windows:
#   - the user-interface font: Wine's dialog and message font is Tahoma ("MS Shell Dlg" and "MS Shell Dlg 2" stand
#     for it), which Debian does not ship, so Wine falls back to a serif (C059). Those names and Segoe UI are mapped
#     to DejaVu Sans;
#   - a Chinese, Japanese and Korean font: Noto Sans CJK, copied into the prefix's Fonts folder as Windows keeps its
#     own, and standing in for the CJK fonts Windows programs ask for by name.
# Runs on a new prefix and on an old one alike: what is already in place is left as it is.
#
#     WINEPREFIX=... bash scripts/wine-fonts.sh
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the prefix to give the fonts}"
wine=${WINE_LOADER:-/usr/lib/wine/wine64}
ui_font="DejaVu Sans"
cjk_font="Noto Sans CJK SC"
cjk_files=(/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc)

[ -f "$WINEPREFIX/system.reg" ] || { echo "wine-fonts.sh: $WINEPREFIX is not a Wine prefix yet" >&2; exit 1; }
fc-list "$ui_font" family | grep -q . || { echo "wine-fonts.sh: no $ui_font (fonts-dejavu-core)" >&2; exit 1; }

fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
for file in "${cjk_files[@]}"; do
    [ -f "$file" ] || { echo "wine-fonts.sh: no $file (fonts-noto-cjk)" >&2; exit 1; }
    cmp -s "$file" "$fonts/${file##*/}" || cp "$file" "$fonts/"
done

# Wine only uses a replacement for a family it does not have, so a prefix that gains a real Tahoma keeps it.
replacements=$(
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for name in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Segoe UI" "MS Sans Serif" "Microsoft Sans Serif"; do
        printf '"%s"="%s"\r\n' "$name" "$ui_font"
    done
    for name in "SimSun" "NSimSun" "Microsoft YaHei" "MS UI Gothic" "MS Gothic" "Meiryo" "Yu Gothic" "Gulim" \
        "Malgun Gothic" "PMingLiU" "MingLiU" "Microsoft JhengHei"; do
        printf '"%s"="%s"\r\n' "$name" "$cjk_font"
    done
)
stamp=$WINEPREFIX/.tinselpick-fonts
if [ "$(cat "$stamp" 2>/dev/null)" != "$(printf '%s' "$replacements" | sha256sum)" ]; then
    reg_file=$(mktemp --suffix=.reg)
    trap 'rm -f "$reg_file" "$reg_file.log"' EXIT
    printf '%s\r\n' "$replacements" >"$reg_file"
    # Wine sees the whole Unix file system as drive Z:. On a loaded machine the first program after a prefix was
    # made now and then finds it still being set up and fails: the import is tried again once Wine is done.
    imported=0
    for _ in 1 2 3; do
        if "$wine" reg import "Z:${reg_file//\//\\}" >"$reg_file.log" 2>&1; then
            imported=1
            break
        fi
        /usr/lib/wine/wineserver -w
    done
    if [ "$imported" != 1 ]; then
        echo "wine-fonts.sh: could not import the font replacements:" >&2
        tail -n 5 "$reg_file.log" >&2
        exit 1
    fi
    rm -f "$reg_file.log"
    /usr/lib/wine/wineserver -w
    printf '%s' "$replacements" | sha256sum >"$stamp"
fi
