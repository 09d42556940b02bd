#!/usr/bin/env bash
# The set-up's wait for the package manager's lock (scripts/aptlock.sh), against lock files in
# a temporary folder that another process holds with an fcntl lock, as apt and dpkg do.
set -euo pipefail
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
DIR=$(mktemp -d)
HOLDERS=()
cleanup() {
  local pid
  for pid in "${HOLDERS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$DIR"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A process named "lockholder" that locks file $1, creates $1.held, and gives the lock up when
# $1.release appears (after two minutes at the latest, so that it never outlives the test).
HOLDER='
import fcntl, os, sys, time
with open("/proc/self/comm", "w") as comm:
    comm.write("lockholder")
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[1] + ".held", "w").close()
for _ in range(1200):
    if os.path.exists(sys.argv[1] + ".release"):
        break
    time.sleep(0.1)
'
hold() {
  python3 -c "$HOLDER" "$1" &
  HOLDER_PID=$!
  HOLDERS+=("$HOLDER_PID")
  wait_until "[ -e '$1.held' ]" || { echo "the holder of $1 never took its lock"; exit 1; }
}

# Waits until the condition $1 holds, for a minute at most.
wait_until() {
  local i
  for ((i = 0; i < 600; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Runs the wait as the set-up does (set -euo pipefail) over the lock files $1 with the limit $2
# in seconds, its output into $DIR/out.
run_wait() {
  # shellcheck disable=SC2016 # the script expands $0, not this one
  SETUP_LOCK_FILES=$1 SETUP_LOCK_WAIT=$2 timeout 120 bash -c \
    'set -euo pipefail; source "$0"; wait_for_apt_locks' "$SOURCE_DIR/scripts/aptlock.sh" \
    > "$DIR/out" 2>&1
}

LISTS=$DIR/lists-lock
FRONTEND=$DIR/frontend-lock
OTHER=$DIR/other-lock
touch "$LISTS" "$FRONTEND" "$OTHER"

# No lock held on the listed files, a missing one among them, and a lock held on a file that
# is not listed: returns at once and says nothing.
hold "$OTHER"
rc=0; run_wait "$FRONTEND $DIR/missing-lock $LISTS" 20 || rc=$?
[ "$rc" = 0 ] || fail "free locks: returned $rc"
[ ! -s "$DIR/out" ] || fail "free locks: printed: $(cat "$DIR/out")"
echo "free locks: returned $rc, printed $(wc -c < "$DIR/out") bytes"

# A held lock given up after a while: the wait names the holder and goes on once it is free.
hold "$LISTS"
pid=$HOLDER_PID
run_wait "$FRONTEND $LISTS" 600 &
waiter=$!
wait_until "grep -q 'Waiting' '$DIR/out'" || fail "released lock: no word of waiting"
touch "$LISTS.release"
rc=0; wait "$waiter" || rc=$?
echo "released lock, the wait printed:"; sed 's/^/  /' "$DIR/out"
[ "$rc" = 0 ] || fail "released lock: returned $rc"
grep -q "lockholder (process $pid) has $LISTS" "$DIR/out" || fail "released lock: holder not named"
grep -q "free; going on" "$DIR/out" || fail "released lock: no word of going on"
wait "$pid" || true

# A lock kept past the limit: the wait stops and says what to do.
hold "$FRONTEND"
pid=$HOLDER_PID
rc=0; run_wait "$FRONTEND $LISTS" 2 || rc=$?
echo "kept lock, the wait returned $rc and printed:"; sed 's/^/  /' "$DIR/out"
[ "$rc" = 1 ] || fail "kept lock: returned $rc"
grep -q "still held after 2 seconds: lockholder (process $pid) has $FRONTEND" "$DIR/out" \
  || fail "kept lock: holder not named at the end"
grep -q "then run the command again" "$DIR/out" || fail "kept lock: no word of what to do"

[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
