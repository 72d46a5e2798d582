#!/bin/sh
# Builds everything and runs every test: x86_64 programs under Wine in Xvfb,
# i686 static checks, native tests, a bounded fuzz run, and the i686 programs
# as 32-bit programs under Wine (tools/i686-tests.sh), last: it installs the
# 32-bit Wine and QEMU when missing.
# Usage: tools/test.sh [ctest args...]   (FUZZ_SECONDS, default 60)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B=${BUILD_DIR:-$ROOT/build}
"$ROOT/tools/deps.sh"
"$ROOT/tools/build.sh"
# on_display CMD...: runs CMD on this display, or in Xvfb when there is none.
on_display() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${SAVERKIT_XVFB:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
}
status=0
on_display "$ROOT/tools/wine-tests.sh" "$B" "$@" || status=1
ctest --test-dir "$B/i686" -LE wine --output-on-failure "$@" || status=1
ctest --test-dir "$B/native" --output-on-failure "$@" || status=1
"$ROOT/tools/fuzz.sh" "${FUZZ_SECONDS:-60}" || status=1
# A machine that cannot run 32-bit Wine, not even through QEMU, skips the
# 32-bit run loudly; a failing test or a prefix that fails its probe fails.
i686=0
on_display "$ROOT/tools/i686-tests.sh" "$B" "$@" || i686=$?
skipped=""
case $i686 in
  0) ;;
  77) skipped="WARNING: the 32-bit run was SKIPPED: this machine could not set up 32-bit Wine through QEMU"
      echo "$skipped" ;;
  *) status=1 ;;
esac
[ -z "$skipped" ] || echo "$skipped"
[ $status = 0 ] && echo "ALL TESTS PASSED" || echo "SOME TESTS FAILED"
exit $status
