#!/bin/sh
# Installs what the i686 test run needs beyond tools/deps.sh: the 32-bit Wine
# (about 170 MB, several minutes) and QEMU's user-mode emulator that runs it.
# The preloader matters: without it 32-bit Wine under QEMU probes the address
# space for minutes.
set -e
PKGS="wine32:i386 wine32-preloader:i386 qemu-user-static"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
