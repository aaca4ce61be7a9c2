#!/usr/bin/env bash
# release.sh - one command for a release of the committed HEAD: writes OUT_DIR (default dist/)
# with the Debian source package, its binary packages for every Debian release in
# tools/debian/common.sh on amd64 and arm64 (each built in a clean root of that release:
# tools/debian/build.sh), the Windows zip, the web page, the DOS zip and SHA256SUMS.
#
# The version is tools/version.sh's: the release commit (tagged v<version>) gets project()'s
# version, any other commit carries itself in it. Everything is built from the source tarball
# in fresh folders, with SOURCE_DATE_EPOCH the commit's time, file names mapped away from the
# build folder and every archive's times, order and owners fixed: two releases of one commit,
# wherever they are built, are byte-identical (tests/release/reproducible_test.sh).
#
# OUT_DIR is written only if it is new, empty, or holds an earlier release; the release then
# replaces only what the earlier one wrote and leaves anything else alone (tools/release-dir.sh).
# release.sh [OUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/dist}
fail() {
  echo "release: $*" >&2
  exit 1
}

# The output folder, checked before anything is built.
"$top/tools/release-dir.sh" check "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$top/tools/setup.sh" intro page windows release
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  fail "the checkout has uncommitted changes; a release is made of a commit"
fi
export SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
export TZ=UTC LC_ALL=C.UTF-8
umask 022
version=$("$top/tools/version.sh")
name=valdorin-$version
jobs=$(nproc)
[ "$jobs" -le 2 ] || jobs=2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
mkdir "$stage"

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
    "$top/tools/debian/build.sh" "$suite" "$arch" "$work/source" "$stage" >/dev/null
  done
done

# The native build with the web page, in Release (no debug information), the source folder's
# name mapped away from whatever the compiler writes down.
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DVALDORIN_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$src=." >/dev/null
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

(cd "$stage" && sha256sum -- * >SHA256SUMS)

"$top/tools/release-dir.sh" install "$stage" "$out"
echo "release: $version in $out"
