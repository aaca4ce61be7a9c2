#!/bin/sh
# in_root.sh - runs inside a throwaway Debian root (root_test.sh), with its inputs in
# /tmp/valdorin-test/: new/ (the packages under test), old/ (packages to upgrade from, each set
# in a folder of its own), tests/ (debian/tests/) and ref/ (the title and video of this machine's
# build). What Debian's tools do not do, for every release and architecture: it measures what
# `apt install` of each program brings, upgrades from each older set, which is in no archive
# piuparts could take it from, and runs debian/tests/ against the reference; piuparts and
# autopkgtest themselves run on amd64 only (tools/debian/build.sh), so after each purge it also
# checks that nothing of ours is left, as piuparts would.
set -eu
in=/tmp/valdorin-test
export DEBIAN_FRONTEND=noninteractive
fail() {
  echo "FAIL (in the $(cat /etc/debian_version) root, $(dpkg --print-architecture)): $*"
  exit 1
}
# Recommended packages come along only where a user's apt is measured (measure).
apt() {
  apt-get -y -q -o APT::Install-Recommends="${recommends:-false}" "$@" >>"$in/apt.log" 2>&1 || {
    tail -n 20 "$in/apt.log"
    fail "apt-get $*"
  }
}
installed() { dpkg-query -W -f '${db:Status-Abbrev}${binary:Package}\n' | sed -n 's/^ii *//p'; }
packages() { installed | wc -l; }
usr_kb() { du -sxk /usr | cut -f1; }
new() { ls "$in"/new/"$1"_*.deb; }

# Purged, nothing of ours is left: not a file the packages held, nor anything named after them.
purge_all() {
  dpkg-query -W -f '${binary:Package}\n' 'valdorin*' 2>/dev/null >"$in/ours" || true
  [ -s "$in/ours" ] || return 0
  for p in $(cat "$in/ours"); do dpkg-query -L "$p"; done >"$in/files" 2>/dev/null || true
  apt purge --autoremove $(cat "$in/ours")
  while read -r path; do
    [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left after the purge"
  done <"$in/files"
  left=$(find / -xdev -path "$in" -prune -o -iname '*valdorin*' -print)
  [ -z "$left" ] || fail "left after the purge: $left"
  # What the root had before, less what apt keeps as recommended by the essential packages.
  installed | diff "$in/base" - | sed -n 's/^> //p' >"$in/kept"
  ! grep -i valdorin "$in/kept" || fail "the purge left $(cat "$in/kept")"
}

# A throwaway root needs neither dpkg's syncs nor man-db's index (man -w reads the pages' folders):
# both cost minutes under qemu-user.
echo force-unsafe-io >/etc/dpkg/dpkg.cfg.d/unsafe-io
echo 'man-db man-db/auto-update boolean false' | debconf-set-selections
apt update
installed >"$in/base"
base_packages=$(packages)
base_kb=$(usr_kb)

# measure NAME DEBS...: what a user's `apt install` of the packages brings, recommended ones too.
measure() {
  local name=$1
  shift
  recommends=true
  apt install "$@"
  recommends=false
  echo "size $name: $(($(packages) - base_packages)) packages, /usr +$(($(usr_kb) - base_kb)) kB"
}

# What a user's `apt install valdorin` brings, and that no FFmpeg library is among it.
measure valdorin "$(new valdorin)" "$(new valdorin-data)"
ffmpeg=$(dpkg-query -W -f '${db:Status-Abbrev}${binary:Package}\n' 'libavcodec[0-9]*' \
  'libavformat[0-9]*' 'libavutil[0-9]*' 'libavfilter[0-9]*' 'libavdevice[0-9]*' \
  'libswscale[0-9]*' 'libswresample[0-9]*' 'libpostproc[0-9]*' 2>/dev/null | grep '^ii' || true)
[ -z "$ffmpeg" ] || fail "apt install valdorin brought FFmpeg: $ffmpeg"
purge_all
base_packages=$(packages)
base_kb=$(usr_kb)

measure valdorin-capture "$(new valdorin-capture)" "$(new valdorin-data)"

# debian/tests/ with what its control file names, as autopkgtest would run them (where it does
# not: root_test.sh).
if [ -d "$in/tests" ]; then
  depends=$(sed -n 's/^Depends: //p' "$in/tests/control" | tr ',' '\n' | sed 's/ //g' | grep -v '^valdorin')
  apt install "$(new valdorin)" $depends
  AUTOPKGTEST_TMP=$(mktemp -d) VALDORIN_REFERENCE=$in/ref sh "$in/tests/programs" ||
    fail "debian/tests/programs"
fi
# With its data removed by force, a program says which package brings VALDORIN.EXE.
dpkg --remove --force-depends valdorin-data >>"$in/apt.log" 2>&1 || fail "dpkg --remove valdorin-data"
status=0
(cd /tmp && /usr/games/valdorin-capture --frames 1 --png x.png) >/dev/null 2>"$in/err" || status=$?
[ "$status" = 1 ] && grep -q ' (the package valdorin-data installs it)$' "$in/err" ||
  fail "without valdorin-data, status $status: $(cat "$in/err")"
dpkg -i "$(new valdorin-data)" >>"$in/apt.log" 2>&1 || fail "dpkg -i valdorin-data"
purge_all

# Over each older set (the single package 1.0.0 was, an older Debian's build): an upgrade.
for old in "$in"/old/*/; do
  [ -d "$old" ] || continue
  apt install "$old"*.deb
  apt install "$(new valdorin)" "$(new valdorin-capture)" "$(new valdorin-data)"
  for deb in "$in"/new/*.deb; do
    want="$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version) "
    have=$(dpkg-query -W -f '${Package} ${Version} ' "$(dpkg-deb -f "$deb" Package)")
    [ "$have" = "$want" ] || fail "after the upgrade from $(basename "$old"): $have, not $want"
  done
  [ "$(dpkg -S /usr/share/games/valdorin/VALDORIN.EXE)" = "valdorin-data: /usr/share/games/valdorin/VALDORIN.EXE" ] ||
    fail "after the upgrade from $(basename "$old"): $(dpkg -S /usr/share/games/valdorin/VALDORIN.EXE)"
  echo "ok upgrade from $(basename "$old")"
  purge_all
done

echo "ok clean root"
