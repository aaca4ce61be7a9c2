#!/usr/bin/env bash
# check-format.sh - every C++ file but the core's is laid out as .clang-format says; prints the
# files that are not and fails. The core (C/, lowlevel/) keeps the layout it was written in.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' ':!C/' ':!lowlevel/' | xargs -0 clang-format --dry-run --Werror
