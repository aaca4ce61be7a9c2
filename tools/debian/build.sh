#!/usr/bin/env bash
# build.sh SUITE ARCH SOURCE_DIR OUT_DIR - Debian's packages built from the source package in
# SOURCE_DIR (its .dsc, .orig.tar.gz and .debian.tar.xz) by dpkg-buildpackage, in a clean root of
# Debian's SUITE (root.sh) with no network, and written to OUT_DIR:
#   amd64: every package, valdorin-data (Architecture: all) with VALDORIN.EXE among them;
#   arm64: the programs only (-B), cross-built with Debian's cross toolchain; the build's own
#          tools run through qemu-user.
# For an older release (common.sh), the build is of a source package of its own, whose version
# carries the release's suffix; it goes into OUT_DIR too.
# Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
suite=$1 arch=$2
src=$(cd "$3" && pwd)
mkdir -p "$4"
out=$(cd "$4" && pwd)
native=$(dpkg --print-architecture)
suffix=$(suite_suffix "$suite")
dsc=$(ls "$src"/valdorin_*.dsc)
[ "$(echo "$dsc" | wc -l)" = 1 ] || {
  echo "build.sh: $src should hold one source package, not: $dsc" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/debian"
tar -xJf "$src"/valdorin_*.debian.tar.xz -C "$work" debian/control
root_tar=$("$here/root.sh" build "$suite" "$arch" "$work/debian")

root=$work/root
mkdir "$root"
tar -xf "$root_tar" -C "$root"
mkdir "$root/build"
files=$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$dsc")
cp "$dsc" "$root/build/"
for f in $files; do cp "$src/$f" "$root/build/"; done

nocheck=
if [ "$arch" = "$native" ]; then
  if [ -n "$suffix" ]; then
    what="-us -uc"  # a source package of this release's own, then every binary package
  else
    what="-us -uc -b"
  fi
else
  foreign_arch_ready "$arch"
  what="-us -uc -B -a $arch -Pnocheck"  # its tests are the native build's
  nocheck=nocheck
fi
cat >"$root/build/build.sh" <<SCRIPT
set -eu
cd /build
dpkg-source -x $(basename "$dsc") src >/dev/null
cd src
if [ -n "$suffix" ]; then
  version=\$(dpkg-parsechangelog -S Version)$suffix
  {
    printf 'valdorin (%s) %s; urgency=medium\n\n' "\$version" "$suite"
    printf '  * Built for Debian %s (%s).\n\n' "\$(cat /etc/debian_version)" "$suite"
    # A minute after the entry it builds, so that the newest entry is the newest in time too.
    printf ' -- %s  %s\n\n' "\$(dpkg-parsechangelog -S Maintainer)" \
      "\$(date -u -R -d @\$((\$(dpkg-parsechangelog -S Timestamp) + 60)))"
    cat debian/changelog
  } >changelog.new
  mv changelog.new debian/changelog
fi
DEB_BUILD_OPTIONS='parallel=2 noautodbgsym $nocheck' dpkg-buildpackage $what
SCRIPT
in_root "$root" sh /build/build.sh >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  echo "build.sh: the $suite $arch build failed" >&2
  exit 1
}
cd "$root/build"
for f in *.deb; do cp "$f" "$out/$f.tmp.$$" && mv "$out/$f.tmp.$$" "$out/$f"; done
if [ "$arch" = "$native" ] && [ -n "$suffix" ]; then
  for f in *"$suffix".dsc *"$suffix".debian.tar.xz; do
    cp "$f" "$out/$f.tmp.$$" && mv "$out/$f.tmp.$$" "$out/$f"
  done
fi
ls *.deb
