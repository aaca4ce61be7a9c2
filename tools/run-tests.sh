#!/usr/bin/env bash
# run-tests.sh - installs what the tests need (the intro, the page, the tests' and the release's
# lists in tools/packages/), builds everything and runs the tests: all of them, or those that the
# arguments, which go to ctest, pick (-L unit, -R '^window\.', -LE soak, ...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh" intro page tests release
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)" "$@"
