#!/usr/bin/env bash
# clean_root_test.sh - the Debian package as a user installs it: in a throwaway Debian 12 root
# made by mmdebstrap from the archive this machine's apt sources name, apt installs the package
# and its dependencies, the programs run from an unrelated folder, and a purge leaves nothing.
# Needs root (mmdebstrap makes the root with chroot); skipped (77) otherwise.
# clean_root_test.sh DEB BUILD_DIR
set -euo pipefail
deb=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" != 0 ]; then
  echo "skipped: mmdebstrap needs root here"
  exit 77
fi
[ -f "$deb" ] || {
  echo "FAIL: no package at $deb (tools/build-deb.sh makes it)"
  exit 1
}

# The archive this machine installs from: the first suite without a dash (bookworm, not
# bookworm-updates), as tools/build-windows.sh finds it. The root is always Debian 12.
site=$(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
  awk '$2 !~ /[-\/]/ { print $1; exit }')
[ -n "$site" ] || {
  echo "FAIL: no Debian archive in this machine's apt sources"
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
cp "$deb" "$here/in_root.sh" "$work/in/"
(cd "$build" && ./valdorin-capture --frames 640 --png "$work/in/title.png")

# --variant=apt: essential packages and apt only; man-db for man -w. The root is thrown away:
# mmdebstrap writes it as a tarball to /dev/null once the hooks have run.
mmdebstrap --quiet --variant=apt --include=man-db \
  --customize-hook='mkdir -p "$1/tmp/valdorin-test"' \
  --customize-hook="copy-in $work/in/. /tmp/valdorin-test" \
  --customize-hook='chroot "$1" sh /tmp/valdorin-test/in_root.sh' \
  bookworm /dev/null "deb $site bookworm main"
