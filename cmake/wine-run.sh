#!/bin/sh
# Runs one Windows program under the 64-bit Wine loader (which hands a 32-bit
# program to the 32-bit loader, as wine32-run.sh relies on).
# WINEPREFIX defaults to the prefix of the build tree we are called from.
# Under load Wine now and then loses a new process before the program's own
# code runs: it ends non-zero having printed nothing. Such a run is started
# once more; a run that printed anything counts as it is.
set -u
. "$(dirname "$0")/../tools/wine-env.sh"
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
