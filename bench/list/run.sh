#!/bin/sh
# Lists an archive of 65,535 entries with bench_list.exe under Wine (a whole
# process each time, start-up included) and with `bsdtar -tf`, several runs
# each, and prints the best times side by side.
# Usage: bench/list/run.sh [runs]   (default 5; BUILD_DIR as for tools/build.sh)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine-env.sh"
case ${1:-5} in
  *[!0-9]*|0) echo "usage: bench/list/run.sh [runs]   (runs: a whole number; the build folder comes from BUILD_DIR)" >&2; exit 1 ;;
esac
[ $# -le 1 ] || { echo "usage: bench/list/run.sh [runs]   (the build folder comes from BUILD_DIR)" >&2; exit 1; }
B=${BUILD_DIR:-$ROOT/build}
RUNS=${1:-5}
EXE="$B/x86_64/bench/list/bench_list.exe"
cmake --build "$B/x86_64" --target bench_list >/dev/null
WINEPREFIX=$(wine_prefix "$B")
export WINEPREFIX WINEDEBUG=-all
"$ROOT/tools/wine-prefix.sh" "$WINEPREFIX"
# On the prefix's C: drive, whose volume Wine can describe.
WORK="$WINEPREFIX/drive_c/bench_list.$$"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT
ZIP="$WORK/entries.zip"
WINZIP="C:\\bench_list.$$\\entries.zip"
"$WINE" "$EXE" --make "$WINZIP" 65535

now() { date +%s%N; }
best() {  # best of RUNS runs of "$@", in milliseconds
  b=
  i=0
  while [ $i -lt "$RUNS" ]; do
    t0=$(now); "$@" >/dev/null; t1=$(now)
    ms=$(( (t1 - t0) / 1000000 ))
    [ -z "$b" ] || [ $ms -lt $b ] && b=$ms
    i=$((i + 1))
  done
  echo $b
}
count=$("$WINE" "$EXE" "$WINZIP" | tr -d '\r')
lines=$(bsdtar -tf "$ZIP" | wc -l)
ours=$(best "$WINE" "$EXE" "$WINZIP")
theirs=$(best bsdtar -tf "$ZIP")
echo "archive: 65535 entries, $(stat -c %s "$ZIP") bytes; listed: component $count, bsdtar $lines"
printf '%-28s %8s ms\n' "component (Wine process)" "$ours" "bsdtar -tf" "$theirs"
echo "ratio: $(awk "BEGIN { printf \"%.2f\", $ours / $theirs }") (target: at most 0.50)"
