#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 (a fresh debootstrap chroot) and checks that it is in the
# applications menu and runs a whole exchange there (the end-to-end check against /usr/bin/tinselpick).
# Needs root, debootstrap and the network; takes a few minutes, so CI leaves it out.
#
#     sudo tests/e2e/clean-debian.sh build/tinselpick_1.0_amd64.deb [chroot folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(realpath "$1")
root=${2:-$(mktemp -d /tmp/tinselpick-debian.XXXXXX)}

[ -x "$root/bin/bash" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
cp /etc/resolv.conf "$root/etc/resolv.conf"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
cp "$deb" "$root/tmp/tinselpick.deb"
rm -rf "$root/src" && mkdir -p "$root/src" && cp -r tests "$root/src/"

chroot "$root" bash -c '
    set -euo pipefail
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq /tmp/tinselpick.deb > /tmp/install.log
    echo "installed: $(dpkg-query -W -f="\${Package} \${Version}" tinselpick)"
    # What the end-to-end check and the menu look-up need; the package itself needs none of it.
    apt-get install -y -qq --no-install-recommends xvfb xauth x11-utils openbox xdotool dbus-daemon at-spi2-core \
        python3-pyatspi > /tmp/tools.log
    /usr/bin/python3 -c "
from gi.repository import Gio
entries = [a for a in Gio.AppInfo.get_all() if a.should_show() and a.get_executable() == \"tinselpick\"]
assert entries, \"Tinselpick is not in the applications menu\"
print(\"menu entry:\", entries[0].get_id(), entries[0].get_name(), entries[0].get_categories())"
    cd /src && TINSELPICK_E2E_EXECUTABLE=/usr/bin/tinselpick bash tests/e2e/run.sh'
