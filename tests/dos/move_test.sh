#!/usr/bin/env bash
# move_test.sh - the DOS build's pc::movedata against the stand-in PC's: runs MOVPROBE.EXE in DOSBox
# (no window: SDL's dummy video driver) and checks that it writes, byte for byte, what move_host
# writes for the same table of block moves (tests/move_cases.h).
#
# Usage: move_test.sh MOVPROBE.EXE MOVE-HOST
set -eu

[ $# -eq 2 ] || { echo "usage: move_test.sh MOVPROBE.EXE MOVE-HOST" >&2; exit 2; }
probe=$(readlink -f "$1")
host=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)

for tool in dosbox timeout; do
  command -v "$tool" >/dev/null || { echo "move_test: $tool is missing; tools/setup.sh installs it"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/valdorin-moves.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "move_test: FAIL: $*"
  exit 1
}

mkdir -p "$work/drive" "$work/home"
cp "$probe" "$work/drive/MOVPROBE.EXE"
# The DOSBox test's machine, running the probe alone and recording its errorlevel.
sed -e "s|@CAPTURES@|$work|" -e '/^\[autoexec\]/q' "$here/dosbox.conf" >"$work/dosbox.conf"
cat >>"$work/dosbox.conf" <<BATCH
mount c "$work/drive"
c:
MOVPROBE.EXE > MOVES.TXT
echo ran> MOVES.RC
if errorlevel 1 echo at least 1>> MOVES.RC
exit
BATCH

status=0
HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 90 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 || status=$?
[ $status -ne 124 ] || fail "DOSBox did not end within 90 s"
rc=$(tr -d '\r' <"$work/drive/MOVES.RC" 2>/dev/null | tr '\n' ' ' | sed 's/ *$//' || true)
[ "$rc" = "ran" ] || {
  tail -n 5 "$work/dosbox.log"
  fail "the probe's errorlevel records say '$rc', not errorlevel 0: $(head -c 200 "$work/drive/MOVES.TXT" 2>/dev/null)"
}
tr -d '\r' <"$work/drive/MOVES.TXT" >"$work/dos.txt"
"$host" >"$work/host.txt" || fail "move_host failed with status $?"
[ -s "$work/host.txt" ] || fail "move_host wrote nothing"
if ! diff "$work/host.txt" "$work/dos.txt" >"$work/diff.txt"; then
  echo "--- first differences (< stand-in PC, > DOS):"
  head -n 20 "$work/diff.txt"
  fail "the DOS build's block moves differ from the stand-in PC's"
fi
cases=$(grep -c ' block ' "$work/host.txt")
echo "move_test: $cases block moves, $(wc -l <"$work/host.txt") lines, the same in DOSBox and on the stand-in PC"
