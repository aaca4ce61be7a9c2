#!/usr/bin/env bash
# npm_install_test.sh - npm_install.sh with runs at the same time, against a stand-in for npm that
# takes its time, counts its runs and fails when asked: both runs of a pair succeed and npm runs
# once; a matching install is kept; a new lock file is installed beside the old one and switched
# to; a failed npm leaves the last install working; npm ci's own folder from before is replaced.
#
# Usage: npm_install_test.sh NPM_INSTALL.SH
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: npm_install_test.sh NPM_INSTALL.SH" >&2; exit 2; }
install=$(readlink -f -- "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/valdorin-npm.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
node="$work/node dir's"
mkdir -p "$node"

# npm ci --prefix DIR as far as the script sees it: node_modules filled slowly from the lock file.
cat >"$work/npm" <<'NPM'
#!/bin/sh
[ "$1" = ci ] && [ "$2" = --prefix ] || exit 9
echo run >>"$NPM_RUNS"
[ -z "${NPM_FAIL:-}" ] || { echo "npm: failing as asked" >&2; exit 1; }
mkdir "$3/node_modules" && sleep 1 && mkdir "$3/node_modules/pkg" &&
  cp "$3/package-lock.json" "$3/node_modules/pkg/index.js"
NPM
chmod +x "$work/npm"
export NPM="$work/npm" NPM_RUNS="$work/runs"

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}
runs() { [ "$(wc -l <"$NPM_RUNS" 2>/dev/null || echo 0)" -eq "$1" ]; }
installed() { cmp -s "$node/package-lock.json" "$node/node_modules/pkg/index.js"; }
installs() { [ "$(find "$node" -maxdepth 1 -name 'install.*' -type d | wc -l)" -eq "$1" ]; }
run() { bash "$install" "$node" >>"$work/log" 2>&1; }

echo '{"name": "t"}' >"$node/package.json"
echo 'lock 1' >"$node/package-lock.json"
run &
first=$!
run &
second=$!
check "two runs at once both succeed" wait "$first"
check "  (the second)" wait "$second"
check "  npm ran once" runs 1
check "  node_modules holds the install" installed

check "a run with the same lock file succeeds" run
check "  without npm" runs 1

echo 'lock 2' >"$node/package-lock.json"
check "a run with a new lock file succeeds" run
check "  with npm" runs 2
check "  node_modules holds the new install" installed
check "  the one before is kept for runs using it" installs 2

echo 'lock 3' >"$node/package-lock.json"
check "a run whose npm fails fails" eval '! NPM_FAIL=1 run'
check "  node_modules still holds the last install" cmp -s "$node/node_modules/pkg/index.js" - <<<'lock 2'
check "  no half install left" installs 2

rm -rf -- "$node"/install.* "$node/node_modules"
mkdir -p "$node/node_modules/stale"
check "npm ci's own node_modules is replaced" run
check "  by the install" installed

if [ $failures -ne 0 ]; then
  echo "--- npm_install.sh said:"
  cat "$work/log"
  exit 1
fi
