#!/bin/sh
# Configures and builds the three trees: build/x86_64 and build/i686 (MinGW
# cross) and build/native (host tools, fuzz targets).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B=${BUILD_DIR:-$ROOT/build}
for arch in x86_64 i686; do
  [ -f "$B/$arch/build.ninja" ] || cmake -S "$ROOT" -B "$B/$arch" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$arch.cmake"
  cmake --build "$B/$arch"
done
[ -f "$B/native/build.ninja" ] || CC=clang CXX=clang++ cmake -S "$ROOT" -B "$B/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$B/native"
