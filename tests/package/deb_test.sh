#!/usr/bin/env bash
# deb_test.sh - a Debian package, by default one made from this build: lintian finds no error or
# warning, and it installs, runs and purges cleanly in a throwaway Debian 12 root
# (clean_root_test.sh; only as root, exit status 77 otherwise).
# deb_test.sh BUILD_DIR [DEB]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=${2:-}
if [ -z "$deb" ]; then
  "$top/tools/build-deb.sh" "$build" "$work" >/dev/null
  deb=$(echo "$work"/valdorin_*.deb)
fi
if ! said=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "FAIL lintian: $said"
  exit 1
fi
bash "$top/tests/package/clean_root_test.sh" "$deb" "$build"
