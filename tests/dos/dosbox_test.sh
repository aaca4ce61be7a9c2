#!/usr/bin/env bash
# dosbox_test.sh - runs the DOS program in VALDORIN.EXE in DOSBox on a virtual X display and checks
# it against the headless PC: the palette and frames it shows, that a key ends it with errorlevel
# 0, and that without its resource file it says so and ends with errorlevel 1. BRKPROBE.EXE, the
# platform with a stand-in for the intro that raises interrupt 23h, checks the break handler.
# Then the intro again at a 386's speed, where no screenshot may show a torn frame and Ctrl+C ends
# it, after which KEYPROBE.EXE says which character Ctrl+C gave; and at a 286's speed, where the
# share of whole frames is only reported.
#
# Usage: dosbox_test.sh VALDORIN.EXE BRKPROBE.EXE KEYPROBE.EXE VALDORIN-CAPTURE COMPARE-CAPTURE
set -eu

[ $# -eq 5 ] || { echo "usage: dosbox_test.sh VALDORIN.EXE BRKPROBE.EXE KEYPROBE.EXE VALDORIN-CAPTURE COMPARE-CAPTURE" >&2; exit 2; }
exe=$(readlink -f "$1")
probe=$(readlink -f "$2")
key_probe=$(readlink -f "$3")
capture=$(readlink -f "$4")
compare=$(readlink -f "$5")
here=$(cd "$(dirname "$0")" && pwd)

for tool in dosbox Xvfb xdotool xdpyinfo timeout; do
  command -v "$tool" >/dev/null || { echo "dosbox_test: $tool is missing; tools/setup.sh installs it"; exit 1; }
done

HEADLESS_FRAMES=4000   # about a minute of the animation; it repeats every 640 frames
MATCHES_WANTED=3       # screenshots that must each be a frame of the headless run
SLOW_SHOTS=8           # the same at 3,000 cycles
SLOWER_SHOTS=10        # screenshots at 1,500 cycles, whose share of whole frames is reported
TORN_PIXELS=1000       # a torn title is this close to a frame; a black or text screen is far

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

# The drive DOSBox mounts as C: VALDORIN.EXE and the probes at its root and an empty folder
# to start the intro from where its resource file is missing; and a folder for the headless run of the very same file.
mkdir -p "$work/drive/EMPTY" "$work/captures" "$work/home" "$work/headless"
cp "$exe" "$work/drive/VALDORIN.EXE"
cp "$probe" "$work/drive/BRKPROBE.EXE"
cp "$key_probe" "$work/drive/KEYPROBE.EXE"
cp "$exe" "$work/headless/VALDORIN.EXE"
sed -e "s|@CAPTURES@|$work/captures|" -e "s|@DRIVE@|$work/drive|" "$here/dosbox.conf" >"$work/dosbox.conf"

# A virtual display of our own on a free number, whatever DISPLAY says. Without -noreset the server
# starts over each time its last client leaves; DOSBox's SDL opens the display once to probe it and
# again to use it, and the second open then fails now and then (5 starts in 100 here).
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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

# SDL is held to X11: where X11 fails it would otherwise fall back to drawing in the terminal.
start_dosbox() {
  HOME="$work/home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
  dosbox_pid=$!
}

window=""
find_window() {
  kill -0 "$dosbox_pid" 2>/dev/null || fail "DOSBox ended before its window showed"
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

# Whether the PNG `$1` is whole: its last 12 bytes are the empty IEND chunk that ends every PNG.
png_whole() {
  [ "$(tail -c 12 "$1" | od -An -tx1 | tr -d ' \n')" = 0000000049454e44ae426082 ]
}

# The screenshot `$1` against the headless run's frames; the checker's line goes to check.txt.
is_headless_frame() {
  (cd "$work/headless" && "$capture" --frames "$HEADLESS_FRAMES" --raw - 2>/dev/null) |
    "$compare" "$1" "$work/headless/VALDORIN.EXE" - >"$work/check.txt"
}

# Screenshot after screenshot (Ctrl+F5) until the title shows, then `$1` more from then on, each
# checked against the headless run's frames. One that is no frame but within TORN_PIXELS of one
# shows the title with the stars half moved: the beam caught the update. With `$2` = every, each
# must be a frame; with `share`, only how many are goes to `exact`.
watch_title() {
  local wanted=$1 rule=$2 seen=0 until=$((SECONDS + 100)) before status off
  exact=0
  while [ $seen -lt "$wanted" ]; do
    [ $SECONDS -lt $until ] || fail "the title was not seen through within 100 s; last check: $(cat "$work/check.txt" 2>/dev/null)"
    kill -0 "$dosbox_pid" 2>/dev/null || fail "DOSBox ended before the title was checked"
    before=$(shots)
    press ctrl+F5
    for _ in $(seq 15); do
      [ "$(shots)" -eq "$before" ] || break
      sleep 0.2
    done
    if [ "$(shots)" -eq "$before" ]; then
      # Keys sent before DOSBox takes them are lost.
      echo "no screenshot within 3 s of Ctrl+F5; pressing it again"
      continue
    fi
    taken=$((taken + 1))
    shot=$(ls -t "$work/captures"/*.png | head -n 1)
    # DOSBox writes the file as it appears; it is whole once it ends with its IEND chunk.
    wait_for 10 "screenshot $taken written whole" png_whole "$shot"
    status=0
    is_headless_frame "$shot" || status=$?
    if [ $status -eq 0 ]; then
      seen=$((seen + 1))
      exact=$((exact + 1))
      echo "screenshot $taken: $(cat "$work/check.txt")"
      continue
    fi
    [ $status -eq 1 ] || fail "the screenshot could not be checked: $(cat "$work/check.txt")"
    off=$(sed -n 's/.*differs in \([0-9]*\) pixels.*/\1/p' "$work/check.txt")
    if [ -n "$off" ] && [ "$off" -le $TORN_PIXELS ]; then
      [ "$rule" = share ] || fail "screenshot $taken shows a torn frame: $(cat "$work/check.txt")"
      seen=$((seen + 1))
      echo "screenshot $taken: $(cat "$work/check.txt")"
    else
      [ $seen -eq 0 ] || fail "screenshot $taken, taken after the title showed: $(cat "$work/check.txt")"
      echo "screenshot $taken: not the title yet; another in 0.5 s"
      sleep 0.5
    fi
  done
}

# Presses `$1` until `$2...` holds; fails after six presses.
press_until() {
  local key=$1
  shift
  # A key press that arrives while DOSBox is busy can be lost; another one does no harm.
  local presses
  for presses in $(seq 6); do
    [ "$presses" -eq 1 ] || echo "nothing ended within 10 s of $key; pressing it again"
    press "$key"
    for _ in $(seq 50); do
      "$@" && return 0
      sleep 0.2
    done
  done
  fail "nothing ended after $key"
}

dosbox_ended() {
  ! kill -0 "$dosbox_pid" 2>/dev/null
}

# Presses `$1` until DOSBox, which the batch closes behind the intro, has ended.
end_with() {
  press_until "$1" dosbox_ended
  dosbox_pid=""
}

taken=0
watch_title "$MATCHES_WANTED" every
[ ! -e "$work/drive/RUN.RC" ] || fail "the intro ended before a key was pressed"
end_with space

# The intro alone on a slower machine (`cycles=fixed $1`), recording into `$2`.RC and `$2`.TXT;
# the batch lines `$3` run after it.
start_intro_at() {
  sed -e "s|@CAPTURES@|$work/captures|" -e "s|^cycles=.*|cycles=fixed $1|" -e '/^\[autoexec\]/q' \
    "$here/dosbox.conf" >"$work/dosbox.conf"
  cat >>"$work/dosbox.conf" <<BATCH
mount c "$work/drive"
c:
VALDORIN.EXE > $2.TXT
echo ran> $2.RC
if errorlevel 1 echo at least 1>> $2.RC
${3:-}
exit
BATCH
  window=""
  start_dosbox
  wait_for 30 "DOSBox's window at $1 cycles" find_window
}

# DOSBox's default speed for a program like this one, a 386's: the star update still fits in the
# retrace and what DOSBox draws first. Ctrl+C ends it as any key does: DOSBox hands it over as a
# character, which the key probe then names, and never raises interrupt 23h, as MS-DOS's status
# call would.
slow_ended() {
  [ -e "$work/drive/SLOW.RC" ]
}
echo "at cycles=fixed 3000:"
start_intro_at 3000 SLOW "KEYPROBE.EXE
echo ran> KEY.RC
if errorlevel 3 echo at least 3>> KEY.RC
if errorlevel 4 echo at least 4>> KEY.RC"
watch_title "$SLOW_SHOTS" every
press_until ctrl+c slow_ended
end_with ctrl+c

# A 286's speed: how many screenshots are whole frames is only reported.
echo "at cycles=fixed 1500:"
start_intro_at 1500 SLOWER
watch_title "$SLOWER_SHOTS" share
slower_exact=$exact
end_with space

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
for run in SLOW SLOWER; do
  [ "$(record $run.RC)" = "ran" ] || fail "$run: the errorlevel records say '$(record $run.RC)', not errorlevel 0"
  [ ! -s "$work/drive/$run.TXT" ] || fail "$run: the intro wrote '$(record $run.TXT)'"
done
echo "after the key: errorlevel 0, nothing written; after interrupt 23h: errorlevel 1, nothing written;" \
  "without the file: 'VALDORIN.EXE corrupted!', errorlevel 1"
[ "$(record KEY.RC)" = "ran at least 3" ] ||
  fail "Ctrl+C did not reach the key probe as character 03h: its errorlevel records say '$(record KEY.RC)'"
echo "at cycles=fixed 3000: $SLOW_SHOTS of $SLOW_SHOTS screenshots whole frames; Ctrl+C: character 03h, errorlevel 0, nothing written"
echo "at cycles=fixed 1500: $slower_exact of $SLOWER_SHOTS screenshots whole frames (reported only)"
