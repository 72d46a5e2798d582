#!/bin/sh
# Creates (once) and warms a 32-bit Wine prefix for the i686 test programs,
# and keeps a wineserver running so later starts skip Wine's cold start
# (10-40 s under QEMU, against about 2 s warm).
set -e
. "$(dirname "$0")/wine-env.sh"
export WINEPREFIX="$1"
export WINEARCH=win32 WINEDEBUG=-all WINELOADER="$WINE32"
# Wine's services crash now and then under QEMU; a failed first boot is
# tried again.
for attempt in 1 2 3; do
  [ -f "$WINEPREFIX/system.reg" ] && break
  "$WINE32" wineboot -i >/dev/null 2>&1 || true
  "$WINESERVER" -w 2>/dev/null || true
done
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine32-prefix: could not create $WINEPREFIX" >&2
  exit 1
fi
"$WINESERVER" -p 2>/dev/null || true
"$WINE32" cmd /c exit >/dev/null 2>&1 || true
