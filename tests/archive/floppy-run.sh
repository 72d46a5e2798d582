#!/bin/sh
# Runs the floppy drive tests in a Wine prefix of their own. Wine reads its
# drive letters and volume labels when its server starts, so the drives are
# set up while no server runs:
#   K: floppy labelled "PKBACK# 001", L: floppy labelled "PKBACK# 002",
#   N: floppy drive with no disk in it.
# Usage: floppy-run.sh <test.exe> <work folder>
set -e
exe=$1
work=$2
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINELOADER=/usr/lib/wine/wine64
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
mkdir -p "$work"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  $wine wineboot -i >/dev/null 2>&1 || true
  for d in k: l: n:; do
    $wine reg add 'HKLM\Software\Wine\Drives' /v $d /d floppy /f >/dev/null 2>&1
  done
  # No window manager here: unmanaged windows close without a 2 s wait.
  $wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$exe")\\X11 Driver" \
    /v Managed /d N /f >/dev/null 2>&1
fi
$server -k 2>/dev/null || true
$server -w 2>/dev/null || true
for n in 1 2; do
  rm -rf "$work/disk$n"
  mkdir -p "$work/disk$n"
  printf 'PKBACK# 00%s' $n > "$work/disk$n/.windows-label"
done
ln -sfn "$work/disk1" "$WINEPREFIX/dosdevices/k:"
ln -sfn "$work/disk2" "$WINEPREFIX/dosdevices/l:"
ln -sfn "$work/no-disk" "$WINEPREFIX/dosdevices/n:"
status=0
$wine "$exe" || status=$?
$server -k 2>/dev/null || true
exit $status
