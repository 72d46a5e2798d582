#!/bin/sh
# Signs a Ribbons distribution and its one-file program through mksaver's
# --sign-command with osslsigncode and a certificate made here, checks every
# signature, then has the one-file test install from the signed program under
# Wine (and keep a copy of what it unpacked, whose signatures are checked too).
# Usage: signed-run.sh NATIVE_MKSAVER BUILD_TREE ONEFILE_TEST WORK
# Exit 77: no native mksaver (tools/build.sh builds it beside this tree).
set -eu
mksaver=$1 tree=$2 test=$3 work=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -x "$mksaver" ] || { echo "signed-run: no native mksaver at $mksaver"; exit 77; }
rm -rf "$work"
mkdir -p "$work/extra/levels" "$work/data"
cd "$work"
printf 'extras\r\n' >extra/readme.txt
printf 'one level down' >extra/levels/deep.txt
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Saver kit test signer" -addext extendedKeyUsage=codeSigning 2>openssl.log ||
  { cat openssl.log; exit 1; }

sign="osslsigncode sign -certs $work/cert.pem -key $work/key.pem -n Ribbons -in {} -out {}.signed && mv {}.signed {}"
"$mksaver" --name OneRib --nt-name "One Ribbons" --program "$tree/samples/saver/ribbons.exe" \
  --bitmap "$tree/samples/saver/ribbons.bmp" --build-tree "$tree" --dir "OneRibExtra=$work/extra" \
  --out "$work/dist" --one-file "$work/Get OneRib.exe" --sign-command "$sign"

verify() {
  for f in "$@"; do
    osslsigncode verify -CAfile "$work/cert.pem" -in "$f" >verify.log 2>&1 ||
      { cat verify.log; echo "signed-run: signature of $f does not verify"; exit 1; }
    echo "signed-run: verified $f"
  done
}
(cd data && bsdtar -xf ../dist/_data.dat)
verify dist/setup.exe dist/UNZDLL.DLL data/OneRib.scr data/OneRib.exe "Get OneRib.exe"

ONEFILE_PROGRAM="$work/Get OneRib.exe" ONEFILE_DIST="$work/dist" ONEFILE_KEEP="$work/unpacked" \
  "$root/cmake/wine-run.sh" "$test" --gtest_filter='OneFile.InstallsThroughSetupsWindow*:OneFile.PassesSetups*'
verify unpacked/setup.exe unpacked/UNZDLL.DLL
