#!/usr/bin/env bash
# build.sh PURPOSE... - installs what the purposes need (tools/setup.sh), then configures and
# builds into build/. The tests are configured only when "tests" is among the purposes, or when
# build/ was configured with them before.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" "$@"
testing=()
case " $* " in
  *" tests "*) testing=(-DBUILD_TESTING=ON) ;;
  *) [ -f "$top/build/CMakeCache.txt" ] || testing=(-DBUILD_TESTING=OFF) ;;
esac
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
cmake --build "$top/build" -j "$(nproc)"
