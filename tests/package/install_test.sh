#!/usr/bin/env bash
# install_test.sh - `cmake --install` as a user gets it: the validators find nothing to say about
# the desktop entry, the AppStream metadata and the manual pages, and the installed tree, moved
# to a folder with spaces, runs from an unrelated folder.
# install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$build" --prefix "$work/usr" >/dev/null
tree=$work/usr

# Each validator must say nothing at all: a warning or a hint counts as a failure.
said=$(desktop-file-validate "$tree"/share/applications/*.desktop 2>&1) ||
  fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
# Two things may be said, each only where it is so: the project has no home page yet (unless
# VALDORIN_HOMEPAGE names one), and AppStream before 1.0 (Debian 12's) does not know the
# <developer> element that 1.0 asks for in place of <developer_name>.
metainfo=$(ls "$tree"/share/metainfo/*.metainfo.xml)
said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || true
expected=()
grep -q '<url type="homepage">' "$metainfo" || expected+=('W: [^ ]*: url-homepage-missing$')
case $(appstreamcli --version) in
  *" 0."*) expected+=('I: [^ ]*: unknown-tag developer$') ;;
esac
unexpected=$(printf '%s\n' "$said" | grep '^[EWIP]:' || true)
for line in "${expected[@]}"; do
  unexpected=$(printf '%s\n' "$unexpected" | grep -v -- "$line" || true)
done
[ -z "$unexpected" ] || fail "appstreamcli: $said"
for page in "$tree"/share/man/man6/*.6; do
  said=$(mandoc -T lint -W all "$page" 2>&1) || fail "mandoc: $said"
  [ -z "$said" ] || fail "mandoc: $said"
done
[ "$(ls "$tree"/share/man/man6)" = "$(printf 'valdorin-capture.6\nvaldorin.6')" ] ||
  fail "manual pages: $(ls "$tree"/share/man/man6)"

# Every hicolor size the desktop may ask for, and the entry names what is installed.
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$tree/share/icons/hicolor/${size}x$size/apps/valdorin.png" ] || fail "no $size px icon"
done
grep -qx 'Exec=valdorin' "$tree"/share/applications/*.desktop || fail "Exec is not valdorin"
grep -qx 'Icon=valdorin' "$tree"/share/applications/*.desktop || fail "Icon is not valdorin"

# The tree moved elsewhere still finds its VALDORIN.EXE, started from an unrelated folder.
moved="$work/moved tree é"
mv "$work/usr" "$moved"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$moved/games/valdorin" --version | grep -q '^valdorin ' || fail "valdorin --version"
"$moved/games/valdorin-capture" --frames 640 --png "$work/installed.png" ||
  fail "the moved tree's valdorin-capture did not run"
(cd "$build" && ./valdorin-capture --frames 640 --png "$work/built.png")
cmp -s "$work/installed.png" "$work/built.png" || fail "the moved tree shows another title"
echo "ok install"
