#!/usr/bin/env bash
# root_test.sh SUITE ARCH DIST BUILD_DIR - the packages of Debian's SUITE for ARCH in DIST, as a
# user gets them: in a clean root of that release and architecture (tools/debian/root.sh; arm64
# runs under qemu-user), in_root.sh installs, upgrades and purges them and runs debian/tests/.
# The reference for the title and the video's frames is BUILD_DIR's valdorin-capture, a build of
# this machine.
# Prints the install sizes. Needs root (chroot); skipped (77) otherwise.
set -euo pipefail
suite=$1 arch=$2
dist=$(cd "$3" && pwd)
build=$(cd "$4" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if [ "$(id -u)" != 0 ]; then
  echo "skipped: a root needs root here"
  exit 77
fi
. "$top/tools/debian/common.sh"
suffix=$(suite_suffix "$suite")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in=$work/root/tmp/valdorin-test
mkdir -p "$in/new" "$in/old" "$in/ref" "$work/root"

# This release's packages: named with its suffix (and no other release's).
for deb in "$dist"/valdorin*_*.deb; do
  version=$(dpkg-deb -f "$deb" Version)
  [[ $version == *-+([0-9])"$suffix" ]] || continue
  case $(dpkg-deb -f "$deb" Architecture) in "$arch" | all) cp "$deb" "$in/new/" ;; esac
done
[ "$(ls "$in/new" | wc -l)" = 3 ] || {
  echo "FAIL: $dist holds not three $suite packages for $arch: $(ls "$in/new")"
  exit 1
}

# The upgrades take the same maintainer scripts and file moves on every architecture: they are
# tried on this machine's alone, which is far quicker than one under qemu-user.
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  # The one package 1.0.0 was: the window, the capture tool and VALDORIN.EXE in valdorin.
  mkdir -p "$work/old/DEBIAN" "$in/old/1.0.0"
  for deb in "$in"/new/*.deb; do dpkg-deb -x "$deb" "$work/old"; done
  rm -rf "$work/old/usr/share/doc"
  printf 'Package: valdorin\nVersion: 1.0.0\nArchitecture: %s\nMaintainer: %s\nDescription: %s\n' \
    "$arch" "$(dpkg-deb -f "$(ls "$in"/new/*.deb | head -n 1)" Maintainer)" \
    "VALDORIN title intro, as one package" >"$work/old/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$work/old" "$in/old/1.0.0/valdorin_1.0.0_$arch.deb" >/dev/null
  # An older Debian's build of this version, the window and its data (the capture tool needs that
  # release's FFmpeg), upgraded by this release's.
  for older in $VALDORIN_SUITES; do
    [ "$older" = "$suite" ] && break
    mkdir "$in/old/$older"
    for deb in "$dist"/valdorin{,-data}_*"$(suite_suffix "$older")"_{"$arch",all}.deb; do
      [ -f "$deb" ] && cp "$deb" "$in/old/$older/"
    done
    rmdir --ignore-fail-on-non-empty "$in/old/$older"
  done
fi

(cd "$build" && ./valdorin-capture --frames 640 --png "$in/ref/title.png" &&
  ./valdorin-capture --frames 140 --video "$in/ref/title.mkv")
cp "$here/in_root.sh" "$in/"
cp -r "$top/debian/tests" "$in/tests"

tar -xf "$("$top/tools/debian/root.sh" test "$suite" "$arch")" -C "$work/root"
cp /etc/resolv.conf "$work/root/etc/resolv.conf"
in_root "$work/root" sh /tmp/valdorin-test/in_root.sh
