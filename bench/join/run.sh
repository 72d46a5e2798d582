#!/bin/sh
# Joins three numbered 100 MiB volumes with the component under Wine, beside
# cat of the same volumes into one file. Best of five runs each, warm cache.
# Usage: bench/join/run.sh   (BUILD_DIR as for tools/build.sh)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine-env.sh"
[ $# = 0 ] || { echo "usage: bench/join/run.sh   (the build folder comes from BUILD_DIR)" >&2; exit 1; }
B=${BUILD_DIR:-$ROOT/build}
EXE="$B/x86_64/bench/join/join_bench.exe"
[ -x "$EXE" ] || cmake --build "$B/x86_64" --target join_bench
WINEPREFIX=$(wine_prefix "$B")
export WINEPREFIX WINEDEBUG=-all
"$ROOT/tools/wine-prefix.sh" "$WINEPREFIX" >/dev/null
mkdir -p "$WINEPREFIX/drive_c"
DIR=$(mktemp -d "$WINEPREFIX/drive_c/joinbench.XXXXXX")
trap 'rm -rf "$DIR"' EXIT
WDIR="C:\\$(basename "$DIR")"
"$WINE" "$EXE" make "$WDIR" >/dev/null
ls -l "$DIR"/set00?.zip | awk '{s += $5} END {printf "volumes: %.1f MiB in all\n", s / 1048576}'
now() { date +%s.%N; }
best() { sort -n | head -1; }
cat "$DIR"/set00?.zip > /dev/null
for i in 1 2 3 4 5; do
  t0=$(now); cat "$DIR/set001.zip" "$DIR/set002.zip" "$DIR/set003.zip" > "$DIR/cat.zip"; t1=$(now)
  echo "$t1 - $t0" | bc; rm -f "$DIR/cat.zip"
done | best > "$DIR/cat.t"
for i in 1 2 3 4 5; do
  t0=$(now); inner=$("$WINE" "$EXE" join "$WDIR" | tr -d '\r'); t1=$(now)
  echo "$(echo "$t1 - $t0" | bc) $inner"
done | sort -n | head -1 > "$DIR/join.t"
CAT=$(cat "$DIR/cat.t"); JOIN=$(cut -d' ' -f1 "$DIR/join.t"); INNER=$(cut -d' ' -f2 "$DIR/join.t")
printf "cat:                 %6.3f s\n" "$CAT"
printf "ReadSpan, process:   %6.3f s  (%.2f x cat)\n" "$JOIN" "$(echo "$JOIN / $CAT" | bc -l)"
printf "ReadSpan, join only: %6.3f s  (%.2f x cat)\n" "$INNER" "$(echo "$INNER / $CAT" | bc -l)"
echo "target: at most 2 x cat"
