#!/bin/sh
# Runs the i686 programs' Wine tests (SAVERKIT_I686_WINE_TESTS: UNZDLL through
# its exports, the whole road with the 32-bit setup.exe, UNZDLL.DLL, launcher
# and sample, the class layer, the one-file program) as 32-bit programs
# through QEMU user-mode emulation, in the i686 tree's own WoW64 prefix
# (tools/wine32-prefix.sh). tools/test.sh runs it; expects an X display and
# a built i686 tree.
# Usage: tools/i686-tests.sh <build folder> [ctest args...]
# Exit 77: 32-bit Wine or QEMU could not be installed or set up here (no test
# ran); 1 when the prefix fails its probe; otherwise ctest's status.
set -u
[ -n "${1:-}" ] || { echo "usage: tools/i686-tests.sh <build folder> [ctest args...]" >&2; exit 1; }
B=$(cd "$1" && pwd) || exit 1  # Wine takes only an absolute prefix
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/wine-env.sh"
"$ROOT/tools/deps-i686.sh" || exit 77
"$ROOT/tools/qemu-i386.sh" || exit 77
export WINEPREFIX="$B/i686/wineprefix"
"$ROOT/tools/wine32-prefix.sh" "$WINEPREFIX" "$B/i686/tests/support/prefix_probe.exe" || exit 1
if runs_32bit_through_qemu; then
  echo "WARNING: through QEMU the cases named by SAVERKIT_I686_QEMU_SKIP_* in cmake/Project.cmake are left out"
fi
ctest --test-dir "$B/i686" -L wine --output-on-failure "$@"
rc=$?
wine_server_stop
exit $rc
