#!/usr/bin/env bash
# npm_install.sh - installs the browser tests' Node packages (package.json and package-lock.json,
# which lie in NODE-DIR) as NODE-DIR/node_modules, safe while other runs install or use them.
#
# One run at a time installs (a lock on NODE-DIR/install.lock); an install made from the same lock
# file is kept as it is. Otherwise npm ci installs into a fresh folder beside it, and node_modules,
# a symbolic link, is switched to that folder in one rename: nobody ever sees a half-filled
# node_modules, and a failed install leaves the last good one in place.
#
# Usage: npm_install.sh NODE-DIR   (npm is $NPM when set)
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: npm_install.sh NODE-DIR" >&2; exit 2; }
dir=$(cd -- "$1" && pwd)
npm=${NPM:-npm}
link="$dir/node_modules"
stamp=.installed-from-package-lock.json  # the lock file an install was made from, kept inside it

exec 9>>"$dir/install.lock"
flock 9

if [ -L "$link" ] && cmp -s "$dir/package-lock.json" "$link/$stamp"; then
  echo "npm_install: $link is installed from this lock file already"
  exit 0
fi

new=$(mktemp -d "$dir/install.XXXXXX")
chmod 755 "$new"
cp "$dir/package.json" "$dir/package-lock.json" "$new/"
if ! PUPPETEER_SKIP_DOWNLOAD=1 "$npm" ci --prefix "$new" --no-audit --no-fund >"$dir/npm.log" 2>&1; then
  tail -n 20 "$dir/npm.log"
  rm -rf -- "$new"
  echo "npm_install: npm ci failed (its output is in $dir/npm.log); $link is left as it was"
  exit 1
fi
cp "$dir/package-lock.json" "$new/node_modules/$stamp"

# The install a test run may still be using is kept until the next switch; older ones, and any an
# interrupted run left, go.
previous=$(readlink -- "$link" 2>/dev/null || true)
previous=$dir/${previous%/node_modules}
# A node_modules that is a folder (npm ci's own, from before) cannot be renamed over.
if [ -e "$link" ] && [ ! -L "$link" ]; then
  mv -T -- "$link" "$new.old"
  rm -rf -- "$new.old"
fi
ln -sfn -- "${new##*/}/node_modules" "$new.link"
mv -T -- "$new.link" "$link"
for old in "$dir"/install.*; do
  case $old in "$new" | "$previous" | "$dir/install.lock") ;; *) rm -rf -- "$old" ;; esac
done
echo "npm_install: $link installed from the lock file"
