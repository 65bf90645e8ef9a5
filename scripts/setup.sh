#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev libbenchmark-dev fontconfig fonts-dejavu-core)
# Opens web and mail links with the desktop's programs.
packages+=(xdg-utils)
# Docks the tutorial in device pixels on X11.
packages+=(pkg-config libxcb1-dev)
# Reads printed PDFs back in the printing tests.
packages+=(poppler-utils)
# Printing on Linux goes through libcups; the printing tests run a private CUPS server with a PDF queue.
packages+=(libcups2-dev cups cups-client printer-driver-cups-pdf)
# Participants' spreadsheet files are read with libcsv.
packages+=(libcsv-dev)
# Slips go out by e-mail through libcurl; the mail tests run a private SMTP server (aiosmtpd) with a certificate
# made by openssl.
packages+=(libcurl4-openssl-dev python3-aiosmtpd openssl)
# A colour emoji font, as desktops have: the printing tests check that its characters never vanish from a PDF.
packages+=(fonts-noto-color-emoji)
# Packaging, the end-to-end check (virtual display, window manager, input events, accessibility bus) and fuzzing.
packages+=(dpkg-dev file appstream desktop-file-utils xvfb xauth x11-utils openbox xdotool dbus-daemon at-spi2-core
    python3-pyatspi clang libclang-rt-14-dev stress-ng)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
