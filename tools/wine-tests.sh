#!/bin/sh
# Runs the x86_64 tests under Wine; expects an X display (see test.sh).
# Usage: tools/wine-tests.sh <build folder> [ctest args...]
set -u
[ -n "${1:-}" ] || { echo "usage: tools/wine-tests.sh <build folder> [ctest args...]" >&2; exit 1; }
B=$(cd "$1" && pwd) || exit 1  # Wine takes only an absolute prefix
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/wine-env.sh"
"$ROOT/tools/wine-prefix.sh" "$(wine_prefix "$B")"
ctest --test-dir "$B/x86_64" --output-on-failure "$@"
rc=$?
WINEPREFIX=$(wine_prefix "$B")
export WINEPREFIX
wine_server_stop
exit $rc
