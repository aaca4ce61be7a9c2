#!/usr/bin/env bash
# release.sh [DIR] - a release of the committed HEAD, in a folder of its own: DIR, which must not
# exist or be empty; by default dist/valdorin-VERSION. tools/release-build.sh writes the files.
#
# They are written into a temporary folder beside DIR (on the same file system, so it is known to
# be writable before anything is built), checked, and put in place with one rename, which fails
# if DIR has meanwhile become anything but an empty folder: a release is whole or not there, and
# nothing a release did not make is deleted or replaced. The version is tools/version.sh's; a
# checkout with changes, or anything but a git checkout, is refused.
#
# SIGTERM or SIGINT ends the build at once: it runs in a PID and mount namespace of its own (with
# its own /proc, which sbuild's user namespaces need), so that every process it started goes with
# it and no mount outlives it, and every temporary file it made is under one folder, removed at
# the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: release.sh [DIR]  (DIR: a new or empty folder; default: dist/valdorin-VERSION)"
fail() {
  echo "release: $*" >&2
  exit 1
}

case ${1:-} in
  --help | -h)
    echo "$usage"
    exit 0
    ;;
esac
if [ $# -gt 1 ] || { [ $# = 1 ] && [[ $1 == -* || -z $1 ]]; }; then
  echo "release: $usage" >&2
  exit 2
fi

# What is released: a commit, of a checkout without changes, as root (the clean roots).
if ! command -v git >/dev/null || [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" != "$top" ]; then
  fail "$top is not a git checkout; a release is made of a commit (from an unpacked source tarball, dpkg-buildpackage builds it)"
fi
[ "$(id -u)" = 0 ] || fail "needs root: the Debian packages are built in clean roots"
[ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] ||
  fail "the checkout has changes that are not committed; a release is made of a commit"
version=$("$top/tools/version.sh")
base=$(sed -n 's/^project(valdorin VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
if [ "$version" = "$base" ] && sed -n '1p' "$top/debian/changelog" | grep -q ') UNRELEASED;'; then
  fail "v$version is tagged, but debian/changelog still says UNRELEASED (dch --release, then tag)"
fi

# The folder, before anything is built: new or empty, and its parent writable.
dir=${1:-$top/dist/valdorin-$version}
if [ -L "$dir" ] || { [ -e "$dir" ] && { [ ! -d "$dir" ] || [ -n "$(ls -A -- "$dir")" ]; }; }; then
  fail "$dir already exists and is not an empty folder; name a new one"
fi
parent=$(dirname -- "$dir")
mkdir -p -- "$parent" 2>/dev/null || fail "cannot make $parent"
parent=$(cd -- "$parent" && pwd)
dir=$parent/$(basename -- "$dir")
stage=$(mktemp -d "$parent/.valdorin-release.XXXXXX" 2>/dev/null) ||
  fail "cannot write in $parent (read-only, or full?)"
work=

# Stopped, the build's first process is killed: the kernel then kills every other one in its
# PID namespace, and unshare returns once they are all gone.
builder=
stop() {
  if [ -n "$builder" ]; then
    kill -KILL $(pgrep -P "$builder") 2>/dev/null || true
    wait "$builder" 2>/dev/null || true
  fi
  exit "$1"
}
trap 'rm -rf --one-file-system -- "$stage" ${work:+"$work"}' EXIT
trap 'stop 143' TERM
trap 'stop 130' INT
trap 'stop 129' HUP

"$top/tools/setup.sh" intro page windows release
. "$top/tools/debian/common.sh"
foreign_arch_ready arm64  # binfmt_misc is the machine's, set up outside the build's namespace
prune_roots

# Every temporary file of the build goes under $work, whatever happens to the processes.
work=$(mktemp -d)
# sbuild unpacks its roots here as the subordinate ids of its user namespace, which must reach in
# as they reach into /tmp.
chmod 755 "$work"
mkdir -m 1777 "$work/tmp"
TMPDIR=$work/tmp unshare --pid --mount --mount-proc --fork --kill-child -- \
  "$top/tools/release-build.sh" "$stage" &
builder=$!
wait "$builder" || fail "the build failed; nothing was written to $dir"
builder=

(cd "$stage" && sha256sum --quiet --strict -c SHA256SUMS) || fail "the files do not match SHA256SUMS"
chmod 755 "$stage"
# rename(2) takes a new name or an empty folder's, and refuses any other.
mv -T -- "$stage" "$dir" 2>/dev/null ||
  fail "$dir was made meanwhile (by another release?); this release is not kept"
echo "release: $version in $dir"
