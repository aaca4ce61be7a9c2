#!/usr/bin/env bash
# release-build.sh STAGE - every artifact of a release of the committed HEAD, written into the
# empty folder STAGE: the Debian source package, its binary packages for every Debian release in
# tools/debian/common.sh on amd64 and arm64 (each built in a clean root of that release:
# tools/debian/build.sh), the Windows zip, the web page, the DOS zip and SHA256SUMS.
# tools/release.sh runs it and puts STAGE in place; on its own it is for whoever wants the files.
#
# Everything is built from the source tarball in fresh folders, with SOURCE_DATE_EPOCH the
# commit's time, file names mapped away from the build folder and every archive's times, order
# and owners fixed: two releases of one commit, wherever they are built, are byte-identical
# (tests/release/reproducible_test.sh). Needs root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$(cd "$1" && pwd)
fail() {
  echo "release: $*" >&2
  exit 1
}
export SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
export TZ=UTC LC_ALL=C.UTF-8
umask 022
version=$("$top/tools/version.sh")
name=valdorin-$version
jobs=$(nproc)
[ "$jobs" -le 2 ] || jobs=2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Debian source package; its tarball is the commit, whole, and everything else is built
# from that tarball unpacked.
"$top/tools/debian/source.sh" "$stage" >/dev/null
tar -xzf "$stage/valdorin_$version.orig.tar.gz" -C "$work"
src=$work/$name

# Debian's packages, each release's in a root of its own.
. "$top/tools/debian/common.sh"
mkdir "$work/source"
cp "$stage"/valdorin_* "$work/source/"
for suite in $VALDORIN_SUITES; do
  for arch in amd64 arm64; do
    start=$SECONDS
    "$top/tools/debian/build.sh" "$suite" "$arch" "$work/source" "$stage" >/dev/null
    echo "release: the $suite $arch packages built and checked in $((SECONDS - start)) s"
  done
done
start=$SECONDS

# The native build with the web page, in Release (no debug information), the source folder's
# name mapped away from whatever the compiler writes down (given as a file CMake reads, so that a
# folder with spaces in its path stays one argument).
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DVALDORIN_BENCHMARKS=OFF -DCMAKE_PROJECT_INCLUDE="$top/tools/prefix-map.cmake" >/dev/null
cmake --build "$src/build" -j "$jobs" >/dev/null
[ -f "$src/build/web/valdorin.html" ] || fail "no web page was built (is em++ installed?)"
cp "$src/build/web/valdorin.html" "$stage/valdorin.html"

# A zip of `folder` inside `root`, its files in name order, every time the commit's.
reproducible_zip() {
  local root=$1 folder=$2 zip=$3
  find "$root/$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$root" && find "$folder" -print | LC_ALL=C sort | zip -q -X -9 -D "$zip" -@)
}

# The DOS zip: the program and a read-me DOS can show (CRLF, 80 columns, 8.3 names).
mkdir -p "$work/dos/VALDORIN"
cp "$src/build/VALDORIN.EXE" "$work/dos/VALDORIN/"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$src/dos/readme.txt" >"$work/dos/VALDORIN/README.TXT"
reproducible_zip "$work/dos" VALDORIN "$stage/$name-dos.zip"

# The Windows zip: the cross build of this same source (its SDL2 comes from the shared cache).
"$src/tools/build-windows.sh" >/dev/null
mkdir -p "$work/windows/valdorin"
cp "$src/build-windows/valdorin-win.exe" "$src/build/VALDORIN.EXE" "$work/windows/valdorin/"
sed 's/$/\r/' "$src/tools/windows-readme.txt" >"$work/windows/valdorin/README.txt"
reproducible_zip "$work/windows" valdorin "$stage/$name-windows.zip"

echo "release: the page, the DOS zip and the Windows zip built in $((SECONDS - start)) s"
(cd "$stage" && sha256sum -- * >SHA256SUMS)
