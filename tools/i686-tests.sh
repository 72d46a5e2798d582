#!/bin/sh
# Runs the i686 programs' Wine tests (SAVERKIT_I686_WINE_TESTS: UNZDLL through
# its exports, the whole road with the 32-bit setup.exe, UNZDLL.DLL, launcher
# and sample, the class layer) under 32-bit Wine through QEMU user-mode
# emulation, in the i686 tree's own 32-bit prefix. Expects an X display and a
# built i686 tree. Usage: tools/i686-tests.sh BUILD_DIR [ctest args...]
# Exit 77: the 32-bit Wine, QEMU or the prefix could not be set up here (no
# test ran); otherwise ctest's status.
B=$(cd "$1" && pwd) || exit 1  # Wine takes only an absolute prefix
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/wine-env.sh"
"$ROOT/tools/deps-i686.sh" || exit 77
"$ROOT/tools/qemu-i386.sh" || exit 77
"$ROOT/tools/wine32-prefix.sh" "$B/i686/wineprefix" || exit 77
ctest --test-dir "$B/i686" -L wine --output-on-failure "$@"
rc=$?
WINEPREFIX="$B/i686/wineprefix" wine_server_stop
exit $rc
