#!/usr/bin/env bash
# setup.sh PURPOSE... - installs the Debian packages that the purposes need and that are not
# installed yet. Each purpose is a list, tools/packages/PURPOSE.txt: intro (the build, the window
# and the capture), page, windows, tests, release. A line "package command" names a package only
# needed when `command` is not found: npm, for one, comes with some builds of Node.js and
# conflicts with Debian's own package there.
#
# Another apt at work (a second set-up, unattended upgrades) holds apt's locks: the set-up says so
# and waits for them, up to SETUP_APT_WAIT seconds (default 900), then gives up with apt's word.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: setup.sh PURPOSE... (of: $(cd "$here/packages" && ls -- *.txt | sed 's/\.txt$//' | paste -sd ' '))" >&2
  exit 2
}
[ $# -gt 0 ] || usage
lists=()
for purpose; do
  case $purpose in */* | .* | -* | '') usage ;; esac
  [ -f "$here/packages/$purpose.txt" ] || usage
  lists+=("$here/packages/$purpose.txt")
done
missing=()
while read -r p cmd _; do
  [ -n "$cmd" ] && command -v "$cmd" >/dev/null 2>&1 && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done < <(sed -e 's/#.*//' "${lists[@]}" | grep -v -E '^\s*$' | sort -u)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
wait_for=${SETUP_APT_WAIT:-900}
case $wait_for in '' | *[!0-9]*) echo "setup: SETUP_APT_WAIT must be whole seconds" >&2; exit 2 ;; esac
deadline=$((SECONDS + wait_for))

# apt-get waits for dpkg's lock itself when given a time; the lock on the package lists, which
# `apt-get update` takes, it does not wait for: that run is tried again while the lock is held.
apt() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$((deadline - SECONDS))" "$@"
}
update() {
  local said="" out status
  while :; do
    status=0
    out=$(apt -q update 2>&1) || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' <<<"$out" || [ "$SECONDS" -ge "$deadline" ]; then
      printf '%s\n' "$out"
      return "$status"
    fi
    if [ -z "$said" ]; then
      echo "setup: another apt holds its lock; waiting up to $((deadline - SECONDS)) s for it"
      said=1
    fi
    sleep 2
  done
}

echo "setup: installing ${missing[*]}"
update
apt install -y -q --no-install-recommends "${missing[@]}"
