#!/bin/sh
# Runs one Windows program under the 64-bit Wine loader.
# WINEPREFIX defaults to the prefix of the build tree we are called from.
: "${WINEPREFIX:=${WINE_TEST_PREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINELOADER=/usr/lib/wine/wine64
exec /usr/lib/wine/wine64 "$@"
