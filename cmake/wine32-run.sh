#!/bin/sh
# Runs one 32-bit Windows program under the 32-bit Wine loader (itself run by
# QEMU, see tools/qemu-i386.sh) in a 32-bit prefix: wine-run.sh with the
# 32-bit loader.
export WINEARCH=win32 SAVERKIT_WINE32=1
exec sh "$(dirname "$0")/wine-run.sh" "$@"
