#!/usr/bin/env bash
# dos_frame.sh - what one frame's star update costs the DOS program: runs the PIT-timed intro
# (FRMPROBE.EXE, bench/dos/frame_probe.cpp) in DOSBox at a fixed speed for one turn of the animation
# and prints the update's time and instruction count per frame, mean, fastest and slowest; then
# what the title's block moves at the start cost in all (each must take under 55 ms, one turn of
# the PIT's counter: at 1,200 cycles or more).
#
# Usage: bench/dos_frame.sh [BUILD-DIR [CYCLES]]   (defaults: build, 3000)
#
# DOSBox's normal core runs CYCLES instructions per emulated millisecond, so instructions =
# PIT ticks x CYCLES / 1193.182; the figure barely depends on CYCLES. The update must end before
# DOSBox draws the first rows of the next frame, a quarter of the way into the picture: between
# 4.2 and 4.8 ms after the retrace starts, going by screenshots at 2,500 and 2,200 cycles.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f -- "${1:-$top/build}")
cycles=${2:-3000}
[[ $cycles =~ ^[0-9]+$ ]] && [ "$cycles" -ge 100 ] || { echo "usage: dos_frame.sh [BUILD-DIR [CYCLES]]" >&2; exit 2; }
command -v dosbox >/dev/null || { echo "dos_frame: dosbox is missing; tools/setup.sh installs it" >&2; exit 1; }
cmake --build "$build" --target frame_probe valdorin_exe >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/valdorin-frame.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/home"
cp "$build/dos/FRMPROBE.EXE" "$build/VALDORIN.EXE" "$work/drive/"
# The DOSBox test's machine at the speed asked for, running the probe alone.
sed -e "s|@CAPTURES@|$work|" -e "s|^cycles=.*|cycles=fixed $cycles|" -e '/^\[autoexec\]/q' \
  "$top/tests/dos/dosbox.conf" >"$work/dosbox.conf"
printf 'mount c "%s"\nc:\nFRMPROBE.EXE > FRAME.TXT\nexit\n' "$work/drive" >>"$work/dosbox.conf"

HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 120 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 || true
line=$(tr -d '\r' <"$work/drive/FRAME.TXT" 2>/dev/null || true)
[[ $line =~ ^frames\ ([0-9]+)\ ticks\ ([0-9]+)\ min\ ([0-9]+)\ max\ ([0-9]+)\ overhead\ [0-9]+\ copies\ ([0-9]+)\ bytes\ ([0-9]+)\ copyticks\ ([0-9]+) ]] ||
  { echo "dos_frame: the probe did not report (got '$line'); DOSBox said:" >&2; tail -n 5 "$work/dosbox.log" >&2; exit 1; }
awk -v frames="${BASH_REMATCH[1]}" -v ticks="${BASH_REMATCH[2]}" -v lo="${BASH_REMATCH[3]}" \
    -v hi="${BASH_REMATCH[4]}" -v copies="${BASH_REMATCH[5]}" -v bytes="${BASH_REMATCH[6]}" \
    -v copy_ticks="${BASH_REMATCH[7]}" -v cycles="$cycles" 'BEGIN {
  hz = 1193182
  printf "star update per frame, %d frames at cycles=fixed %d:\n", frames, cycles
  printf "%-8s %10s %14s\n", "", "ms", "instructions"
  printf "%-8s %10.3f %14.0f\n", "mean", ticks / frames * 1000 / hz, ticks / frames * cycles * 1000 / hz
  printf "%-8s %10.3f %14.0f\n", "fastest", lo * 1000 / hz, lo * cycles * 1000 / hz
  printf "%-8s %10.3f %14.0f\n", "slowest", hi * 1000 / hz, hi * cycles * 1000 / hz
  printf "title copies at the start: %d block moves, %d bytes, %.3f ms, %.0f instructions\n",
         copies, bytes, copy_ticks * 1000 / hz, copy_ticks * cycles * 1000 / hz
}'
