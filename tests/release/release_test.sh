#!/usr/bin/env bash
# release_test.sh - tools/release.sh's command line and its output folder, against a stand-in for
# the build (tools/release-build.sh) in a small copy of the project: which folders it takes and
# which it refuses (in one line, before anything is built, leaving them as they were), two
# releases into one folder at once, a stopped release, and TMPDIR with a space in it.
# Needs root (release.sh does): exit status 77 otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" != 0 ]; then
  echo "skipped: release.sh needs root"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL $*"
  status=1
}

# The project, as far as release.sh looks at it, with a build that writes two files (its own
# process id in each) after STANDIN_SLEEP seconds, and notes each of its processes and a
# temporary file in STANDIN_LOG.
tree="$work/project é"
mkdir -p "$tree/tools/debian" "$tree/debian"
cp "$top/tools/release.sh" "$top/tools/version.sh" "$tree/tools/"
sed -n '/^project(/p' "$top/CMakeLists.txt" >"$tree/CMakeLists.txt"
sed -n '1p' "$top/debian/changelog" >"$tree/debian/changelog"
printf '#!/bin/sh\n' >"$tree/tools/setup.sh"
printf 'foreign_arch_ready() { :; }\nprune_roots() { :; }\n' >"$tree/tools/debian/common.sh"
cat >"$tree/tools/release-build.sh" <<'STANDIN'
#!/bin/sh
set -e
echo started >>"$STANDIN_LOG"
# A process whose parent has gone, as a build's daemons and orphans are, and a temporary file.
sh -c 'echo orphan >>"$STANDIN_LOG"; sleep "$STANDIN_SLEEP" & exit 0'
mktemp >>"$STANDIN_LOG"
sleep "$STANDIN_SLEEP"
echo "$$" >"$1/a.deb"
echo "$$" >"$1/b.zip"
(cd "$1" && sha256sum -- * >SHA256SUMS)
STANDIN
chmod +x "$tree"/tools/*.sh
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=test -c user.email=test@test.invalid commit -q -m test
export TMPDIR="$work/tmp dir"
export STANDIN_LOG=$work/standin.log STANDIN_SLEEP=0
mkdir "$TMPDIR"

# release ARGS...: release.sh's status, run in the case's folder; what it said is in $work/out
# and $work/err.
release() {
  local s=0
  : >"$STANDIN_LOG"
  (cd "$work/case" && "$tree/tools/release.sh" "$@") >"$work/out" 2>"$work/err" || s=$?
  echo "$s"
}
listing() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '); }
built() { [ -s "$STANDIN_LOG" ] && echo yes || echo no; }
# Every name, kind, link target and file content under the case's folder.
state() { (cd "$work/case" && find . -printf '%P %y %l\n' | LC_ALL=C sort &&
  find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r cat); }
leftovers() { ls -A "$TMPDIR"; find "$work/case" -name '.valdorin-release.*'; }
one_line() { [ "$(wc -l <"$1")" = 1 ]; }

# name | set-up in an empty folder | arguments | status | what the folder holds afterwards, when
# taken (a refusal leaves everything as it was, and builds nothing)
cases=(
  "new folder|:|out|0|SHA256SUMS a.deb b.zip "
  "new folder in a new folder|:|new/out|0|SHA256SUMS a.deb b.zip "
  "empty folder|mkdir out|out|0|SHA256SUMS a.deb b.zip "
  "a folder with a file|mkdir out; echo mine >out/NOTES.txt|out|1|"
  "an earlier release|mkdir out; echo old >out/a.deb; echo old >out/SHA256SUMS|out|1|"
  "a file|echo mine >out|out|1|"
  "a dangling link|ln -s nowhere out|out|1|"
  "a link to an empty folder|mkdir there; ln -s there out|out|1|"
  "a name starting with a dash|:|-n|2|"
  "an unknown option|:|--bogus|2|"
  "two folders|:|out other|2|"
  "an empty name|:||2|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name setup args want after <<<"$c"
  rm -rf "$work/case"
  mkdir "$work/case"
  (cd "$work/case" && eval "$setup")
  before=$(state)
  if [ -z "$args" ]; then got=$(release ""); else got=$(release $args); fi
  if [ "$got" != "$want" ]; then
    fail "$name: status $got, not $want: $(cat "$work/err")"
  elif [ "$got" != 0 ] && ! one_line "$work/err"; then
    fail "$name: the refusal is not one line: $(cat "$work/err")"
  elif [ "$got" != 0 ] && { [ "$(state)" != "$before" ] || [ "$(built)" = yes ]; }; then
    fail "$name: refused, but built ($(built)) or changed the folder: $(state)"
  elif [ "$got" = 0 ] && [ "$(listing "$work/case/$args")" != "$after" ]; then
    fail "$name: the folder holds $(listing "$work/case/$args"), not $after"
  elif [ -n "$(leftovers)" ]; then
    fail "$name: temporary files are left: $(leftovers)"
  else
    echo "ok $name"
  fi
done

rm -rf "$work/case"
mkdir "$work/case"
# --help answers on standard output; the default folder is named after the version.
if [ "$(release --help)" != 0 ] || ! grep -q '^usage: release.sh' "$work/out"; then
  fail "--help: $(cat "$work/out" "$work/err")"
else
  echo "ok --help"
fi
version=$("$tree/tools/version.sh")
if [ "$(release)" != 0 ] || [ ! -f "$tree/dist/valdorin-$version/a.deb" ]; then
  fail "the default folder: $(cat "$work/err")"
else
  echo "ok the default folder, dist/valdorin-$version"
fi
rm -rf "$tree/dist"

# Two releases into one folder at once: one is whole, the other refused in one line.
: >"$STANDIN_LOG"
(cd "$work/case" && STANDIN_SLEEP=2 "$tree/tools/release.sh" out >/dev/null 2>"$work/err1") &
first=$!
sleep 0.5
(cd "$work/case" && STANDIN_SLEEP=1 "$tree/tools/release.sh" out >/dev/null 2>"$work/err2") &&
  second=0 || second=$?
wait "$first" && first=0 || first=$?
if [ "$first:$second" != "0:1" ] && [ "$first:$second" != "1:0" ]; then
  fail "two at once: statuses $first and $second"
elif [ "$(cat "$work/err1" "$work/err2" | wc -l)" != 1 ]; then
  fail "two at once: the refusal is not one line: $(cat "$work/err1" "$work/err2")"
elif ! (cd "$work/case/out" && sha256sum --quiet -c SHA256SUMS) ||
  [ "$(cat "$work/case/out/a.deb")" != "$(cat "$work/case/out/b.zip")" ]; then
  fail "two at once: the folder is not one whole release: $(listing "$work/case/out")"
elif [ -n "$(leftovers)" ]; then
  fail "two at once: temporary files are left: $(leftovers)"
else
  echo "ok two releases at once"
fi

# A modified checkout, and an unpacked source tarball (no git), are refused in one line.
echo "# changed" >>"$tree/CMakeLists.txt"
if [ "$(release modified)" != 1 ] || ! one_line "$work/err" || [ "$(built)" = yes ]; then
  fail "a modified checkout: $(cat "$work/err")"
else
  echo "ok a modified checkout"
fi
git -C "$tree" checkout -q CMakeLists.txt
mv "$tree/.git" "$work/git"
if [ "$(release unpacked)" != 1 ] || ! one_line "$work/err" || [ -e "$tree/dist" ]; then
  fail "an unpacked tarball: $(cat "$work/err")"
else
  echo "ok an unpacked tarball"
fi
mv "$work/git" "$tree/.git"

# An empty folder on a read-only file system: refused before anything is built.
mkdir "$work/ro"
: >"$STANDIN_LOG"
said=$(unshare --mount sh -c 'mount -t tmpfs tmpfs "$1" && mkdir "$1/dist" &&
  mount -o remount,ro "$1" && "$2" "$1/dist" 2>&1; echo "status $?"' sh "$work/ro" \
  "$tree/tools/release.sh")
if [ "$(echo "$said" | tail -n 1)" != "status 1" ] || [ "$(echo "$said" | wc -l)" != 2 ] ||
  [ "$(built)" = yes ]; then
  fail "a read-only file system: $said"
else
  echo "ok a read-only file system"
fi

# SIGTERM, as timeout or a cancelled CI sends it, and SIGINT: every process of the build ends
# within seconds, and nothing is left but what was there. The build's sleeps last a time no other
# process asks for, which tells them apart.
sleep=300.$$
for signal in TERM INT; do
  : >"$STANDIN_LOG"
  # A shell without job control starts its background commands with SIGINT ignored: put it back.
  STANDIN_SLEEP=$sleep env --default-signal=INT "$tree/tools/release.sh" "$work/case/stopped" \
    >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ "$(wc -l <"$STANDIN_LOG")" -ge 3 ] && break; sleep 0.1; done
  start=$SECONDS
  kill -"$signal" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null && sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || wait "$pid" || true
  left=$(pgrep -x -f "sleep $sleep" | tr '\n' ' ' || true)
  if [ "$(wc -l <"$STANDIN_LOG")" -lt 3 ]; then
    fail "SIG$signal: the build did not start: $(cat "$STANDIN_LOG")"
  elif [ -n "$left" ]; then
    fail "SIG$signal: the build's processes $left are still running"
    kill -KILL $left 2>/dev/null || true
  elif [ $((SECONDS - start)) -gt 5 ]; then
    fail "SIG$signal: release.sh took $((SECONDS - start)) s to stop"
  elif [ -e "$work/case/stopped" ] || [ -n "$(leftovers)" ]; then
    fail "SIG$signal: left $(ls -A "$work/case") $(leftovers)"
  else
    echo "ok SIG$signal"
  fi
done
exit $status
