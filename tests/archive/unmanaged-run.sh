#!/bin/sh
# Runs a test program under Wine with its windows unmanaged: with no window
# manager on the X display, Wine otherwise waits 2 s for each closing window
# (every message box the test answers). Only this program's settings change.
# Usage: unmanaged-run.sh <test.exe> [args]
exe=$1
export WINEDEBUG="${WINEDEBUG:--all}" WINELOADER=/usr/lib/wine/wine64
/usr/lib/wine/wine64 reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$exe")\\X11 Driver" \
  /v Managed /d N /f >/dev/null 2>&1
exec sh "$(dirname "$0")/../../cmake/wine-run.sh" "$@"
