#!/usr/bin/env bash
# roots.sh - makes every clean root a release builds and tests in (root.sh), for each Debian
# release and architecture, unless today's are cached already. CI starts it early, so that the
# roots are made while other work runs. Older days' roots go first (prune_roots).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
prune_roots
for suite in $VALDORIN_SUITES; do
  for arch in amd64 arm64; do
    start=$SECONDS
    "$here/root.sh" build "$suite" "$arch" "$here/../../debian" >/dev/null
    "$here/root.sh" test "$suite" "$arch" >/dev/null
    echo "roots: $suite $arch ready after $((SECONDS - start)) s"
  done
done
