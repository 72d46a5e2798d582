#!/bin/sh
# Runs one 32-bit Windows program in the i686 tree's WoW64 prefix (a 64-bit
# prefix, see tools/wine32-prefix.sh): the 64-bit loader, called as for the
# 64-bit programs, hands a 32-bit program to the 32-bit loader (run through
# QEMU where this machine cannot run 32-bit code, see tools/qemu-i386.sh).
# Wine's crash debugger hangs under QEMU: a crash ends the program at once,
# so the test fails then instead of waiting for its time-out.
set -u
export WINEDLLOVERRIDES="winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# The cases a test leaves out under QEMU (SAVERKIT_I686_QEMU_SKIP_<test> in
# cmake/Project.cmake) join its negative filter, said out loud.
. "$(dirname "$0")/../tools/wine-env.sh"
if [ -n "${SAVERKIT_QEMU_SKIP:-}" ] && runs_32bit_through_qemu; then
  echo "WARNING: through QEMU these cases are left out (they run where the kernel runs 32-bit code): $SAVERKIT_QEMU_SKIP"
  export GTEST_FILTER="${GTEST_FILTER:--}${GTEST_FILTER:+:}$SAVERKIT_QEMU_SKIP"
fi
exec sh "$(dirname "$0")/wine-run.sh" "$@"
