#!/usr/bin/env bash
# fresh_machine.sh SUITE [CTEST ARGS...] - the README's Quick start as a newcomer meets it: a
# clean root of Debian's SUITE (essential packages and apt, then git), this repository's HEAD
# cloned into a folder whose path has a space and an apostrophe, no display. There
# tools/run-intro.sh must write build/title.png, equal to docs/title.png, and install none of the
# packages that only the page, the Windows build, the tests or the release need. With CTEST ARGS,
# tools/run-tests.sh then runs the tests they pick, with everything it installs.
# Prints the time each command took and the packages it added. Needs root (chroot); skipped (77)
# otherwise.
set -euo pipefail
suite=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if [ "$(id -u)" != 0 ]; then
  echo "skipped: a root needs root here"
  exit 77
fi
. "$top/tools/debian/common.sh"
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir "$root"
tar -xf "$("$top/tools/debian/root.sh" test "$suite" "$arch")" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A root thrown away afterwards needs neither dpkg's syncs to disk nor man-db's index; what is
# installed stays the same.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
in_root "$root" sh -c 'echo "man-db man-db/auto-update boolean false" | debconf-set-selections &&
  apt-get -q update && apt-get install -y -q --no-install-recommends git' \
  >"$work/git.log" 2>&1 || {
  tail -n 20 "$work/git.log"
  echo "FAIL: git does not install in the $suite root"
  exit 1
}

# What was committed, as a clone gives it.
clone="/root/a newcomer's clone/valdorin"
git clone --quiet --no-hardlinks "$top" "$root$clone"

packages() {
  in_root "$root" dpkg-query -W -f '${binary:Package}\n' | sed 's/:.*//' | sort -u
}
# A command of the README, run as a newcomer's shell would: no display, no variables of ours.
readme_command() {
  local log=$1
  shift
  in_root "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb sh -c 'cd "$1" && shift && exec "$@"' sh "$clone" "$@" >"$log" 2>&1
}

packages >"$work/before"
start=$SECONDS
readme_command "$work/intro.log" tools/run-intro.sh || {
  tail -n 30 "$work/intro.log"
  echo "FAIL: tools/run-intro.sh on Debian's $suite"
  exit 1
}
intro_time=$((SECONDS - start))
packages >"$work/intro"
comm -13 "$work/before" "$work/intro" >"$work/intro-added"

# Held to the README's picture as pixels and palette: the two libpng builds may pack them apart.
python3 "$here/same_png.py" "$root$clone/build/title.png" "$top/docs/title.png" || {
  echo "FAIL: the title picture on Debian's $suite is not docs/title.png"
  exit 1
}
said="No display to open a window on: the title screen after 640 frames is in $clone/build/title.png"
grep -q -x -F "$said" "$work/intro.log" || {
  cat "$work/intro.log"
  echo "FAIL: tools/run-intro.sh does not say where the title picture is"
  exit 1
}
# What it installed by name is the intro's list and nothing else; the rest came as what those
# packages depend on.
sed -e 's/#.*//' "$top/tools/packages/intro.txt" | awk 'NF { print $1 }' | sort -u >"$work/intro-list"
in_root "$root" apt-mark showmanual | sed 's/:.*//' | sort -u >"$work/manual"
extra=$(comm -13 "$work/before" "$work/manual" | comm -23 - "$work/intro-list" | tr '\n' ' ')
if [ -n "$extra" ]; then
  echo "FAIL: tools/run-intro.sh installed more than the intro's list: $extra"
  exit 1
fi
# None of the tools only the page, the Windows build, the tests or the release need.
for tool in emcc chromium firefox-esr wine xvfb-run weston dosbox mmdebstrap lintian piuparts \
  qemu-aarch64-static; do
  if in_root "$root" sh -c "command -v $tool" >/dev/null; then
    echo "FAIL: tools/run-intro.sh installed $tool"
    exit 1
  fi
done
echo "ok run-intro.sh on $suite $arch: the title picture after $intro_time s," \
  "$(wc -l <"$work/intro-added") packages added"

[ $# -gt 0 ] || exit 0
start=$SECONDS
status=0
readme_command "$work/tests.log" tools/run-tests.sh "$@" || status=$?
tests_time=$((SECONDS - start))
packages >"$work/tests"
if [ "$status" -ne 0 ]; then
  grep -E -A3 'tests failed|\*\*\*|FAIL' "$work/tests.log" | tail -n 40
  tail -n 20 "$work/tests.log"
  echo "FAIL: tools/run-tests.sh $* on Debian's $suite"
  exit 1
fi
echo "ok run-tests.sh $* on $suite $arch after $tests_time s," \
  "$(comm -13 "$work/intro" "$work/tests" | wc -l) packages added:" \
  "$(grep -E '^[0-9]+% tests passed' "$work/tests.log")"
