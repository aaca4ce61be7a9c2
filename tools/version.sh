#!/bin/sh
# version.sh - the version of this source tree, the one name every artifact of a build carries.
# project() in CMakeLists.txt holds the version; the commit tagged v<version> is that release
# and gets it plain. Any other commit carries itself in its version, so that one name never names
# two builds: after the tag, 1.1.0+3.g<commit> (as git describe counts); before it,
# 1.1.0~git<commits>.g<commit>, which sorts below the release, as apt expects of a snapshot.
# Outside git (an unpacked release tarball) the version is what release.sh wrote into
# .tarball-version.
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
if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" != "$top" ]; then
  echo "$base"
  exit 0
fi
if git -C "$top" describe --tags --exact-match --match "v$base" HEAD >/dev/null 2>&1; then
  echo "$base"
elif described=$(git -C "$top" describe --tags --abbrev=12 --match "v$base" HEAD 2>/dev/null); then
  # v1.1.0-3-gabcdef012345
  rest=${described#"v$base-"}
  echo "$base+${rest%%-*}.${rest#*-}"
else
  echo "$base~git$(git -C "$top" rev-list --count HEAD).g$(git -C "$top" rev-parse --short=12 HEAD)"
fi
