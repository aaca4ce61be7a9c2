#!/usr/bin/env bash
# release_dir_test.sh - what a release may do to its output folder (tools/release-dir.sh), case by
# case: each case fills a folder, installs a stand-in release's files into it, and says whether
# that must be refused and which files the folder must hold afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=$top/tools/release-dir.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# release STAGE_FILES... : a stand-in release with these files, each holding "new".
stage() {
  rm -rf "$work/stage"
  mkdir "$work/stage"
  for f in "$@"; do echo new >"$work/stage/$f"; done
}
# A release into OUT: check, then install, as release.sh does.
release() { "$dir" check "$1" 2>"$work/said" && "$dir" install "$work/stage" "$1" 2>"$work/said"; }
listing() { (cd "$1" && for f in $(ls -A | grep -v '^\.release-files$' | LC_ALL=C sort); do echo "$f=$(cat "$f")"; done | tr '\n' ' '); }

# name | what the folder holds first (setup) | refused? | what it holds afterwards
cases=(
  "new folder|:|no|SHA256SUMS=new a.deb=new "
  "empty folder|mkdir out|no|SHA256SUMS=new a.deb=new "
  "others' files|mkdir out; echo mine >out/NOTES.txt; echo old >out/old.deb|yes|NOTES.txt=mine old.deb=old "
  "earlier release and a note|mkdir out; stage old.deb SHA256SUMS; release out; echo mine >out/NOTES.txt|no|NOTES.txt=mine SHA256SUMS=new a.deb=new "
  "a note named as an artifact|mkdir out; stage old.deb; release out; echo mine >out/a.deb|yes|a.deb=mine old.deb=new "
  "a file, not a folder|echo mine >out|yes|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name setup refused after <<<"$c"
  rm -rf "$work/case"
  mkdir "$work/case"
  cd "$work/case"
  eval "$setup"
  stage a.deb SHA256SUMS
  if release "$work/case/out"; then got=no; else got=yes; fi
  if [ "$got" != "$refused" ]; then
    echo "FAIL $name: refused: $got ($(cat "$work/said"))"
    status=1
  elif [ "$refused" = yes ] && [ "$(wc -l <"$work/said")" != 1 ]; then
    echo "FAIL $name: the refusal is not one line: $(cat "$work/said")"
    status=1
  elif [ -d out ] && [ "$(listing out)" != "$after" ]; then
    echo "FAIL $name: the folder holds $(listing out), not $after"
    status=1
  else
    echo "ok $name"
  fi
done

# The checkout itself, as `release.sh .` from its top would name it: refused before anything.
cd "$top"
before=$(ls -A | LC_ALL=C sort)
if "$dir" check . 2>/dev/null; then
  echo "FAIL the checkout was taken for an output folder"
  status=1
elif [ "$(ls -A | LC_ALL=C sort)" != "$before" ]; then
  echo "FAIL the checkout changed"
  status=1
else
  echo "ok the checkout"
fi
exit $status
