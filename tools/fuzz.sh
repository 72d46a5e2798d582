#!/bin/sh
# Runs every libFuzzer target of the native build (executables named fuzz_*)
# for a bounded time, seeded from its corpus folder <source>/corpus/<target>.
# Usage: tools/fuzz.sh [total-seconds]   A longer run: tools/fuzz.sh 3600
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B=${BUILD_DIR:-$ROOT/build}
TOTAL=${1:-60}
targets=$(find "$B/native" -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
[ -z "$targets" ] && { echo "no fuzz targets"; exit 0; }
n=$(echo "$targets" | wc -l)
each=$(( TOTAL / n )); [ $each -lt 5 ] && each=5
status=0
for t in $targets; do
  name=$(basename "$t")
  work="$B/native/fuzz-corpus/$name"; mkdir -p "$work"
  seeds=$(find "$ROOT" -path "$ROOT/build*" -prune -o -type d -path "*/corpus/$name" -print | head -1)
  echo "fuzzing $name for ${each}s"
  "$t" -max_total_time=$each -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       "$work" ${seeds:+"$seeds"} >"$work.log" 2>&1 || { status=1; tail -40 "$work.log"; }
done
exit $status
