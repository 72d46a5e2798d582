#!/bin/sh
# Times full installs by setup.exe (5,000 and 10,000 entries of 4 KiB, one
# entry of 100 MiB), driven through its window, beside `bsdtar -xf` of the
# same archives in the same run.
# Usage: bench/setup/run.sh   (BUILD_DIR as for tools/build.sh)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine-env.sh"
[ $# = 0 ] || { echo "usage: bench/setup/run.sh   (the build folder comes from BUILD_DIR)" >&2; exit 1; }
B=${BUILD_DIR:-$ROOT/build}
X=$B/x86_64
cmake --build "$X" --target setup UNZDLL setup_bench >/dev/null
WINEPREFIX=$(wine_prefix "$B")
export WINEPREFIX WINEDEBUG=-all
WORK=$(mktemp -d /tmp/setupbench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
BENCH="$X/bench/setup/setup_bench.exe"

# Everything Wine runs in one X session, so the Wine server starts inside
# it; each install prints "<name> <seconds> <files>".
cat >"$WORK/installs.sh" <<INNER
set -eu
"$ROOT/tools/wine-prefix.sh" "$WINEPREFIX"
"$WINE" "$BENCH" make "$WORK" "$X/setup/setup.exe" "$X/unzdll/UNZDLL.DLL" >&2
for d in small5000 small10000 large; do
  printf '%s ' \$d
  "$WINE" "$BENCH" install "$WORK/\$d"
done
INNER
# The same files written by plain Win32 calls under Wine: what any program
# pays here for them (Wine scans the folder on every new name).
cat >"$WORK/floors.sh" <<INNER
set -eu
"$ROOT/tools/wine-prefix.sh" "$WINEPREFIX"
printf 'small5000 '; "$WINE" "$BENCH" floor 5000 4096
printf 'small10000 '; "$WINE" "$BENCH" floor 10000 4096
printf 'large '; "$WINE" "$BENCH" floor 1 104857600
INNER
xvfb-run -a -s "-screen 0 1024x768x24" sh "$WORK/installs.sh" >"$WORK/setup.txt"
xvfb-run -a -s "-screen 0 1024x768x24" sh "$WORK/floors.sh" >"$WORK/floor.txt"

now() { date +%s.%N; }
printf '%-11s %7s %10s %11s %6s %7s %16s\n' case files "setup (s)" "bsdtar (s)" ratio target "Win32 writes (s)"
while read -r name secs files; do
  floor=$(awk -v n="$name" '$1 == n { print $2 }' "$WORK/floor.txt")
  out=$(mktemp -d "$WORK/tar.XXXXXX")
  s=$(now); bsdtar -xf "$WORK/$name/_h6bench.dat" -C "$out"; e=$(now)
  rm -rf "$out"
  case $name in large) target=2;; *) target=3;; esac
  awk -v n="$name" -v f="$files" -v a="$secs" -v s="$s" -v e="$e" -v t="$target" -v w="$floor" \
    'BEGIN { b = e - s; printf "%-11s %7s %10.3f %11.3f %6.2f %7s %16.3f\n", n, f, a, b, a / b, "<= " t, w }'
  echo "$name $secs" >>"$WORK/times.txt"
done <"$WORK/setup.txt"
awk '{ t[$1] = $2 } END { printf "growth 10,000 / 5,000 entries: %.2f (target <= 2.2)\n", t["small10000"] / t["small5000"] }' \
  "$WORK/times.txt"
wine_server_stop
