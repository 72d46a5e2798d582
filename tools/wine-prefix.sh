#!/bin/sh
# Creates (once) and warms the private Wine prefix of a build tree, and keeps
# a wineserver running so later program starts are fast.
set -e
export WINEPREFIX="$1"
export WINEDEBUG=-all WINELOADER=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
fi
/usr/lib/wine/wineserver -p 2>/dev/null || true
/usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 || true
