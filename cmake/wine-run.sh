#!/bin/sh
# Runs one Windows program under the 64-bit Wine loader (the 32-bit one when
# SAVERKIT_WINE32 is set, as wine32-run.sh does).
# WINEPREFIX defaults to the prefix of the build tree we are called from.
# Under load Wine now and then loses a new process before the program's own
# code runs: it ends non-zero having printed nothing. Such a run is started
# once more; a run that printed anything counts as it is.
. "$(dirname "$0")/../tools/wine-env.sh"
if [ -n "$SAVERKIT_WINE32" ]; then
  WINE=$WINE32
  export WINELOADER="$WINE32"
fi
: "${WINEPREFIX:=${WINE_TEST_PREFIX:-$PWD/wineprefix}}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
out=$(mktemp)
trap 'rm -f "$out" "$out.status"' EXIT

run() {
  { "$WINE" "$@" 2>&1; echo $? >"$out.status"; } | tee "$out"
  status=$(cat "$out.status")
}

run "$@"
if [ "$status" != 0 ] && [ ! -s "$out" ]; then
  echo "wine-run: $1 ended with $status before printing anything; starting it once more" >&2
  run "$@"
fi
exit "$status"
