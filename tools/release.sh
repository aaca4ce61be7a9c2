#!/usr/bin/env bash
# release.sh - one command for a release of the committed HEAD: writes dist/ with the Debian
# package, the Windows zip, the web page, the DOS zip, the source tarball and SHA256SUMS.
#
# Everything is built from `git archive` of HEAD in a fresh folder, with SOURCE_DATE_EPOCH the
# commit's time, file names mapped away from the build folder and every archive's times, order
# and owners fixed: two releases of one commit, wherever they are built, are byte-identical
# (tests/release/reproducible_test.sh checks that).
# release.sh [OUT_DIR]   (default: dist/ in the checkout)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$top/dist}" && cd "${1:-$top/dist}" && pwd)
jobs=$(nproc)
"$top/tools/setup.sh"

if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  echo "release: the checkout has uncommitted changes; a release is made of a commit" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
export TZ=UTC LC_ALL=C.UTF-8
umask 022
version=$(sed -n 's/^project(valdorin VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
name=valdorin-$version

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
mkdir "$stage"

# The source tarball: git archive stamps every file with the commit's time; gzip -n leaves out
# its own name and time.
git -C "$top" archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$stage/$name.tar.gz"
tar -xzf "$stage/$name.tar.gz" -C "$work"
src=$work/$name

# The native build with the web page, in Release (no debug information), the source folder's
# name mapped away from whatever the compiler writes down.
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DVALDORIN_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$src=." >/dev/null
cmake --build "$src/build" -j "$jobs" >/dev/null
[ -f "$src/build/web/valdorin.html" ] || {
  echo "release: no web page was built (is em++ installed?)" >&2
  exit 1
}

"$src/tools/build-deb.sh" "$src/build" "$stage" >/dev/null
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
# Replaced whole: what a reader of dist/ finds is one release, never a mix.
rm -rf "$out.new"
mv "$stage" "$out.new"
rm -rf "$out"
mv "$out.new" "$out"
echo "release: $out"
(cd "$out" && ls -l)
