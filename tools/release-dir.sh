#!/usr/bin/env bash
# release-dir.sh - the release's output folder, which may hold what others put there: a release
# removes or overwrites only files a release wrote, as listed in the folder's .release-files.
#   release-dir.sh check OUT_DIR          OUT_DIR is new, empty or holds an earlier release
#   release-dir.sh install STAGE OUT_DIR  STAGE's files replace the earlier release's in OUT_DIR
set -euo pipefail
manifest=.release-files
fail() {
  echo "release: $*" >&2
  exit 1
}

check() {
  local out=$1
  if [ -e "$out" ] && [ ! -d "$out" ]; then
    fail "$out is not a folder"
  fi
  if [ -d "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -f "$out/$manifest" ]; then
    fail "$out is not empty and holds no earlier release; name a new or empty folder"
  fi
}

# A file of the same name that no release wrote stops it before anything changes; then the
# earlier release's files go and the new ones come. Until the end the list names both, so that
# an interrupted release's files are still known as a release's.
install() {
  local stage=$1 out=$2 f files
  check "$out"
  mkdir -p "$out"
  files=$(ls "$stage" | LC_ALL=C sort)
  exec 9>>"$out/$manifest"
  flock 9  # one release at a time into one folder
  for f in $files; do
    if [ -e "$out/$f" ] && ! grep -qxF -- "$f" "$out/$manifest"; then
      fail "$out/$f was not made by a release; it is left as it is, and so is $out"
    fi
  done
  { cat "$out/$manifest"; echo "$files"; } | LC_ALL=C sort -u >"$out/$manifest.new"
  mv "$out/$manifest.new" "$out/$manifest"
  while read -r f; do
    case $f in */* | . | .. | '' | "$manifest") continue ;; esac # only a release's own names
    if [ ! -e "$stage/$f" ] && [ -f "$out/$f" ]; then
      rm -f -- "$out/$f"
    fi
  done <"$out/$manifest"
  for f in $files; do
    mv -f -- "$stage/$f" "$out/$f"
  done
  echo "$files" >"$out/$manifest.new"
  mv "$out/$manifest.new" "$out/$manifest"
}

case ${1:-} in
  check) check "$2" ;;
  install) install "$2" "$3" ;;
  *)
    echo "usage: release-dir.sh check OUT_DIR | install STAGE OUT_DIR" >&2
    exit 2
    ;;
esac
