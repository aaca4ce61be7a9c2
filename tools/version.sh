#!/bin/sh
# version.sh - the version of this source tree, the one name every artifact of a build carries.
# The build asks it each time it runs, so a new commit rebuilds whatever shows the version.
#
# project() in CMakeLists.txt holds the version; the commit tagged v<version> is that release and
# gets it plain. Any other commit is named after itself, by its commit time and hash, which a
# shallow clone knows as well as a full one:
#   1.1.0~git20261213.140721.c03a56cf  while debian/changelog's entry for 1.1.0 is still
#                                      UNRELEASED: sorts below the release, as apt expects
#   1.1.0+git20261214.090000.01234567  once it is released: sorts above it
# A tree with changes git sees (not yet committed) adds +dirty. Outside git, the version is what
# release.sh wrote into the source tarball's .tarball-version; without either, +unknown.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd -P)
if [ -f "$top/.tarball-version" ]; then
  cat "$top/.tarball-version"
  exit 0
fi
base=$(sed -n 's/^project(valdorin VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
[ -n "$base" ] || {
  echo "version.sh: no version in project() of $top/CMakeLists.txt" >&2
  exit 1
}
# Only this tree's own repository counts, not one that happens to hold the folder.
if ! command -v git >/dev/null 2>&1 ||
  [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" != "$top" ]; then
  echo "$base+unknown"
  exit 0
fi
dirty=
[ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] || dirty=+dirty
if [ -n "$(git -C "$top" tag --points-at HEAD --list "v$base")" ]; then
  echo "$base$dirty"
  exit 0
fi
# Short enough for Debian's package names (lintian holds their file names to 80 characters).
snapshot=git$(TZ=UTC git -C "$top" log -1 --date=format-local:%Y%m%d.%H%M%S --format=%cd).$(
  git -C "$top" rev-parse HEAD | cut -c1-8) # as many digits in any clone
if sed -n '1p' "$top/debian/changelog" | grep -q ') UNRELEASED;'; then
  echo "$base~$snapshot$dirty"
else
  echo "$base+$snapshot$dirty"
fi
