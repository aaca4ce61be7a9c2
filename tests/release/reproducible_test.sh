#!/usr/bin/env bash
# reproducible_test.sh - two releases of HEAD, each built in a fresh folder of its own, written to
# two different folders, must be byte-identical, artifact by artifact.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$top/tools/release.sh" "$work/first" >/dev/null
mkdir "$work/a second place"
"$top/tools/release.sh" "$work/a second place/dist" >/dev/null
status=0
for f in "$work/first"/*; do
  name=$(basename "$f")
  if cmp -s "$f" "$work/a second place/dist/$name"; then
    echo "same: $name"
  else
    echo "FAIL: $name differs between two releases of one commit"
    status=1
  fi
done
exit $status
