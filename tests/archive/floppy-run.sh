#!/bin/sh
# Runs the floppy drive tests in a Wine prefix of their own. Wine reads its
# drive letters and volume labels when its server starts, so the drives are
# set up while no server runs:
#   K: floppy labelled "PKBACK# 001", L: floppy labelled "PKBACK# 002",
#   N: floppy drive with no disk in it.
# Wine's own error lines stay on (only its fixme lines are off), so a failure
# of Wine itself shows in the test log.
# Usage: floppy-run.sh <test.exe> <work folder>
set -eu
. "$(dirname "$0")/../../tools/wine-env.sh"
exe=$1
work=$2
export WINEPREFIX="$work/prefix" WINEDEBUG=fixme-all
say() { echo "floppy-run: $*" >&2; }

# A fresh prefix may still be settling when the first command runs; a setting
# that cannot be made after three tries fails the test with its name.
set_reg() {
  for try in 1 2 3; do
    "$WINE" reg add "$@" /f >/dev/null 2>&1 && return 0
    sleep 1
  done
  say "cannot set $*"
  return 1
}

mkdir -p "$work"
# The marker is written last, so a setup cut short is done again next time.
if [ ! -f "$work/prefix-ready" ]; then
  "$WINE" wineboot -i >/dev/null 2>&1 || say "wineboot -i failed ($?)"
  for d in k: l: n:; do
    set_reg 'HKLM\Software\Wine\Drives' /v $d /d floppy
  done
  touch "$work/prefix-ready"
fi
wine_server_stop
"$WINESERVER" -w 2>/dev/null || true
for n in 1 2; do
  rm -rf "$work/disk$n"
  mkdir -p "$work/disk$n"
  printf 'PKBACK# 00%s' $n > "$work/disk$n/.windows-label"
done
ln -sfn "$work/disk1" "$WINEPREFIX/dosdevices/k:"
ln -sfn "$work/disk2" "$WINEPREFIX/dosdevices/l:"
ln -sfn "$work/no-disk" "$WINEPREFIX/dosdevices/n:"

status=0
sh "$(dirname "$0")/unmanaged-run.sh" "$exe" || status=$?
wine_server_stop
exit $status
