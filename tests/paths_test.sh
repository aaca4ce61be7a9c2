#!/usr/bin/env bash
# paths_test.sh - the unit and tool tests in a copy of the project whose folder's path holds what
# a shell or a build treats specially: a leading dash, spaces, an apostrophe, non-ASCII letters,
# `$`, a backquote, `&` and parentheses. The copy is the source folder's tracked files as they are
# now (every file when it is no git checkout), built with only what the unit tests need, and the
# Windows program where it has been built here.
#
# A double quote or a semicolon is left out: CMake itself cannot build in such a folder (it
# crashes reading its own dependency files, or splits the path as a list).
#
# Usage: paths_test.sh SOURCE-DIR
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: paths_test.sh SOURCE-DIR" >&2; exit 2; }
src=$(cd -- "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/valdorin-paths.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
copy="$scratch/-it's a dir/ünïcödé \$x \`q\` &(1)"
mkdir -p -- "$copy"

if command -v git >/dev/null && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A tracked file deleted in the working tree is left out, as a build there would leave it.
  git -C "$src" ls-files -z | (cd -- "$src" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
    tar -xf - -C "$copy"
else
  tar --exclude='./build*' -C "$src" -cf - . | tar -xf - -C "$copy"
fi

build="$copy/build"
log="$scratch/build.log"
if ! cmake -S "$copy" -B "$build" -DVALDORIN_WEB=OFF -DVALDORIN_BENCHMARKS=OFF -DVALDORIN_IPO=OFF \
  >"$log" 2>&1 || ! cmake --build "$build" --target unit_tests -j "$(nproc)" >>"$log" 2>&1; then
  tail -n 30 "$log"
  echo "paths_test: FAIL: the unit tests did not build in $copy"
  exit 1
fi
# Run as the suite runs them: by CTest, each in a process of its own, in the build folder.
if ! ctest --test-dir "$build" -L '^(unit|program)$' -j "$(nproc)" --output-on-failure >"$scratch/tests.log" 2>&1; then
  grep -v '^ *\(Start\|[0-9]*/[0-9]* Test .*Passed\)' "$scratch/tests.log" | tail -n 60
  echo "paths_test: FAIL: unit tests failed in $copy"
  exit 1
fi
grep 'tests passed' "$scratch/tests.log"
echo "paths_test: the unit tests pass in $copy"

# The Windows program too, where tools/build-windows.sh has been run: its resource compiler hands
# names to a shell of its own. It takes that build's SDL2.
sdl_dir=$(sed -n 's/^SDL2_DIR:[A-Z]*=//p' "$src/build-windows/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$sdl_dir" ]; then
  if ! cmake -S "$copy" -B "$copy/build-windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$copy/tools/windows-toolchain.cmake" -DSDL2_DIR="$sdl_dir" \
    >>"$log" 2>&1 ||
    ! cmake --build "$copy/build-windows" --target valdorin -j "$(nproc)" >>"$log" 2>&1; then
    tail -n 30 "$log"
    echo "paths_test: FAIL: the Windows program did not build in $copy"
    exit 1
  fi
  echo "paths_test: the Windows program builds in $copy"
fi
