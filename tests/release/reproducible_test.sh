#!/usr/bin/env bash
# reproducible_test.sh [FIRST] - two releases of HEAD, each built in fresh folders of its own and
# written to different folders, must be byte-identical, every file of them. FIRST: a release
# already made of HEAD (e.g. dist/), against which one more is made; otherwise both are made here.
# The second is built with DEB_BUILD_OPTIONS=nocheck: the first ran the package's tests and
# lintian, which write nothing into what is released, so the second need not run them again.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${1:-}" ]; then
  first=$(cd "$1" && pwd)
else
  first=$work/first
  "$top/tools/release.sh" "$first" >/dev/null
fi
mkdir "$work/a second place"
second="$work/a second place/dist"
DEB_BUILD_OPTIONS=nocheck "$top/tools/release.sh" "$second" >/dev/null
status=0
diff <(cd "$first" && ls -A) <(cd "$second" && ls -A) || {
  echo "FAIL: the two releases hold other files"
  status=1
}
for f in "$first"/* "$first"/.[!.]*; do
  [ -e "$f" ] || continue
  name=$(basename "$f")
  if cmp -s "$f" "$second/$name"; then
    echo "same: $name"
  else
    echo "FAIL: $name differs between two releases of one commit"
    status=1
  fi
done
exit $status
