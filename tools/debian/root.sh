#!/usr/bin/env bash
# root.sh KIND SUITE ARCH [DEBIAN_DIR] - prints the path of a clean Debian root as a tarball,
# made by mmdebstrap from the archive this machine's apt sources name, cached for the day:
#   build SUITE ARCH DEBIAN_DIR  an amd64 root of SUITE with build-essential and the build
#                                dependencies in DEBIAN_DIR/control for ARCH (arm64: Debian's
#                                cross toolchain and the arm64 libraries through multiarch)
#   test SUITE ARCH              an ARCH root of SUITE with only the essential packages and apt
# Needs root. Two runs at once each make their own and the last one's rename wins. A root is
# written beside its name in the cache, locked while it is written (prune_roots removes it if the
# run is stopped), and mmdebstrap's mounts live in a mount namespace of their own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
kind=$1 suite=$2 arch=$3
native=$(dpkg --print-architecture)
site=$(debian_archive)
cache=$(root_cache)
day=$(date -u +%Y%m%d)

case $kind in
  build)
    control=$4/control
    # Named after the build dependencies and after this script, which decides what else goes in.
    key=$({ sed -n '/^Build-Depends:/,/^[A-Z]/p' "$control" | sed '$d'; cat "$0"; } |
      sha256sum | cut -c1-12)
    tarball=$cache/build-$suite-$arch-$day-$key.tar
    ;;
  test)
    tarball=$cache/test-$suite-$arch-$day.tar
    ;;
  *)
    echo "root.sh: no kind of root called $kind" >&2
    exit 2
    ;;
esac
if [ -f "$tarball" ]; then
  echo "$tarball"
  exit 0
fi

work=$(mktemp -d)
partial=$(mktemp "$cache/.new-XXXXXX.tar")
exec 8<"$partial"
flock 8
trap 'rm -rf "$work" "$partial"' EXIT
mmdebstrap() { unshare --mount --fork -- mmdebstrap "$@"; }
case $kind in
  build)
    mkdir -p "$work/src/debian"
    cp "$control" "$work/src/debian/control"
    if [ "$arch" = "$native" ]; then
      options=(--architectures="$native" --include=build-essential)
      builddep=(apt-get build-dep -y -q /tmp/valdorin-src)
    else
      foreign_arch_ready "$arch"
      options=(--architectures="$native,$arch" --include="build-essential,crossbuild-essential-$arch")
      builddep=(apt-get build-dep -y -q --host-architecture "$arch" -P nocheck /tmp/valdorin-src)
    fi
    # sbuild builds in the root as it is (build.sh), so what it would add to every build goes in
    # too: fakeroot (no longer in Debian 13's build-essential), the release's own lintian, which
    # it runs in the root after the build, and, for a cross build, the host's C++ library
    # (libstdc++-dev is virtual: the one of the release's default GCC).
    extra='apt-get install -y -q fakeroot lintian'
    [ "$arch" = "$native" ] || extra="$extra libstdc++-\$(gcc -dumpversion | cut -d. -f1)-dev:$arch"
    VALDORIN_SRC=$work/src/debian mmdebstrap --quiet --variant=apt "${options[@]}" \
      --customize-hook='mkdir -p "$1/tmp/valdorin-src" && cp -r "$VALDORIN_SRC" "$1/tmp/valdorin-src/"' \
      --customize-hook="chroot \"\$1\" ${builddep[*]}" \
      --customize-hook="chroot \"\$1\" sh -c '$extra'" \
      --customize-hook='rm -rf "$1/tmp/valdorin-src"; chroot "$1" apt-get clean' \
      "$suite" "$partial" "deb $site $suite main" >"$work/log" 2>&1 || {
      tail -n 30 "$work/log" >&2
      exit 1
    }
    ;;
  test)
    foreign_arch_ready "$arch"
    mmdebstrap --quiet --variant=apt --architectures="$arch" \
      "$suite" "$partial" "deb $site $suite main" >"$work/log" 2>&1 || {
      tail -n 30 "$work/log" >&2
      exit 1
    }
    ;;
esac
chmod 644 "$partial"
mv "$partial" "$tarball"
echo "$tarball"
