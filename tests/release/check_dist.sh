#!/usr/bin/env bash
# check_dist.sh - each artifact of a release as its user gets it, with the build's test tools:
# SHA256SUMS holds; the Debian package passes lintian and apt in a clean Debian 12 root; the
# Windows zip, unpacked into a folder whose path has spaces, shows the title under Wine; the page
# opened from dist/ runs the intro; the DOS zip's program runs in DOSBox; the source tarball is the
# commit.
# check_dist.sh DIST BUILD_DIR   (BUILD_DIR: a full build with its tests, e.g. build/)
set -euo pipefail
dist=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^#define VALDORIN_VERSION "\(.*\)"$/\1/p' "$build/generated/version.h")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS"
expected=$(printf '%s\n' SHA256SUMS "valdorin-$version-dos.zip" "valdorin-$version-windows.zip" \
  "valdorin-$version.tar.gz" valdorin.html "valdorin_${version}_amd64.deb" | LC_ALL=C sort)
[ "$(cd "$dist" && ls | LC_ALL=C sort)" = "$expected" ] || fail "dist/ holds: $(ls "$dist")"

# The source tarball is the commit, whole.
tar -xzf "$dist/valdorin-$version.tar.gz" -C "$work"
(cd "$top" && git archive --format=tar HEAD | tar -t | LC_ALL=C sort) >"$work/commit.list"
(cd "$work/valdorin-$version" && find . -mindepth 1 ! -type d -printf '%P\n' | LC_ALL=C sort) \
  >"$work/tarball.list"
grep -v '/$' "$work/commit.list" | diff -q - "$work/tarball.list" >/dev/null ||
  fail "the source tarball is not the commit"

bash "$top/tests/package/deb_test.sh" "$build" "$dist/valdorin_${version}_amd64.deb" ||
  [ $? = 77 ]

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
bash "$top/tests/dos/dosbox_test.sh" "$work/dos/VALDORIN/VALDORIN.EXE" "$build/tests/BRKPROBE.EXE" \
  "$build/tests/KEYPROBE.EXE" "$build/valdorin-capture" "$build/tests/compare_capture"
echo "ok dist"
