#!/bin/sh
# in_root.sh - runs inside the throwaway Debian root (clean_root_test.sh): installs the package
# with apt as a user would, runs the installed programs from an unrelated folder, purges it and
# looks for anything of ours left behind. Its inputs are in /tmp/valdorin-test/.
set -eu
in=/tmp/valdorin-test
fail() {
  echo "FAIL (in the clean root): $*"
  exit 1
}

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$in"/valdorin_*.deb >"$in/apt.log" 2>&1 || {
  tail -n 20 "$in/apt.log"
  fail "apt-get install"
}
mkdir -p /root/elsewhere
cd /root/elsewhere
PATH=/usr/games:$PATH

version=$(valdorin --version | head -n 1)
[ "$version" = "valdorin $(dpkg-query -W -f '${Version}' valdorin)" ] ||
  fail "valdorin --version says '$version'"

# No display here: one line saying so, status 1, and nothing else (so it loaded and started).
set +e
valdorin >"$in/out" 2>"$in/err"
status=$?
set -e
[ "$status" = 1 ] || fail "valdorin without a display: status $status"
[ "$(wc -l <"$in/err")" = 1 ] && grep -q '^valdorin: cannot open a window' "$in/err" ||
  fail "valdorin without a display said: $(cat "$in/err")"

valdorin-capture --frames 640 --png "$in/installed.png" || fail "valdorin-capture"
cmp -s "$in/installed.png" "$in/title.png" || fail "valdorin-capture shows another title"
man -w valdorin >/dev/null || fail "man -w valdorin finds no page"
man -w valdorin-capture >/dev/null || fail "man -w valdorin-capture finds no page"

# Purged, nothing of ours is left: not a file the package held, nor anything named after it.
dpkg-query -L valdorin >"$in/files"
apt-get purge -y -q valdorin >>"$in/apt.log" 2>&1 || fail "apt-get purge"
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left after the purge"
done <"$in/files"
left=$(find / -xdev -path "$in" -prune -o -iname '*valdorin*' -print)
[ -z "$left" ] || fail "left after the purge: $left"
echo "ok clean root"
