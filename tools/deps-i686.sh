#!/bin/sh
# Installs what the i686 test run needs beyond tools/deps.sh: the 32-bit Wine
# (about 170 MB, several minutes) and QEMU's user-mode emulator that runs it.
# The preloader matters: without it 32-bit Wine under QEMU probes the address
# space for minutes.
set -u
exec "$(dirname "$0")/deps.sh" wine32:i386 wine32-preloader:i386 qemu-user-static
