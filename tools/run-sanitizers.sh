#!/usr/bin/env bash
# run-sanitizers.sh - builds the host code with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs the whole test suite there. The DOSBox and Wine tests are left out:
# they spend their time in DOSBox and in the Windows build, not in this build's code, and the plain
# build runs them; so is the paths test, which builds a plain copy of its own. Extra arguments go
# to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-asan"
"$top/tools/setup.sh" intro tests
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDORIN_SANITIZE=ON \
  -DVALDORIN_BENCHMARKS=OFF -DVALDORIN_WEB=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
# SDL starts D-Bus in the window program, and libdbus keeps a buffer for the life of the process.
printf 'leak:libdbus-1.so\n' >"$build/lsan.supp"
# The sanitizers split their options at spaces, commas and colons, except within quotes; a path
# CMake can build in holds no double quote.
export LSAN_OPTIONS="suppressions=\"$build/lsan.supp\":print_suppressions=0"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The window checks on Wayland (wayland, and fullscreen, which needs a window manager) are left
# out too: SDL's Wayland driver, its decorations library and GL in software keep memory past the
# end of the process, some of it in libraries unloaded by then. The package is built and installed
# from the plain build, and the fresh machines build their own clones.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
  -E '^(dosbox_|window\.(wayland|fullscreen)$)' -LE '^(windows|paths|package|clean_root)$' "$@"
