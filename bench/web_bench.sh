#!/usr/bin/env bash
# web_bench.sh - builds the web page and measures it in headless Chromium and Firefox
# (bench/web_bench.js): each browser's CPU beside a bare page's, and the pacing. Extra arguments
# go to web_bench.js (--seconds S, --size WxH, --engines chromium,firefox).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh" intro page tests >/dev/null
page="$top/build/web/valdorin.html"
[ -f "$page" ] || { echo "web_bench: $page was not built (is em++ installed?)" >&2; exit 1; }
node_dir="$top/build/web/node"
mkdir -p "$node_dir"
cp "$top/tests/web/package.json" "$top/tests/web/package-lock.json" "$node_dir/"
bash "$top/tests/web/npm_install.sh" "$node_dir" >/dev/null
echo "CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; page: $(stat -c %s "$page") bytes, $(gzip -9 -c "$page" | wc -c) gzipped"
NODE_PATH="$node_dir/node_modules" exec node "$top/bench/web_bench.js" --page "$page" "$@"
