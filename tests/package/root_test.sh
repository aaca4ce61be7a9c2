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

native=$(dpkg --print-architecture)
# The upgrades take the same maintainer scripts and file moves on every architecture: they are
# tried on this machine's alone, which is far quicker than one under qemu-user.
if [ "$arch" = "$native" ]; then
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
# debian/tests/ runs through autopkgtest on this machine's architecture (below), and in in_root.sh
# on any other, where autopkgtest's runs under qemu-user would cost far more.
[ "$arch" = "$native" ] || cp -r "$top/debian/tests" "$in/tests"

tar -xf "$("$top/tools/debian/root.sh" test "$suite" "$arch")" -C "$work/root"
cp /etc/resolv.conf "$work/root/etc/resolv.conf"
in_root "$work/root" sh /tmp/valdorin-test/in_root.sh
[ "$arch" = "$native" ] || exit 0

# Then debian/tests/ through autopkgtest, in the same root with the packages purged, against this
# machine's build, and piuparts' install and purge test in a clean root again (its upgrade test
# takes the older versions from an archive, and ours are in none). Debian 13's debconf leaves its
# own work folder behind, which Debian 12's piuparts does not know yet.
dsc=
for f in "$dist"/valdorin_*.dsc; do
  if [[ $(sed -n 's/^Version: //p' "$f") == *-+([0-9])"$suffix" ]]; then dsc=$f; fi
done
unshare --mount --fork -- sh -c '
  root=$1; shift
  mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && exec "$@"' sh "$work/root" \
  autopkgtest --quiet --setup-commands="apt-get update" --env=VALDORIN_REFERENCE=/tmp/valdorin-test/ref \
  "$in"/new/*.deb "$dsc" -- chroot "$work/root" >"$work/autopkgtest.log" 2>&1 || {
  tail -n 30 "$work/autopkgtest.log"
  echo "FAIL: autopkgtest in the $suite $arch root"
  exit 1
}
echo "ok autopkgtest: $(grep -E '^programs +(PASS|FAIL)' "$work/autopkgtest.log" | tail -n 1)"
mkdir "$work/piuparts" "$work/piuparts/root"
tar -xf "$("$top/tools/debian/root.sh" test "$suite" "$arch")" -C "$work/piuparts/root"
piuparts --no-upgrade-test -d "$suite" -m "$(debian_archive)" -e "$work/piuparts/root" \
  --ignore=/var/cache/debconf/tmp.ci/ \
  --tmpdir "$work/piuparts" "$in"/new/*.deb >"$work/piuparts.log" 2>&1 || {
  grep -E 'ERROR|FAIL' "$work/piuparts.log" | tail -n 20
  echo "FAIL: piuparts in the $suite $arch root"
  exit 1
}
echo "ok piuparts: $(grep -c 'PASS:' "$work/piuparts.log") passed"
