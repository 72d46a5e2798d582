#!/bin/sh
# Runs the x86_64 tests under Wine; expects an X display (see test.sh).
B=$(cd "$1" && pwd) || exit 1  # Wine takes only an absolute prefix
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/tools/wine-prefix.sh" "$B/x86_64/wineprefix"
ctest --test-dir "$B/x86_64" --output-on-failure "$@"
rc=$?
WINEPREFIX="$B/x86_64/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
exit $rc
