#!/usr/bin/env bash
# setup.sh - installs the Debian packages listed in tools/packages.txt that are not installed yet.
# A line "package command" names a package only needed when `command` is not found: npm, for
# one, comes with some builds of Node.js and conflicts with Debian's own package there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r p cmd _; do
  [ -n "$cmd" ] && command -v "$cmd" >/dev/null 2>&1 && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done < <(sed -e 's/#.*//' "$here/packages.txt" | grep -v -E '^\s*$')
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
