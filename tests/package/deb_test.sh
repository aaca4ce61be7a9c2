#!/usr/bin/env bash
# deb_test.sh BUILD_DIR [DIST] - Debian's packages: lintian finds no error or warning in the source
# package or any binary package, and each release's packages install, run, upgrade and purge in
# a clean root of that release and architecture (root_test.sh).
# DIST: a release (tools/release.sh), every release and architecture in it. Without it, the
# committed HEAD's source package, built for this machine's release and architecture only.
# Needs root for the roots: exit status 77 otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
if [ "$(id -u)" != 0 ]; then
  echo "skipped: the clean roots need root here"
  exit 77
fi
. "$top/tools/debian/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${2:-}" ]; then
  dist=$(cd "$2" && pwd)
  suites=$VALDORIN_SUITES
  arches="amd64 arm64"
else
  dist=$work/dist
  "$top/tools/debian/source.sh" "$dist" >/dev/null
  suites=$(. /etc/os-release && echo "$VERSION_CODENAME")
  arches=$(dpkg --print-architecture)
  mkdir "$work/source"
  cp "$dist"/valdorin_* "$work/source/"
  "$top/tools/debian/build.sh" "$suites" "$arches" "$work/source" "$dist" >/dev/null
fi

if ! said=$(lintian --fail-on error,warning "$dist"/*.dsc "$dist"/*.deb 2>&1); then
  echo "FAIL lintian: $said"
  exit 1
fi
# Two roots at a time: apt and dpkg in a root, under qemu-user for arm64, keep one core busy at
# most. The slowest (arm64) first.
for arch in $arches; do
  for suite in $suites; do echo "$arch $suite"; done
done | sort -r | (
  while read -r arch suite; do
    while [ "$(jobs -r | wc -l)" -ge 2 ]; do sleep 1; done
    log=$work/root-$suite-$arch.log
    (bash "$top/tests/package/root_test.sh" "$suite" "$arch" "$dist" "$build" >"$log" 2>&1 ||
      echo "FAIL: the $suite $arch root" >>"$log") &
  done
  wait
)
status=0
for suite in $suites; do
  for arch in $arches; do
    echo "== $suite $arch"
    cat "$work/root-$suite-$arch.log"
    ! grep -q '^FAIL' "$work/root-$suite-$arch.log" || status=1
  done
done
exit $status
