#!/bin/sh
# Installs the packages the build and the tests need, when any is missing.
# With arguments, those packages instead (tools/deps-i686.sh); a name ending
# in ":i386" has the i386 architecture added first.
set -eu
PKGS="g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 libz-mingw-w64-dev
googletest cmake ninja-build wine wine64 xvfb xauth imagemagick
libarchive-tools clang libclang-rt-14-dev zlib1g-dev binutils-mingw-w64-i686 python3 file bc
osslsigncode openssl"
[ $# = 0 ] || PKGS="$*"
missing_now() {
  missing=""
  for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
}
missing_now
[ -z "$missing" ] && exit 0
# One install at a time (.ci/run installs the 32-bit Wine in the background
# while tools/test.sh may ask for it): wait for the other, then look again.
if command -v flock >/dev/null; then
  exec 9>"${TMPDIR:-/tmp}/saverkit-deps.lock"
  flock 9
  missing_now
  [ -z "$missing" ] && exit 0
fi
echo "installing:$missing"
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
case "$missing" in
  *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386 ;;
esac
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
