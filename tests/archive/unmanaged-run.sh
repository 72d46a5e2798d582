#!/bin/sh
# Runs a test program under Wine with its windows unmanaged: with no window
# manager on the X display, Wine otherwise waits 2 s for each closing window
# (every message box the test answers). Only this program's settings change.
# Usage: unmanaged-run.sh <test.exe> [args]
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine-env.sh"
exe=$1
export WINEDEBUG="${WINEDEBUG:--all}"
"$WINE" reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$exe")\\X11 Driver" \
  /v Managed /d N /f >/dev/null 2>&1
exec sh "$ROOT/cmake/wine-run.sh" "$@"
