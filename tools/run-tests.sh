#!/usr/bin/env bash
# run-tests.sh - builds everything and runs the tests: all of them, or those that the arguments,
# which go to ctest, pick (-L unit, -R '^window\.', -LE soak, ...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh"
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)" "$@"
