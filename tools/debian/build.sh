#!/usr/bin/env bash
# build.sh SUITE ARCH SOURCE_DIR OUT_DIR - Debian's packages built by sbuild from the source package
# in SOURCE_DIR (its .dsc, .orig.tar.gz and .debian.tar.xz), in a clean root of Debian's SUITE
# (root.sh) in sbuild's unshare mode, and written to OUT_DIR:
#   amd64: every package, valdorin-data (Architecture: all) with VALDORIN.EXE among them;
#   arm64: the programs only, cross-built with Debian's cross toolchain (--host).
# Then lintian checks them, the Debian release's own (it runs in the root): any error or warning
# fails the build. autopkgtest and piuparts run in the clean roots (tests/package/root_test.sh).
# For an older release (common.sh), the build is of a source package of its own, one changelog
# entry more (dch), whose version carries the release's suffix; it goes into OUT_DIR too.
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
subids_ready

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-source -x "$dsc" "$work/src" >"$work/source.log" 2>&1 || {
  cat "$work/source.log" >&2
  exit 1
}
if [ -n "$suffix" ]; then
  # Dated a minute after the entry it builds on, so that the newest entry is the newest in time.
  (
    cd "$work/src"
    when=$(date -u -R -d "@$(($(dpkg-parsechangelog -S Timestamp) + 60))")
    DEBEMAIL=$(dpkg-parsechangelog -S Maintainer) dch --force-bad-version --newversion \
      "$(dpkg-parsechangelog -S Version)$suffix" --distribution "$suite" --force-distribution \
      "Built for $suite."
    sed -i "0,/^ -- /s/^\( -- .*>  \).*/\1$when/" debian/changelog
    # An override for a tag only Debian 13's lintian has is an error to an older one.
    sed -i '/^# Debian 13 only:/,/^valdorin: appstream-metadata-validation-failed$/d' \
      debian/valdorin.lintian-overrides
  ) >"$work/dch.log" 2>&1 || {
    cat "$work/dch.log" >&2
    exit 1
  }
  (cd "$work" && dpkg-source -b src >/dev/null)
  dsc=$(ls "$work"/valdorin_*"$suffix".dsc)
  for f in "$dsc" "$work"/valdorin_*"$suffix".debian.tar.xz; do
    cp "$f" "$out/.$(basename "$f").tmp" && mv "$out/.$(basename "$f").tmp" "$out/$(basename "$f")"
  done
  cp "$src"/valdorin_*.orig.tar.gz "$work/"
fi
root_tar=$("$here/root.sh" build "$suite" "$arch" "$work/src/debian")

# The .changes names the changelog's distribution (unstable, or the older release's own).
distribution=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -S Distribution)
# The root holds the build dependencies and lintian already (root.sh), so sbuild resolves nothing:
# Debian 12's sbuild would run an apt solver of its own release, which does not run in a newer
# root.
options=(--chroot-mode=unshare --chroot="$root_tar" --dist="$distribution" --build-dir="$work/build"
  --no-source-only-changes --no-apt-update --no-apt-upgrade --no-apt-distupgrade --nolog
  --build-dep-resolver=null --bd-uninstallable-explainer=none --no-run-autopkgtest --no-run-piuparts)
build_options='parallel=2 noautodbgsym'
if [ "$arch" = "$native" ]; then
  options+=(--arch-all)
else
  # Its tests would run under qemu: they are the native build's.
  foreign_arch_ready "$arch"
  options+=(--host="$arch" --no-arch-all --profiles=cross,nocheck)
  build_options="$build_options nocheck"
fi
if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]]; then
  # Debian's word for "no tests": the build's own and lintian after it are left out.
  build_options="$build_options nocheck"
  options+=(--no-run-lintian)
  [ "$arch" != "$native" ] || options+=(--profiles=nocheck)
else
  options+=(--run-lintian --lintian-opt=--fail-on=error,warning --lintian-opt=--display-info
    --lintian-opt=--pedantic)
fi
mkdir "$work/build"
# sbuild reads its configuration through Perl code it writes with the file's name in quotes, which
# a quote in the checkout's path would end: it is handed an open file's name instead.
SBUILD_CONFIG=/dev/fd/3 DEB_BUILD_OPTIONS=$build_options \
  sbuild "${options[@]}" "$dsc" >"$work/sbuild.log" 2>&1 3<"$here/sbuild.conf" || {
  grep -E '^(E|W): |^FAIL|Status: ' "$work/sbuild.log" | tail -n 30 >&2 || true
  tail -n 20 "$work/sbuild.log" >&2
  echo "build.sh: the $suite $arch build failed (sbuild)" >&2
  exit 1
}
cd "$work/build"
for f in *.deb; do cp "$f" "$out/.$f.tmp" && mv "$out/.$f.tmp" "$out/$f"; done
ls *.deb
grep -E '^[EWIPX]: valdorin' "$work/sbuild.log" || true  # what lintian said
