#!/bin/sh
# The main job: installs what is missing, builds everything, packages the
# Ribbons sample with mksaver, installs it with the real setup.exe under Wine
# in a prefix of its own, checks the installed files, runs the installed
# screen saver with "/s" and "/c", and leaves screenshots in build/demo/.
#
# Usage: tools/demo.sh [--auto] [--docs]
#   With no $DISPLAY everything runs in Xvfb and the windows are driven
#   automatically. With a display you press the buttons yourself, unless
#   --auto is given. --docs copies the screenshots to docs/ for the README.
#   DEMO_OS=win98 installs as on Windows 98 (default win10: Windows NT family,
#   so the files get their NT name). BUILD_DIR as for tools/build.sh.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/wine-env.sh"
B=${BUILD_DIR:-$ROOT/build}
DEMO=$B/demo
X=$B/x86_64
OS=${DEMO_OS:-win10}
NAME=Ribbons
NTNAME="Ribbons Saver"
EXTRA=RibbonsExtras
SHOTS="welcome install finished saver settings"

say() { printf '\n== %s\n' "$*"; }
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# A folder installed below the Windows directory: a readme, a subfolder, and
# enough files that the progress bar can be caught midway.
make_extra() {
  rm -rf "$DEMO/extra"
  python3 - "$DEMO/extra" <<'EOF'
import os, random, sys
root = sys.argv[1]
os.makedirs(os.path.join(root, "palettes"))
with open(os.path.join(root, "readme.txt"), "w", newline="\r\n") as f:
    f.write("Ribbons extras: colour tables and patterns used by nobody, installed to show\n"
            "how a screen saver brings folders of its own.\n")
rnd = random.Random(7)
for i in range(160):
    with open(os.path.join(root, "pattern%03d.dat" % i), "wb") as f:
        f.write(bytes(rnd.getrandbits(8) for _ in range(6000)))
for i in range(8):
    with open(os.path.join(root, "palettes", "palette%d.txt" % i), "w") as f:
        f.write("".join("%02x%02x%02x\n" % (rnd.getrandbits(8), rnd.getrandbits(8), rnd.getrandbits(8))
                        for _ in range(64)))
EOF
}

package() {
  say "packaging $NAME with mksaver"
  make_extra
  "$B/native/tools/mksaver/mksaver" --name "$NAME" --nt-name "$NTNAME" \
    --program "$X/samples/saver/ribbons.exe" --bitmap "$X/samples/saver/ribbons.bmp" \
    --build-tree "$X" --dir "$EXTRA=$DEMO/extra" --out "$DEMO/dist" --force
  ls -l "$DEMO/dist"
}

# Takes the screenshots the driver asks for until it ends.
photographer() {
  driver=$1
  while kill -0 "$driver" 2>/dev/null; do
    for req in "$DEMO"/shots/*.req; do
      [ -f "$req" ] || continue
      step=$(basename "$req" .req)
      read -r x y w h < "$req" || true
      if [ "$x" = screen ]; then
        import -window root "$DEMO/$step.png"
      else
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$DEMO/$step.png"
      fi
      mv "$req" "$DEMO/shots/$step.taken"
      : > "$DEMO/shots/$step.done"
      echo "   screenshot $DEMO/$step.png"
    done
    sleep 0.1
  done
}

same() {
  if cmp -s "$1" "$2"; then echo "ok:     $3"; else echo "FAILED: $3 ($2)"; failed=1; fi
}

check_files() {
  say "checking the installed files"
  win="$WINEPREFIX/drive_c/windows"
  base=$NTNAME
  [ "$OS" = win98 ] && base=$NAME
  same "$X/launcher/launcher.exe" "$win/$base.scr" "C:\\windows\\$base.scr is the launcher"
  same "$X/samples/saver/ribbons.exe" "$win/$base.exe" "C:\\windows\\$base.exe is the companion program"
  same "$X/samples/saver/ribbons.bmp" "$win/$base.bmp" "C:\\windows\\$base.bmp is the preview bitmap"
  if diff -r "$DEMO/extra" "$win/$EXTRA" >/dev/null; then
    echo "ok:     C:\\windows\\$EXTRA holds the extra folder ($(find "$win/$EXTRA" -type f | wc -l) files)"
  else
    echo "FAILED: C:\\windows\\$EXTRA differs from the extra folder"; failed=1
  fi
  if [ "$base" != "$NAME" ] && ls "$win/$NAME".* >/dev/null 2>&1; then
    echo "FAILED: files under the list name $NAME are left"; failed=1
  fi
}

# Wine's own fonts (MS Sans Serif, Tahoma, the Marlett glyphs of the caption
# buttons), put into the demo's prefix only so the pictures look as on Windows.
wine_fonts() {
  fonts="$DEMO/wine-fonts"
  if [ ! -f "$fonts/marlett.ttf" ]; then
    rm -rf "$fonts" "$DEMO/fonts-deb" && mkdir -p "$fonts" "$DEMO/fonts-deb"
    if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
      cp /usr/share/wine/fonts/*.ttf "$fonts/"
    elif (cd "$DEMO/fonts-deb" && apt-get download fonts-wine >/dev/null 2>&1 &&
          dpkg-deb -x fonts-wine_*.deb x); then
      cp "$DEMO"/fonts-deb/x/usr/share/wine/fonts/*.ttf "$fonts/"
    else
      echo "note: Wine's fonts (package fonts-wine) are not at hand; captions use a stand-in font"
      return 0
    fi
  fi
  cp "$fonts"/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}

# Runs on the display: a fresh prefix, setup.exe, the saver, the checks.
on_display() {
  mode=$1
  export WINEPREFIX="$DEMO/wineprefix" WINEDEBUG=-all
  say "a fresh Wine prefix in $WINEPREFIX ($OS)"
  [ -d "$WINEPREFIX" ] && { wine_server_stop; rm -rf "$WINEPREFIX"; }
  "$ROOT/tools/wine-prefix.sh" "$WINEPREFIX"
  wine_fonts
  # The distribution as a user would have it: a folder on drive C:.
  cp -r "$DEMO/dist" "$WINEPREFIX/drive_c/$NAME Setup"
  "$WINE" reg add 'HKCU\Software\Wine\AppDefaults\setup.exe' /v Version /d "$OS" /f >/dev/null 2>&1
  # No window manager in Xvfb: Wine draws the window frames itself.
  [ "$mode" = drive ] && "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

  base=$NTNAME
  [ "$OS" = win98 ] && base=$NAME
  rm -rf "$DEMO/shots"
  mkdir -p "$DEMO/shots"
  for s in $SHOTS; do rm -f "$DEMO/$s.png"; done
  watch=""
  [ "$mode" = watch ] && watch=--watch
  say "running setup.exe and the installed screen saver"
  "$WINE" "$X/tests/e2e/demo_driver.exe" "C:\\$NAME Setup" "C:\\windows\\$base.scr" \
    "$(winpath "$DEMO/shots")" $watch &
  driver=$!
  photographer $driver
  failed=0
  wait $driver || failed=1
  check_files
  wine_server_stop
  return $failed
}

if [ "${1:-}" = --on-display ]; then
  on_display "$2"
  exit $?
fi

auto=0; docs=0
for a in "$@"; do
  case $a in
    --auto) auto=1 ;;
    --docs) docs=1 ;;
    *) echo "usage: tools/demo.sh [--auto] [--docs]" >&2; exit 1 ;;
  esac
done
case $OS in win98|win10) ;; *) echo "DEMO_OS is win98 or win10" >&2; exit 1 ;; esac

say "installing what is missing"
"$ROOT/tools/deps.sh"
say "building (x86_64, i686, native) in $B"
"$ROOT/tools/build.sh"
mkdir -p "$DEMO"
package

status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$ROOT/tools/demo.sh" --on-display drive || status=1
elif [ $auto = 1 ]; then
  "$ROOT/tools/demo.sh" --on-display drive || status=1
else
  "$ROOT/tools/demo.sh" --on-display watch || status=1
fi

say "screenshots"
for s in $SHOTS; do
  if [ -f "$DEMO/$s.png" ]; then
    echo "$DEMO/$s.png"
    if [ $docs = 1 ]; then mkdir -p "$ROOT/docs"; cp "$DEMO/$s.png" "$ROOT/docs/$s.png"; fi
  else
    echo "missing: $s.png"
  fi
done
[ $status = 0 ] && echo "DEMO PASSED" || echo "DEMO FAILED"
exit $status
