#!/bin/sh
# Creates (once) and warms the private Wine prefix of a build tree, and keeps
# a wineserver running so later program starts are fast.
# Usage: tools/wine-prefix.sh <prefix folder>
set -eu
. "$(dirname "$0")/wine-env.sh"
export WINEPREFIX="$1"
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINE" wineboot -i >/dev/null 2>&1 || true
fi
"$WINESERVER" -p 2>/dev/null || true
"$WINE" cmd /c exit >/dev/null 2>&1 || true
