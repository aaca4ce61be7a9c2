#!/usr/bin/env bash
# setup_test.sh - tools/setup.sh while another apt holds apt's lock, against stand-ins for apt-get,
# dpkg-query and sudo: one package of the intro's missing, `apt-get update` refused for the lock
# as apt refuses it a given number of times. The set-up says it waits, waits within its bound,
# passes apt-get a time to wait for dpkg's lock, and gives up with apt's own word once the bound
# is spent. A purpose it has no list for is a usage error.
#
# Usage: setup_test.sh SETUP.SH
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: setup_test.sh SETUP.SH" >&2; exit 2; }
setup=$(readlink -f -- "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/valdorin-setup.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
mkdir "$work/bin"

# Every package installed but cmake.
cat >"$work/bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
for p; do :; done
[ "$p" = cmake ] || printf 'install ok installed'
STAND_IN
# apt-get: `update` refused for the lock LOCKED times (or for ever), then done; each run logged.
cat >"$work/bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "$*" >>"$APT_LOG"
case " $* " in
  *" update "*)
    n=$(grep -c -E '(^| )update( |$)' "$APT_LOG")
    if [ "$LOCKED" = always ] || [ "$n" -le "$LOCKED" ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100
    fi ;;
esac
exit 0
STAND_IN
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# name, times the lock is held, the bound, the status, whether the wait is said, what else is said
while IFS='|' read -r name locked bound want_status want_wait want_said; do
  before=$failures
  : >"$work/apt.log"
  start=$SECONDS
  status=0
  said=$(PATH="$work/bin:$PATH" APT_LOG="$work/apt.log" LOCKED=$locked SETUP_APT_WAIT=$bound \
    timeout 60 bash "$setup" intro 2>&1) || status=$?
  took=$((SECONDS - start))
  [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status: $said"
  if [ "$want_wait" = yes ]; then
    [ "$(grep -c '^setup: another apt holds its lock; waiting up to [0-9]* s for it$' \
      <<<"$said")" -eq 1 ] || fail "$name: not one line saying it waits: $said"
  else
    ! grep -q 'waiting' <<<"$said" || fail "$name: says it waits: $said"
  fi
  grep -q -F "$want_said" <<<"$said" || fail "$name: does not say '$want_said': $said"
  [ "$took" -le $((bound + 5)) ] || fail "$name: took $took s, past its bound of $bound s"
  if [ "$want_status" -eq 0 ]; then
    grep -q -E '^-o DPkg::Lock::Timeout=[0-9]+ install -y -q --no-install-recommends cmake$' \
      "$work/apt.log" || fail "$name: apt-get install not given a time to wait: $(cat "$work/apt.log")"
  fi
  [ "$failures" -gt "$before" ] || echo "ok: $name"
done <<'CASES'
no other apt|0|30|0|no|setup: installing cmake
a second set-up holding the lists lock a while|2|30|0|yes|setup: installing cmake
an apt that never lets go|always|3|100|yes|E: Could not get lock /var/lib/apt/lists/lock
CASES

# A purpose with no list, or none at all, is a usage error before apt is asked anything.
for args in "" "nonsense" "../packages/intro" "intro -y"; do
  : >"$work/apt.log"
  status=0
  # shellcheck disable=SC2086 # the cases are words
  said=$(PATH="$work/bin:$PATH" APT_LOG="$work/apt.log" bash "$setup" $args 2>&1) || status=$?
  if [ "$status" -ne 2 ] || ! grep -q '^usage: setup.sh PURPOSE' <<<"$said" || [ -s "$work/apt.log" ]; then
    fail "setup.sh $args: status $status, apt $(cat "$work/apt.log"): $said"
  else
    echo "ok: setup.sh $args is a usage error"
  fi
done

[ "$failures" -eq 0 ]
