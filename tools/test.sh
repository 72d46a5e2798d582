#!/bin/sh
# Builds everything and runs every test: x86_64 programs under Wine in Xvfb,
# i686 static checks, native tests, and a bounded fuzz run. The i686 programs
# run under 32-bit Wine in a run of their own: tools/i686-tests.sh.
# Usage: tools/test.sh [ctest args...]   (FUZZ_SECONDS, default 60)
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B=${BUILD_DIR:-$ROOT/build}
"$ROOT/tools/deps.sh"
"$ROOT/tools/build.sh"
status=0
if [ -n "$DISPLAY" ] && [ -z "$SAVERKIT_XVFB" ]; then
  "$ROOT/tools/wine-tests.sh" "$B" "$@" || status=1
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "$ROOT/tools/wine-tests.sh" "$B" "$@" || status=1
fi
ctest --test-dir "$B/i686" -LE wine --output-on-failure "$@" || status=1
ctest --test-dir "$B/native" --output-on-failure "$@" || status=1
"$ROOT/tools/fuzz.sh" "${FUZZ_SECONDS:-60}" || status=1
[ $status = 0 ] && echo "ALL TESTS PASSED" || echo "SOME TESTS FAILED"
exit $status
