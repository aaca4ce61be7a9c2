#!/usr/bin/env bash
# build-deb.sh - the Debian package valdorin_VERSION_ARCH.deb, made from `cmake --install` of a
# build tree: dependencies computed from the programs by dpkg-shlibdeps, every file owned by root,
# times clamped to SOURCE_DATE_EPOCH (by default the commit's), so one commit gives one package.
# build-deb.sh [BUILD_DIR [OUT_DIR]]   (defaults: build/ and BUILD_DIR)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$build}
homepage=$(sed -n 's/^VALDORIN_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^#define VALDORIN_VERSION "\(.*\)"$/\1/p' "$build/generated/version.h")
arch=$(dpkg --print-architecture)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
mkdir "$work/debian"
printf 'Source: valdorin\n\nPackage: valdorin\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -eroot/usr/games/valdorin \
  -eroot/usr/games/valdorin-capture 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || {
  echo "build-deb: dpkg-shlibdeps found no dependencies" >&2
  exit 1
}

mkdir "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: valdorin
Version: $version
Architecture: $arch
Maintainer: The VALDORIN developers <valdorin@example.org>
Installed-Size: $(du -sk --apparent-size "$root/usr" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Homepage: $homepage
Description: VGA title intro with stars drifting behind it
 The title intro of VALDORIN: a bronze nameplate and a steel panel over 200
 stars in two layers, drifting one step per vertical retrace (70 Hz) until a
 key is pressed, shown in a desktop window, sharp at any size.
 .
 valdorin-capture runs the same intro without a display and writes its frames
 as raw bytes or as PNG pictures.
CONTROL
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb=$out/valdorin_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$work/package.deb" >/dev/null
mv "$work/package.deb" "$deb"
echo "build-deb: $deb"
