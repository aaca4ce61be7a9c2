#!/usr/bin/env bash
# run-intro.sh - builds everything and shows the intro: the title screen as a PNG for now.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh"
cd "$top/build"
./valdorin-capture --frames 640 --png title.png
echo "The title screen after 640 frames is in $top/build/title.png"
