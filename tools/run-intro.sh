#!/usr/bin/env bash
# run-intro.sh - builds everything and starts the intro in a window. Without a display to open a
# window on, it renders the title screen to a PNG with the capture tool instead and says where.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh"
cd "$top/build"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./valdorin
fi
./valdorin-capture --frames 640 --png title.png
echo "No display to open a window on: the title screen after 640 frames is in $top/build/title.png"
if [ -f "$top/build/web/valdorin.html" ]; then
  echo "The intro in a web page, for any browser: $top/build/web/valdorin.html"
fi
