# shellcheck shell=bash
# Waiting for another package run (the desktop's daily update, a software updater, a second
# apt-get) to give up the package manager's locks; sourced by scripts/setup.sh.
#
# apt and dpkg take fcntl (POSIX) locks on their lock files. The kernel lists every lock held
# in /proc/locks, one a line: "N: POSIX ADVISORY WRITE PID MAJOR:MINOR:INODE START END", the
# device numbers in hex; a line "N: -> ..." is a process waiting for that lock. That finds the
# holder with bash alone, on a machine that has neither fuser nor lsof yet.
#
# SETUP_LOCK_FILES (paths separated by spaces) stands in for the package manager's lock files
# and SETUP_LOCK_WAIT for the longest wait in seconds (10 minutes).

APT_LOCK_WAIT=${SETUP_LOCK_WAIT:-600}

# Whether process $1 has file $2 open. On file systems whose locks name another device than
# stat reports (btrfs subvolumes, overlays) this confirms a lock found by its inode alone;
# another user's processes cannot be looked into, which leaves the device to decide.
apt_lock_open_by() {
  local fd
  [ "$1" -gt 0 ] 2>/dev/null || return 1
  for fd in /proc/"$1"/fd/*; do
    if [ "$fd" -ef "$2" ]; then return 0; fi
  done
  return 1
}

# Prints "PID FILE" for the first of the lock files that a process holds, nothing when none is
# held. PID is -1 for a lock that belongs to an open file rather than to a process.
#
# The kernel hands the list out a page at a time and counts its place by lines, so that locks
# other programs take and give up meanwhile (a database's, every moment) shift the lines
# between two pages and may hide the one looked for: a lock counts as free only where several
# readings of the whole list agree.
apt_lock_holder() {
  local files file ino dev major minor kind pid where locks reading
  [ -r /proc/locks ] || return 0
  read -r -a files <<< "${SETUP_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
  for reading in 1 2 3 4 5; do
    locks=$(< /proc/locks)
    for file in "${files[@]}"; do
      ino=""; dev=""
      read -r ino dev <<< "$(stat -L -c '%i %d' "$file" 2>/dev/null)" || true
      [ -n "$ino" ] || continue
      # st_dev as the kernel splits it into major and minor.
      major=$(( (dev >> 8 & 0xfff) | (dev >> 32 & ~0xfff) ))
      minor=$(( (dev & 0xff) | (dev >> 12 & ~0xff) ))
      while read -r _ kind _ _ pid where _; do
        [ "$kind" != "->" ] || continue
        [[ $where =~ ^([0-9a-f]+):([0-9a-f]+):([0-9]+)$ ]] || continue
        [ "${BASH_REMATCH[3]}" = "$ino" ] || continue
        if (( 16#${BASH_REMATCH[1]} == major && 16#${BASH_REMATCH[2]} == minor )) \
           || apt_lock_open_by "$pid" "$file"; then
          echo "$pid $file"
          return 0
        fi
      done <<< "$locks"
    done
  done
}

# Returns at once, saying nothing, when no lock is held. Otherwise says that it waits and for
# which program, checks every second, and returns 0 once the locks are free; past
# APT_LOCK_WAIT seconds it says what to do and returns 1.
wait_for_apt_locks() {
  local start=$SECONDS holder pid file name who shown="" n=$APT_LOCK_WAIT unit=second
  if (( n >= 60 && n % 60 == 0 )); then n=$(( n / 60 )); unit=minute; fi
  (( n == 1 )) || unit+=s
  local limit="$n $unit"
  while holder=$(apt_lock_holder) && [ -n "$holder" ]; do
    read -r pid file <<< "$holder"
    if [ "$pid" -gt 0 ] 2>/dev/null; then
      { read -r name < "/proc/$pid/comm"; } 2>/dev/null || name=""
      who="${name:-a program} (process $pid)"
    else
      who="another program"
    fi
    if [ "$holder" != "$shown" ]; then
      echo "Another package run holds the package lock: $who has $file. Waiting for it to end (up to $limit)..."
      shown=$holder
    fi
    if (( SECONDS - start >= APT_LOCK_WAIT )); then
      echo "The package lock is still held after $limit: $who has $file." >&2
      echo "Wait for the other package run (a software update or installation) to end, then run the command again." >&2
      return 1
    fi
    sleep 1
  done
  if [ -n "$shown" ]; then echo "The package lock is free; going on."; fi
  return 0
}
