#!/bin/sh
# Runs one 32-bit Windows program under the 32-bit Wine loader (itself run by
# QEMU, see tools/qemu-i386.sh) in a 32-bit prefix.
# WINEPREFIX defaults to the prefix of the build tree we are called from.
# As with wine-run.sh, a run that ended non-zero having printed nothing never
# reached the program's own code: it is started once more.
. "$(dirname "$0")/../tools/wine-env.sh"
: "${WINEPREFIX:=${WINE_TEST_PREFIX:-$PWD/wineprefix}}"
export WINEPREFIX WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINELOADER="$WINE32"
out=$(mktemp)
trap 'rm -f "$out" "$out.status"' EXIT

run() {
  { "$WINE32" "$@" 2>&1; echo $? >"$out.status"; } | tee "$out"
  status=$(cat "$out.status")
}

run "$@"
if [ "$status" != 0 ] && [ ! -s "$out" ]; then
  echo "wine32-run: $1 ended with $status before printing anything; starting it once more" >&2
  run "$@"
fi
exit "$status"
