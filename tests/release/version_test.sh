#!/usr/bin/env bash
# version_test.sh - no version name names two builds (tools/version.sh, cmake/version.cmake), in a
# small repository of its own: a shallow clone names a commit as a full clone does, a modified
# tree, a tree without git and one without git on PATH are told apart, snapshots sort below the
# release until it is out and above it after, and a build after one more commit shows the new
# name everywhere without CMake being run again.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL $*"
  status=1
}
check() { # name got want
  if [ "$2" = "$3" ]; then echo "ok $1: $2"; else fail "$1: $2, not $3"; fi
}
git() { command git -c advice.detachedHead=false -c user.name=test -c user.email=test@test.invalid "$@"; }

repo="$work/repo é"
mkdir -p "$repo/tools" "$repo/cmake" "$repo/debian"
cp "$top/tools/version.sh" "$repo/tools/"
cp "$top/cmake/version.cmake" "$top/cmake/version.h.in" "$repo/cmake/"
base=$(sed -n 's/^project(valdorin VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
cat >"$repo/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.17)
project(valdorin VERSION $base LANGUAGES CXX)
include(cmake/version.cmake)
add_executable(says_version says_version.cpp)
target_link_libraries(says_version valdorin_version)
valdorin_versioned(\${PROJECT_SOURCE_DIR}/page.in \${CMAKE_BINARY_DIR}/page.txt)
add_custom_target(versioned_page ALL DEPENDS \${CMAKE_BINARY_DIR}/page.txt)
add_dependencies(versioned_page valdorin_version_files)
EOF
printf '#include <cstdio>\n#include "version.h"\nint main() { std::puts(VALDORIN_VERSION); }\n' \
  >"$repo/says_version.cpp"
echo 'version @VALDORIN_FULL_VERSION@' >"$repo/page.in"
echo "valdorin ($base-1) UNRELEASED; urgency=medium" >"$repo/debian/changelog"
git -C "$repo" init -q
git -C "$repo" add -A
GIT_COMMITTER_DATE='2026-12-01T10:00:00Z' git -C "$repo" commit -q -m one
v() { "$1/tools/version.sh"; }
hash() { command git -C "$repo" rev-parse HEAD | cut -c1-8; }

before=$base~git20261201.100000.$(hash)
check "a commit before the release" "$(v "$repo")" "$before"
git clone -q --depth 1 "file://$repo" "$work/shallow"
check "the same commit, shallow" "$(v "$work/shallow")" "$before"
echo changed >>"$repo/page.in"
check "modified" "$(v "$repo")" "$before+dirty"
git -C "$repo" checkout -q page.in

# Without git: the source tarball's own file, or nothing known.
mkdir "$work/archive"
command git -C "$repo" archive HEAD | tar -x -C "$work/archive"
check "no repository" "$(v "$work/archive")" "$base+unknown"
echo "$before" >"$work/archive/.tarball-version"
check "a source tarball" "$(v "$work/archive")" "$before"
mkdir "$work/bin"
for tool in sh sed cat dirname grep cut; do ln -s "$(command -v "$tool")" "$work/bin/"; done
check "git not on PATH" "$(PATH=$work/bin v "$repo")" "$base+unknown"

# The release: its changelog entry released, the commit tagged; then one more commit.
sed -i 's/UNRELEASED/unstable/' "$repo/debian/changelog"
GIT_COMMITTER_DATE='2026-12-02T10:00:00Z' git -C "$repo" commit -q -am release
git -C "$repo" tag "v$base"
check "the release" "$(v "$repo")" "$base"
git clone -q --depth 1 --branch "v$base" "file://$repo" "$work/shallow-release"
check "the release, shallow" "$(v "$work/shallow-release")" "$base"
echo changed >>"$repo/page.in"
check "the release, modified" "$(v "$repo")" "$base+dirty"
git -C "$repo" checkout -q page.in
echo more >>"$repo/page.in"
GIT_COMMITTER_DATE='2026-12-03T10:00:00Z' git -C "$repo" commit -q -am after
after=$base+git20261203.100000.$(hash)
check "a commit after the release" "$(v "$repo")" "$after"
git clone -q --depth 1 "file://$repo" "$work/shallow-after"
check "the same commit, shallow" "$(v "$work/shallow-after")" "$after"

# As apt sorts them, Debian's revision added.
for pair in "$before-1 lt $base-1" "$after-1 gt $base-1" "$before-1 lt $after-1"; do
  if dpkg --compare-versions $pair; then echo "ok $pair"; else fail "not $pair"; fi
done

# lintian holds a package's file name to 80 characters, its architecture counted as the longest
# Debian has (kfreebsd-amd64); the longest is Debian 12's valdorin-capture.
name=valdorin-capture_$after-1~deb12u1_kfreebsd-amd64.deb
if [ ${#name} -le 80 ]; then echo "ok a snapshot's package name: ${#name} characters"; else
  fail "$name is longer than 80 characters"
fi

# A build after one more commit, without configuring again: the program and the page it made
# name the new commit.
cmake -S "$repo" -B "$work/build" >/dev/null
cmake --build "$work/build" >/dev/null
check "the build" "$("$work/build/says_version"):$(head -n 1 "$work/build/page.txt")" "$after:version $after"
GIT_COMMITTER_DATE='2026-12-04T10:00:00Z' git -C "$repo" commit -q --allow-empty -m next
next=$base+git20261204.100000.$(hash)
cmake --build "$work/build" >/dev/null
check "the build after a commit" "$("$work/build/says_version"):$(head -n 1 "$work/build/page.txt")" \
  "$next:version $next"
exit $status
