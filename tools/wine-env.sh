# Sourced (not run) by every script that starts Windows programs: the one
# place that names the Wine we run them with and where a build keeps its prefix.
#
# The 64-bit loader is called directly: once wine32 is installed, Debian's
# `wine` wrapper starts the 32-bit loader first, under QEMU on these machines.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINELOADER="$WINE"
# The 32-bit loader (wine32:i386), run through QEMU; see qemu-i386.sh.
WINE32=/usr/lib/wine/wine

# wine_prefix BUILD: the prefix of the x86_64 tree in build folder BUILD, the
# one its tests use (SAVERKIT_WINE_PREFIX in the CMake files).
wine_prefix() {
  printf '%s/x86_64/wineprefix\n' "$1"
}

# Ends the Wine server of $WINEPREFIX, if one runs.
wine_server_stop() {
  "$WINESERVER" -k 2>/dev/null || true
}

# True when 32-bit programs run through QEMU's user-mode emulation: a
# registered handler takes precedence over a kernel that runs them itself.
runs_32bit_through_qemu() {
  grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null
}
