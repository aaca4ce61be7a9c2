#!/usr/bin/env bash
# deb_test.sh BUILD_DIR [DIST] - Debian's packages: each release's install, run, upgrade and purge
# in a clean root of that release and architecture (root_test.sh).
# DIST: a release (tools/release.sh), every release and architecture in it; lintian passed as it
# was built (tools/debian/build.sh). Without it, the committed HEAD's source package, built (and
# so checked by lintian) for this machine's release and architecture.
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

# Two roots at a time: apt and dpkg in a root, under qemu-user for arm64, keep one core busy at
# most. The slowest (arm64) first.
for arch in $arches; do
  for suite in $suites; do echo "$arch $suite"; done
done | sort -r | (
  while read -r arch suite; do
    while [ "$(jobs -r | wc -l)" -ge 2 ]; do sleep 1; done
    log=$work/root-$suite-$arch.log
    # Its input named, not left to bash: a job started after a $(jobs) can inherit the loop's
    # input and swallow the roots still to come.
    (bash "$top/tests/package/root_test.sh" "$suite" "$arch" "$dist" "$build" >"$log" 2>&1 ||
      echo "FAIL: the $suite $arch root" >>"$log") </dev/null &
  done
  wait
)
status=0
for suite in $suites; do
  for arch in $arches; do
    echo "== $suite $arch"
    log=$work/root-$suite-$arch.log
    [ -f "$log" ] || echo "FAIL: the $suite $arch root never ran" >"$log"
    cat "$log"
    ! grep -q '^FAIL' "$log" || status=1
  done
done
exit $status
