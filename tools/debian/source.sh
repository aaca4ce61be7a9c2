#!/usr/bin/env bash
# source.sh OUT_DIR - the Debian source package of the committed HEAD, in OUT_DIR: the source
# tarball valdorin_VERSION.orig.tar.gz (the commit, whole, debian/ included, so that
# dpkg-buildpackage builds it with no git), valdorin_VERSION-REV.dsc and .debian.tar.xz.
# VERSION is tools/version.sh's; the tarball carries it in .tarball-version, and for a commit
# that is not the release, debian/changelog's latest entry names it too. Every time in the
# tarball is the commit's; it is the same whoever makes it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}
export TZ=UTC LC_ALL=C.UTF-8
umask 022
version=$("$top/tools/version.sh")
base=$(sed -n 's/^project(valdorin VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
entry=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
revision=${entry##*-}
if [ "${entry%-*}" != "$base" ]; then
  echo "source.sh: debian/changelog's latest entry is $entry, but project() says $base" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/valdorin-$version
git -C "$top" archive --format=tar --prefix="valdorin-$version/" HEAD | tar -x -C "$work"
echo "$version" >"$tree/.tarball-version"
if [ "$version" != "$base" ]; then
  # Named after the commit, dated when it was made, and released as the snapshot it is (lintian
  # takes an UNRELEASED entry for changes not meant to be uploaded).
  sed -i -e "1s/($entry) UNRELEASED;/($entry) unstable;/" -e "1s/($entry)/($version-$revision)/" \
    -e "0,/^ -- /s/^\( -- .*>  \).*/\1$(date -R -d "@$SOURCE_DATE_EPOCH")/" \
    "$tree/debian/changelog"
fi
orig=valdorin_$version.orig.tar.gz
(cd "$work" && tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --format=posix --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
  -c "valdorin-$version" | gzip -9n >"$orig")
(cd "$work" && dpkg-source -b "valdorin-$version" >/dev/null)
for f in "$orig" "valdorin_$version-$revision.dsc" "valdorin_$version-$revision.debian.tar.xz"; do
  cp "$work/$f" "$out/$f.tmp.$$"
  mv "$out/$f.tmp.$$" "$out/$f"
done
echo "$out/valdorin_$version-$revision.dsc"
