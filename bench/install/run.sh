#!/bin/sh
# Install speed per file: setup.exe's install (click on "Install" to the
# "Finished" caption, driven by bench/setup's setup_bench) beside a plain
# Win32 program writing the same number of files of the same size (timed as
# a whole process, start to exit; its own inner time shown too), in paired
# runs under the same Wine:
#   5,000 x 4 KiB        setup at most 1.3 x the plain writer
#   10,000 against 5,000 setup's growth at most 1.1 x the plain writer's growth
#   one 100 MiB entry    setup at most 1.2 x the plain writer, for an entry
#                        stored as zip tools store media that does not
#                        compress ("media"), and for a deflated text entry
#                        ("large")
#   setup's peak memory  at most 32 MiB (VmHWM of its process, polled)
# Inflating is most of the deflated 100 MiB case, and the plain writer
# inflates nothing: a plain zlib inflate-and-write loop on the same entry
# (bench/unzdll's "zlib" mode, whole process) is printed beside it as context.
# The figures are medians of RUNS paired runs (default 5). The benchmark uses
# a Wine prefix of its own in which every window is unmanaged, so Wine's
# 2-second wait for a missing window manager stays out of the figures.
# Usage: bench/install/run.sh   (BUILD_DIR as for tools/build.sh; RUNS)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine-env.sh"
[ $# = 0 ] || { echo "usage: bench/install/run.sh   (the build folder comes from BUILD_DIR)" >&2; exit 1; }
B=${BUILD_DIR:-$ROOT/build}/x86_64
RUNS=${RUNS:-5}
cmake --build "$B" --target setup UNZDLL setup_bench plainwrite unzbench >/dev/null
export WINEPREFIX="$B/wineprefix-install" WINEDEBUG=-all
WORK=$(mktemp -d /tmp/installbench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
BENCH="$B/bench/setup/setup_bench.exe"
PLAIN="$B/bench/install/plainwrite.exe"
UNZBENCH="$B/bench/unzdll/unzbench.exe"
TARGET="$WINEPREFIX/drive_c/windows/h6bench"

cat >"$WORK/runs.sh" <<INNER
set -eu
"$ROOT/tools/wine-prefix.sh" "$WINEPREFIX"
"$WINE" reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$WINE" "$BENCH" make "$WORK" "$B/setup/setup.exe" "$B/unzdll/UNZDLL.DLL" >&2
now() { date +%s.%N; }
# Peak resident memory (KiB) of the setup process of this distribution:
# only a setup.exe started from this run's own folder in this run's own
# prefix, not another setup running beside it (a test, a second benchmark).
ours() {
  tr '\\0' ' ' 2>/dev/null </proc/\$1/cmdline | grep -F "$(basename "$WORK")" | grep -qF setup.exe &&
    tr '\\0' '\\n' 2>/dev/null </proc/\$1/environ | grep -qxF "WINEPREFIX=$WINEPREFIX"
}
watch_setup() {
  peak=0
  while [ ! -f "$WORK/stop" ]; do
    for p in \$(pgrep -f "setup.exe" 2>/dev/null); do
      ours \$p || continue
      h=\$(awk '/VmHWM/ { print \$2 }' /proc/\$p/status 2>/dev/null || true)
      [ -n "\$h" ] && [ "\$h" -gt "\$peak" ] && peak=\$h
    done
    echo \$peak >"$WORK/peak"
    sleep 0.05
  done
}
for run in \$(seq $RUNS); do
  for c in small5000:5000:4096 small10000:10000:4096 large:1:104857600 media:1:104857600; do
    name=\${c%%:*}; rest=\${c#*:}; files=\${rest%%:*}; size=\${rest#*:}
    rm -f "$WORK/stop" "$WORK/peak"
    watch_setup &
    setup=\$("$WINE" "$BENCH" install "$WORK/\$name" | tr -d '\r')
    touch "$WORK/stop"; wait
    rm -rf "$TARGET"
    s=\$(now)
    inner=\$("$WINE" "$PLAIN" 'C:\\windows\\h6bench' \$files \$size | tr -d '\r')
    e=\$(now)
    written=\$(ls "$TARGET" | wc -l)
    rm -rf "$TARGET"
    echo "\$name \$run \$setup \$(echo "\$s \$e" | awk '{ printf "%.3f", \$2 - \$1 }') \$inner \$(cat "$WORK/peak") \$written"
    if [ \$name = large ]; then
      rm -rf "$WORK/zout"; mkdir "$WORK/zout"
      s=\$(now)
      zl=\$(cd "$WORK/zout" && "$WINE" "$UNZBENCH" zlib ../large/_h6bench.dat | tr -d '\r')
      e=\$(now)
      echo "zlib \$run \$(echo "\$s \$e" | awk '{ printf "%.3f", \$2 - \$1 }') \$zl" >>"$WORK/zlib.txt"
    fi
  done
done
INNER
uptime
xvfb-run -a -s "-screen 0 1024x768x24" sh "$WORK/runs.sh" >"$WORK/runs.txt"
wine_server_stop
uptime

# Each line: name run setup_s setup_files plain_whole_s plain_inner_s plain_files peak_KiB plain_listed
awk -v runs="$RUNS" '
function median(list, n,   i, j, t, a) {
  n = split(list, a, " ")
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
$1 == "zlib" { zwhole = zwhole " " $3; zinner = zinner " " $4; next }
{ setup[$1] = setup[$1] " " $3; files[$1] = $4; whole[$1] = whole[$1] " " $5; inner[$1] = inner[$1] " " $6
  peak[$1] = peak[$1] " " $8; if ($4 != $7 || $9 != $7) bad = bad " " $1 }
function verdict(x, limit) { return x <= limit ? "ok" : "OVER" }
END {
  printf "medians of %d paired runs; setup: click to \"Finished\"; plain writer: whole process (inner time)\n", runs
  printf "%-11s %6s %10s %18s %7s %6s %6s\n", "case", "files", "setup (s)", "plain writer (s)", "ratio", "limit", ""
  split("small5000 small10000 large media", order, " ")
  for (k = 1; k <= 4; k++) {
    c = order[k]; S[c] = median(setup[c]); W[c] = median(whole[c]); I[c] = median(inner[c])
    limit = c == "small5000" ? 1.3 : c == "large" || c == "media" ? 1.2 : 0
    printf "%-11s %6d %10.3f %9.3f (%6.3f) %7.2f", c, files[c], S[c], W[c], I[c], S[c] / W[c]
    if (limit) printf " %6.1f %6s", limit, verdict(S[c] / W[c], limit)
    printf "\n"
  }
  gs = S["small10000"] / S["small5000"]; gw = W["small10000"] / W["small5000"]
  printf "growth 10,000 / 5,000: setup %.2f, plain writer %.2f: %.2f x (limit 1.1) %s\n", gs, gw, gs / gw, verdict(gs / gw, 1.1)
  for (k = 1; k <= 4; k++) {
    c = order[k]; p = 0; n = split(peak[c], a, " "); for (i = 1; i <= n; i++) if (a[i] > p) p = a[i]
    printf "setup peak memory, %s: %.1f MiB (limit 32) %s\n", c, p / 1024, verdict(p / 1024, 32)
  }
  if (bad != "") printf "WRONG file counts in:%s\n", bad
  printf "context, large: setup %.3f s, plain zlib inflate-and-write loop %.3f s whole (%.3f s inner): %.2f x\n", \
    S["large"], median(zwhole), median(zinner), S["large"] / median(zwhole)
}' "$WORK/zlib.txt" "$WORK/runs.txt"
