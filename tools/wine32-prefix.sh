#!/bin/sh
# Creates (once) the Wine prefix the i686 test programs run in, keeps a
# wineserver running for them, and checks that the prefix serves them.
#
# A WoW64 prefix: a 64-bit one, made and served by the 64-bit Wine, so Wine's
# own services (wineserver, services.exe, winedevice.exe, explorer) run
# natively and only the 32-bit programs go through the 32-bit loader (under
# QEMU where this machine cannot run 32-bit code). In a 32-bit prefix those
# services crash under QEMU at most cold starts.
#
# The probe (tests/support/PrefixProbe.cpp, a 32-bit program) must find the
# volume information of C:\ and show a window; the server is started anew a
# bounded number of times. Exit 0 ready, 1 not.
# Usage: tools/wine32-prefix.sh <prefix folder> <i686 prefix_probe.exe>
set -eu
. "$(dirname "$0")/wine-env.sh"
[ $# = 2 ] || { echo "usage: tools/wine32-prefix.sh <prefix folder> <i686 prefix_probe.exe>" >&2; exit 1; }
export WINEPREFIX="$1"
PROBE=$2
export WINEDEBUG=-all
unset WINEARCH
# Wine's crash debugger hangs under QEMU; here a crash (wineboot's 32-bit
# registration of a DLL calls a function Debian's 32-bit mfplat lacks) ends
# the process at once instead. The tests keep their own environment.
export WINEDLLOVERRIDES=winedbg.exe=d
[ -f "$PROBE" ] || { echo "wine32-prefix: $PROBE missing (build the i686 tree)" >&2; exit 1; }

# A 32-bit prefix (an earlier layout of this script) is made anew.
if [ -f "$WINEPREFIX/system.reg" ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  echo "wine32-prefix: $WINEPREFIX is a 32-bit prefix; making a WoW64 one in its place"
  wine_server_stop
  timeout 120 "$WINESERVER" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINE" wineboot -i >/dev/null 2>&1 || true
  # The registry reaches the disk when the server ends.
  timeout 120 "$WINESERVER" -w 2>/dev/null || true
fi
if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  echo "wine32-prefix: could not create a WoW64 prefix in $WINEPREFIX (is wine32:i386 installed?)" >&2
  exit 1
fi

# Into a file, not a pipe: the services the probe starts keep its output open.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
tries=3
try=1
while :; do
  "$WINESERVER" -p 2>/dev/null || true
  # A cold start under QEMU takes up to a minute; a hung one is a failure.
  timeout 300 "$WINE" "$PROBE" >"$out" 2>&1 || true
  line=$(tr -d '\r' <"$out" | grep '^prefix_probe:' | tail -n 1) || true
  case $line in
    "prefix_probe: ready (32-bit, WoW64"*)
      echo "wine32-prefix: $line"
      exit 0 ;;
  esac
  echo "wine32-prefix: probe $try of $tries failed: ${line:-no verdict}" >&2
  tr -d '\r' <"$out" | grep -v '^prefix_probe:' | tail -n 5 >&2 || true
  [ $try -lt $tries ] || break
  try=$((try + 1))
  wine_server_stop
  timeout 120 "$WINESERVER" -w 2>/dev/null || true
done
echo "wine32-prefix: $WINEPREFIX does not serve 32-bit programs; the 32-bit tests cannot run" >&2
wine_server_stop
exit 1
