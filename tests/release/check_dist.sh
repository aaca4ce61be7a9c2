#!/usr/bin/env bash
# check_dist.sh - each artifact of a release as its user gets it, with the build's test tools:
# SHA256SUMS holds; the Debian packages (lintian ran as they were built), for every release and
# architecture, in a clean root of their own
# (tests/package/deb_test.sh); the Windows zip, unpacked into a folder whose path has spaces,
# shows the title under Wine; the page opened from dist/ runs the intro; the DOS zip's program
# runs in DOSBox and its read-me fits DOS's 80 columns; the source tarball is the commit.
# check_dist.sh DIST BUILD_DIR   (BUILD_DIR: a full build with its tests, e.g. build/)
set -euo pipefail
dist=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tools/debian/common.sh"
version=$("$top/tools/version.sh")
revision=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
revision=${revision##*-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS"
{
  printf '%s\n' SHA256SUMS "valdorin-$version-dos.zip" "valdorin-$version-windows.zip" \
    valdorin.html "valdorin_$version.orig.tar.gz"
  for suite in $VALDORIN_SUITES; do
    v=$version-$revision$(suite_suffix "$suite")
    printf '%s\n' "valdorin_$v.dsc" "valdorin_$v.debian.tar.xz" "valdorin-data_${v}_all.deb"
    for arch in amd64 arm64; do
      printf '%s\n' "valdorin_${v}_$arch.deb" "valdorin-capture_${v}_$arch.deb"
    done
  done
} | LC_ALL=C sort >"$work/expected"
(cd "$dist" && ls | LC_ALL=C sort) | diff "$work/expected" - || fail "dist/ holds other files"

# The source tarball is the commit, whole, with the version it was released as.
tar -xzf "$dist/valdorin_$version.orig.tar.gz" -C "$work"
(cd "$top" && git archive --format=tar HEAD | tar -t | grep -v '/$'; echo .tarball-version) |
  LC_ALL=C sort >"$work/commit.list"
(cd "$work/valdorin-$version" && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort) |
  diff -q "$work/commit.list" - >/dev/null || fail "the source tarball is not the commit"
[ "$(cat "$work/valdorin-$version/.tarball-version")" = "$version" ] ||
  fail "the source tarball says it is $(cat "$work/valdorin-$version/.tarball-version")"

# The clean roots take longest, mostly one core each under qemu-user: they run while the rest is
# checked, and are waited for (never left running) however this script ends.
bash "$top/tests/package/deb_test.sh" "$build" "$dist" >"$work/roots.log" 2>&1 &
roots=$!
trap 'wait "$roots" 2>/dev/null; rm -rf "$work"' EXIT

# The Windows zip, unpacked where a path has spaces and a letter beyond ASCII.
windows="$work/Program Files é"
mkdir "$windows"
unzip -q "$dist/valdorin-$version-windows.zip" -d "$windows"
for check in title messages; do
  python3 "$top/tests/sdl/wine_test.py" "$check" --exe "$windows/valdorin/valdorin-win.exe" \
    --capture "$build/valdorin-capture" --resource "$windows/valdorin/VALDORIN.EXE"
done

# The page, opened from dist/ (page_test.js copies it alone into an empty folder).
node_dir=$build/web/node
[ -d "$node_dir/node_modules" ] || fail "no puppeteer-core in $node_dir: run the web tests once"
NODE_PATH=$node_dir/node_modules VALDORIN_CHROMIUM=$(command -v chromium) \
  node "$top/tests/web/page_test.js" frames --page "$dist/valdorin.html" \
  --capture "$build/valdorin-capture" --resource "$build/VALDORIN.EXE"

# The DOS program from its zip, in DOSBox, against the headless PC's frames.
mkdir "$work/dos"
unzip -q "$dist/valdorin-$version-dos.zip" -d "$work/dos"
# DOS shows 80 columns: a line of 80 or more would wrap, and leave an empty line after it.
long=$(tr -d '\r' <"$work/dos/VALDORIN/README.TXT" | awk 'length >= 80')
[ -z "$long" ] || fail "README.TXT has lines DOS wraps: $long"
bash "$top/tests/dos/dosbox_test.sh" "$work/dos/VALDORIN/VALDORIN.EXE" "$build/tests/BRKPROBE.EXE" \
  "$build/tests/KEYPROBE.EXE" "$build/valdorin-capture" "$build/tests/compare_capture"

# Each Debian release's GCC compiled the DOS program in its valdorin-data: where it is another
# program than the one just checked, it too must run in DOSBox, tear-free at a 386's speed.
for deb in "$dist"/valdorin-data_*_all.deb; do
  rm -rf "$work/data"
  dpkg-deb -x "$deb" "$work/data"
  exe=$work/data/usr/share/games/valdorin/VALDORIN.EXE
  cmp -s "$exe" "$work/dos/VALDORIN/VALDORIN.EXE" && continue
  echo "== DOSBox: $(basename "$deb")"
  bash "$top/tests/dos/dosbox_test.sh" "$exe" "$build/tests/BRKPROBE.EXE" \
    "$build/tests/KEYPROBE.EXE" "$build/valdorin-capture" "$build/tests/compare_capture"
done
roots_status=0
wait "$roots" || roots_status=$?
cat "$work/roots.log"
[ $roots_status = 0 ] || [ $roots_status = 77 ] || fail "the Debian packages in their clean roots"
echo "ok dist"
