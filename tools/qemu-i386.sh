#!/bin/sh
# Lets this x86_64 machine run 32-bit x86 programs (the 32-bit Wine loader)
# through QEMU's user-mode emulation: registers the i386 ELF handler when
# nothing runs them yet. The kernel forgets it at reboot; safe to repeat.
set -eu
. "$(dirname "$0")/wine-env.sh"
probe=$WINE32
if [ ! -x "$probe" ]; then
  echo "qemu-i386: $probe missing; install wine32:i386 (tools/deps-i686.sh)" >&2
  exit 1
fi
# Says how 32-bit programs run here.
says_how() {
  if runs_32bit_through_qemu; then
    echo "qemu-i386: 32-bit programs run through QEMU ($(sed -n 's/^interpreter //p' /proc/sys/fs/binfmt_misc/qemu-i386))"
  else
    echo "qemu-i386: 32-bit programs run natively (this kernel runs 32-bit code)"
  fi
}
if "$probe" --version >/dev/null 2>&1; then says_how; exit 0; fi
[ -x /usr/bin/qemu-i386-static ] || { echo "qemu-i386: qemu-user-static is not installed" >&2; exit 1; }
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
fi
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  # ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386).
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:PF" | $SUDO tee /proc/sys/fs/binfmt_misc/register >/dev/null
else
  echo 1 | $SUDO tee /proc/sys/fs/binfmt_misc/qemu-i386 >/dev/null
fi
"$probe" --version >/dev/null 2>&1 || { echo "qemu-i386: 32-bit programs still do not run" >&2; exit 1; }
says_how
