#!/bin/sh
# UNZDLL.DLL figures beside their references, all under the same Wine:
#   1. one 100 MiB deflated text entry: UNZDLL against a plain zlib
#      inflate-and-write loop (limit 1.1 x), and the process's peak memory
#      (limit 32 MiB);
#   2. 5,000 entries of 4 KiB, one UnzDllExec call per entry against one call
#      for all (limit 1.5 x);
#   3. 10,000 entries one call per entry against 5,000 (limit 2.2 x).
# Cases 2 and 3 extract without folder names, as the setup program does, so
# every file lands in one folder. Wine looks a missing name up by reading the
# whole folder, so creating a file there costs more the fuller the folder is;
# the context lines show that growth for one call for all, the same cases with
# 100 files per folder (folder names on), and the library's own cost per call.
# bsdtar -xf on the same archives (natively) for reference. Each time is the
# best of REPEAT runs (default 3).
# Usage: bench/unzdll/run.sh   (after tools/build.sh; BUILD_DIR as for it)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine-env.sh"
[ $# = 0 ] || { echo "usage: bench/unzdll/run.sh   (the build folder comes from BUILD_DIR)" >&2; exit 1; }
B=${BUILD_DIR:-$ROOT/build}
EXE=$B/x86_64/bench/unzdll/unzbench.exe
REPEAT=${REPEAT:-3}
[ -f "$EXE" ] || { echo "no $EXE: build first (cmake --build $B/x86_64 --target unzbench)"; exit 2; }
W=$(mktemp -d /tmp/unzbench.XXXXXX)
trap 'rm -rf "$W"' EXIT
WINEPREFIX=$(wine_prefix "$B")
export WINEPREFIX WINEDEBUG=-all
"$ROOT/tools/wine-prefix.sh" "$WINEPREFIX"

# bench MODE ZIP [dirnames]: best "<seconds> <peak MiB> <count>" of REPEAT
# runs, each into a fresh empty folder.
bench() {
  for i in $(seq "$REPEAT"); do
    rm -rf "$W/out"; mkdir "$W/out"
    (cd "$W/out" && "$WINE" "$EXE" "$@") | tr -d '\r'
  done | sort -n | head -1
}
bsdtar_time() {
  for i in $(seq "$REPEAT"); do
    rm -rf "$W/out"; mkdir "$W/out"
    s=$(date +%s.%N); (cd "$W/out" && bsdtar -xf "$1"); e=$(date +%s.%N)
    echo "$s $e" | awk '{printf "%.3f\n", $2 - $1}'
  done | sort -n | head -1
}

echo "making archives..."
(cd "$W" && "$WINE" "$EXE" make-big big.zip)
for n in 5000 10000; do
  (cd "$W" && "$WINE" "$EXE" make-many many$n.zip $n 100)
done

zlib=$(bench zlib ../big.zip)
big=$(bench dll-all ../big.zip)
all5=$(bench dll-all ../many5000.zip)
each5=$(bench dll-each ../many5000.zip)
all10=$(bench dll-all ../many10000.zip)
each10=$(bench dll-each ../many10000.zip)
dall5=$(bench dll-all ../many5000.zip dirnames)
deach5=$(bench dll-each ../many5000.zip dirnames)
deach10=$(bench dll-each ../many10000.zip dirnames)
tar_big=$(bsdtar_time "$W/big.zip")
tar5=$(bsdtar_time "$W/many5000.zip")
tar10=$(bsdtar_time "$W/many10000.zip")

echo "$zlib|$big|$all5|$each5|$all10|$each10|$dall5|$deach5|$deach10|$tar_big|$tar5|$tar10" | awk -F'|' '
function f(s, n) { split(s, a, " "); return a[n] }
function row(name, t, refname, ref, limit) {
  r = t / ref
  printf "%-44s %8.3f s   %-26s %8.3f s  %5.2f x", name, t, refname, ref, r
  if (limit) printf "  (limit %.1f x)  %s", limit, (r <= limit ? "ok" : "OVER")
  printf "\n"
}
{
  row("1. 100 MiB entry, UNZDLL", f($2, 1), "plain zlib loop", f($1, 1), 1.1)
  printf "%-44s %8.1f MiB %-26s %8.1f MiB            (limit 32 MiB)  %s\n", "   peak memory, UNZDLL process", f($2, 2), "plain zlib loop", f($1, 2), (f($2, 2) <= 32 ? "ok" : "OVER")
  row("2. 5,000 x 4 KiB, one call per entry", f($4, 1), "one call for all", f($3, 1), 1.5)
  row("3. 10,000 x 4 KiB, one call per entry", f($6, 1), "5,000, one call per entry", f($4, 1), 2.2)
  row("   context: 10,000, one call for all", f($5, 1), "5,000, one call for all", f($3, 1), 0)
  row("   100 per folder: 5,000, a call per entry", f($8, 1), "one call for all", f($7, 1), 1.5)
  row("   100 per folder: 10,000, a call per entry", f($9, 1), "5,000, one call per entry", f($8, 1), 2.2)
  printf "   library cost per call beyond one call for all: %.2f ms at 5,000 entries, %.2f ms at 10,000\n", (f($4, 1) - f($3, 1)) / 5, (f($6, 1) - f($5, 1)) / 10
  printf "   entries extracted: %d %d %d %d %d %d %d %d\n", f($2, 3), f($3, 3), f($4, 3), f($5, 3), f($6, 3), f($7, 3), f($8, 3), f($9, 3)
  printf "bsdtar -xf (native, reference): 100 MiB entry %.3f s, 5,000 entries %.3f s, 10,000 entries %.3f s\n", $10, $11, $12
}'
