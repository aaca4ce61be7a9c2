#!/usr/bin/env bash
# deb_test.sh - the Debian package made from this build: lintian finds no error or warning, and
# it installs, runs and purges cleanly in a throwaway Debian 12 root (clean_root_test.sh; only
# as root).
# deb_test.sh TOP BUILD_DIR
set -euo pipefail
top=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$top/tools/build-deb.sh" "$build" "$work" >/dev/null
deb=$(echo "$work"/valdorin_*.deb)
if ! said=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "FAIL lintian: $said"
  exit 1
fi
bash "$top/tests/package/clean_root_test.sh" "$deb" "$build"
