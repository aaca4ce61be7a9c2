#!/usr/bin/env bash
# dosbox_test.sh - runs the DOS program in VALDORIN.EXE in DOSBox on a virtual X display and checks
# it against the headless PC: the palette and frames it shows, that a key ends it with errorlevel
# 0, and that without its resource file it says so and ends with errorlevel 1. BRKPROBE.EXE, the
# platform with a stand-in for the intro that raises interrupt 23h, checks the break handler.
#
# Usage: dosbox_test.sh VALDORIN.EXE BRKPROBE.EXE VALDORIN-CAPTURE COMPARE-CAPTURE
set -eu

[ $# -eq 4 ] || { echo "usage: dosbox_test.sh VALDORIN.EXE BRKPROBE.EXE VALDORIN-CAPTURE COMPARE-CAPTURE" >&2; exit 2; }
exe=$(readlink -f "$1")
probe=$(readlink -f "$2")
capture=$(readlink -f "$3")
compare=$(readlink -f "$4")
here=$(cd "$(dirname "$0")" && pwd)

for tool in dosbox Xvfb xdotool xdpyinfo timeout; do
  command -v "$tool" >/dev/null || { echo "dosbox_test: $tool is missing; tools/setup.sh installs it"; exit 1; }
done

HEADLESS_FRAMES=4000   # about a minute of the animation; it repeats every 640 frames
MATCHES_WANTED=3       # screenshots that must each be a frame of the headless run

work=$(mktemp -d "${TMPDIR:-/tmp}/valdorin-dosbox.XXXXXX")
xvfb_pid=""
dosbox_pid=""

stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

cleanup() {
  stop "$dosbox_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "dosbox_test: FAIL: $*"
  if [ -s "$work/dosbox.log" ]; then
    echo "--- DOSBox said:"
    tail -n 20 "$work/dosbox.log"
  fi
  exit 1
}

# Polls `command...` every 0.2 s until it succeeds; fails after `seconds`.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local until=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $until ] || fail "$what did not happen within $seconds s"
    sleep 0.2
  done
}

# The drive DOSBox mounts as C: VALDORIN.EXE and the break probe at its root and an empty folder
# to start the intro from where its resource file is missing; and a folder for the headless run of the very same file.
mkdir -p "$work/drive/EMPTY" "$work/captures" "$work/home" "$work/headless"
cp "$exe" "$work/drive/VALDORIN.EXE"
cp "$probe" "$work/drive/BRKPROBE.EXE"
cp "$exe" "$work/headless/VALDORIN.EXE"
sed -e "s|@CAPTURES@|$work/captures|" -e "s|@DRIVE@|$work/drive|" "$here/dosbox.conf" >"$work/dosbox.conf"

# A virtual display of our own on a free number, whatever DISPLAY says.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() {
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
  grep -q '^[0-9]' "$work/display"
}
wait_for 20 "Xvfb's start" display_known
export DISPLAY=":$(head -n 1 "$work/display")"
unset XAUTHORITY

display_answers() {
  xdpyinfo >/dev/null 2>&1
}
wait_for 20 "the X display answering" display_answers

start_dosbox() {
  HOME="$work/home" SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
  dosbox_pid=$!
}

# Now and then DOSBox's SDL fails to reach a display that xdpyinfo has just reached; DOSBox then
# ends at once, before it has run anything, and starting it again is safe.
window=""
starts=1
find_window() {
  if ! kill -0 "$dosbox_pid" 2>/dev/null; then
    grep -q "Couldn't open X11 display" "$work/dosbox.log" && [ $starts -lt 3 ] ||
      fail "DOSBox ended before its window showed"
    starts=$((starts + 1))
    sleep 0.5
    start_dosbox
    return 1
  fi
  window=$(xdotool search --class dosbox 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
start_dosbox
wait_for 30 "DOSBox's window" find_window

# Keys go to the window with the input focus; there is no window manager to give it one.
press() {
  timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers "$1"
}

shots() {
  find "$work/captures" -name '*.png' | wc -l
}

# The screenshot `$1` against the headless run's frames; the checker's line goes to check.txt.
is_headless_frame() {
  (cd "$work/headless" && "$capture" --frames "$HEADLESS_FRAMES" --raw - 2>/dev/null) |
    "$compare" "$1" "$work/headless/VALDORIN.EXE" - >"$work/check.txt"
}

# Screenshot after screenshot (Ctrl+F5) until the title shows; from then on, every one must be a
# frame of the headless run, until `$1` have been.
watch_title() {
  local wanted=$1 matches=0 until=$((SECONDS + 100)) before status
  while [ $matches -lt "$wanted" ]; do
    [ $SECONDS -lt $until ] || fail "the title was not seen within 100 s; last check: $(cat "$work/check.txt" 2>/dev/null)"
    kill -0 "$dosbox_pid" 2>/dev/null || fail "DOSBox ended before the title was checked"
    before=$(shots)
    press ctrl+F5
    for _ in $(seq 15); do
      [ "$(shots)" -eq "$before" ] || break
      sleep 0.2
    done
    [ "$(shots)" -gt "$before" ] || continue  # keys sent before DOSBox takes them are lost
    taken=$((taken + 1))
    shot=$(ls -t "$work/captures"/*.png | head -n 1)
    sleep 0.5  # DOSBox writes the file as it appears
    if is_headless_frame "$shot"; then
      matches=$((matches + 1))
      echo "screenshot $taken: $(cat "$work/check.txt")"
    else
      status=$?
      [ $status -eq 1 ] || fail "the screenshot could not be checked: $(cat "$work/check.txt")"
      [ $matches -eq 0 ] || fail "screenshot $taken, taken after the title showed: $(cat "$work/check.txt")"
      sleep 0.5
    fi
  done
}

taken=0
watch_title "$MATCHES_WANTED"
[ ! -e "$work/drive/RUN.RC" ] || fail "the intro ended before a key was pressed"
# A key press that arrives while DOSBox is busy can be lost; another one does no harm.
for _ in $(seq 6); do
  press space
  for _ in $(seq 50); do
    kill -0 "$dosbox_pid" 2>/dev/null || break 2
    sleep 0.2
  done
done
! kill -0 "$dosbox_pid" 2>/dev/null || fail "the intro and DOSBox did not end after a key"
dosbox_pid=""

# What the batch recorded: "ran", then a line for each IF ERRORLEVEL n that held.
record() {
  tr -d '\r' <"$work/drive/$1" 2>/dev/null | tr '\n' ' ' | sed 's/ *$//'
}
[ "$(record RUN.RC)" = "ran" ] || fail "after the key the errorlevel records say '$(record RUN.RC)', not errorlevel 0"
[ ! -s "$work/drive/RUN.TXT" ] || fail "the intro wrote '$(record RUN.TXT)' on a normal run"
[ "$(record NOFILE.RC)" = "ran at least 1" ] ||
  fail "without its resource file the errorlevel records say '$(record NOFILE.RC)', not errorlevel 1"
[ "$(record NOFILE.TXT)" = "VALDORIN.EXE corrupted!" ] ||
  fail "without its resource file the intro wrote '$(record NOFILE.TXT)'"
[ "$(record BREAK.RC)" = "ran at least 1" ] ||
  fail "after interrupt 23h the errorlevel records say '$(record BREAK.RC)', not errorlevel 1"
[ ! -s "$work/drive/BREAK.TXT" ] || fail "the break probe wrote '$(record BREAK.TXT)'"
echo "after the key: errorlevel 0, nothing written; after interrupt 23h: errorlevel 1, nothing written;" \
  "without the file: 'VALDORIN.EXE corrupted!', errorlevel 1"
