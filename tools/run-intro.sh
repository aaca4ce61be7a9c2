#!/usr/bin/env bash
# run-intro.sh - installs what the intro needs (tools/packages/intro.txt), builds it and starts it
# in a window. Without a display to open a window on, it renders the title screen to a PNG with
# the capture tool instead and says where. The web page is built too where Emscripten is
# installed already; this installs no test or release tool.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh" intro
cd "$top/build"
if [ -f web/valdorin.html ]; then
  echo "The intro in a web page, for any browser: $top/build/web/valdorin.html"
else
  echo "The web page needs Emscripten: tools/setup.sh page, then tools/run-intro.sh again."
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./valdorin
fi
./valdorin-capture --frames 640 --png title.png
echo "No display to open a window on: the title screen after 640 frames is in $top/build/title.png"
