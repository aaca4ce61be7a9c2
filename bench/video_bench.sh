#!/usr/bin/env bash
# video_bench.sh - how fast valdorin-capture writes 30 s of the intro (2,103 frames) as each video
# format, against the intro's own 30 s: wall and CPU time, times faster than real time, file size.
# usage: bench/video_bench.sh [BUILD [RUNS]]   (default build/, 3 runs each, the fastest kept)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-3}
capture="$build/valdorin-capture"
[ -x "$capture" ] || { echo "video_bench.sh: no $capture; build valdorin-capture first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/VALDORIN.EXE" "$work/"
cd "$work"

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %9s %9s %11s %10s\n' "30 s of intro as" "wall (s)" "CPU (s)" "x real time" "size (MB)"
TIMEFORMAT='%R %U %S'
for case in "none:" "mkv:--video v.mkv" "apng:--video v.apng" "webm:--video v.webm" \
            "mp4:--video v.mp4" "mp4-720p:--video v.mp4 --size 960x720" "mkv-30fps:--video v.mkv --fps 30"; do
  name=${case%%:*}
  args=${case#*:}
  best=""
  for ((i = 0; i < runs; i++)); do
    rm -f v.*
    # shellcheck disable=SC2086
    t=$( { time "$capture" --seconds 30 $args >/dev/null 2>&1 || echo "capture failed: $args" >&2; } 2>&1 )
    read -r real user sys <<<"$t"
    if [ -z "$best" ] || awk "BEGIN { exit !($real < ${best%% *}) }"; then
      best="$real $(awk "BEGIN { print $user + $sys }")"
    fi
  done
  size=$(stat -c %s v.* 2>/dev/null || echo 0)
  read -r real cpu <<<"$best"
  printf '%-28s %9.2f %9.2f %11.1f %10.2f\n' "$name ${args#--video }" "$real" "$cpu" \
    "$(awk "BEGIN { print 30.006 / $real }")" "$(awk "BEGIN { print $size / 1e6 }")"
done
