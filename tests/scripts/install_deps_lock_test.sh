#!/usr/bin/env bash
# The package manager's lock held by another install while install-deps.sh
# runs apt: it waits for the lock, saying so, and goes on once it is free;
# it gives up, saying why, when the lock stays held past its bound; and a
# failure that is not the lock fails at once. apt itself is run, on a cache
# folder of the test's own whose lock a stand-in install holds.
#   install_deps_lock_test.sh INSTALL_DEPS
set -u
install_deps=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/install-deps-lock.XXXXXX")
holder=
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
bound=60  # ends a wait that would hang; never a speed goal
fail=0
mkdir -p "$work/archives/partial" "$work/lists/partial" "$work/dpkg"
: >"$work/dpkg/status"
# apt's clean on that cache: it takes the cache's lock.
apt_clean() { apt-get -o "Dir::Cache::Archives=$work/archives/" -o "Dir::State::Lists=$work/lists/" \
    -o "Dir::State::status=$work/dpkg/status" "$@" clean; }

# hold: the stand-in install takes the cache's lock and keeps it until
# $work/release exists.
hold() {
    rm -f "$work/release" "$work/held"
    python3 - "$work/archives/lock" "$work/held" "$work/release" <<'PY' &
import fcntl, os, sys, time
lock = open(sys.argv[1], "a")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
while not os.path.exists(sys.argv[3]):
    time.sleep(0.05)
PY
    holder=$!
    for _ in $(seq $((bound * 20))); do [ -f "$work/held" ] && return 0; sleep 0.05; done
    echo "install_deps_lock_test: the stand-in never took the lock" >&2
    exit 1
}
release() {
    touch "$work/release"
    wait "$holder" 2>/dev/null
    holder=
}

# run_case NAME WAIT [APT_OPTION...]: the script's apt step, apt's clean,
# its output in $work/NAME.log and its status in $work/NAME.rc.
run_case() {
    local name=$1 wait=$2
    shift 2
    ( . "$install_deps" && DC_APT_LOCK_WAIT=$wait DC_APT_LOCK_POLL=0.1 with_apt_lock apt_clean "$@" ) \
        >"$work/$name.log" 2>&1
    echo $? >"$work/$name.rc"
}
await() {  # await FILE PATTERN: until FILE holds a line matching PATTERN
    for _ in $(seq $((bound * 20))); do grep -qE "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
    return 1
}
check() {  # check CASE WHAT CONDITION...
    local name=$1 what=$2
    shift 2
    if ! "$@"; then
        echo "install_deps_lock_test: $name: $what" >&2
        sed 's/^/    /' "$work/$name.log" >&2
        fail=1
    fi
}

# The lock let go while the script waits: it said it waits, then apt ran.
hold
run_case let_go 600 &
runner=$!
check let_go "no word of the wait" await "$work/let_go.log" "waiting for it"
release
wait "$runner"
check let_go "failed once the lock was free" [ "$(cat "$work/let_go.rc")" = 0 ]
check let_go "no word that it went on" grep -q "free again" "$work/let_go.log"

# The lock held past the bound: it gives up, naming the lock and its holder.
hold
run_case held 0  # a bound no try of apt fits in, as on a busy machine
release
check held "succeeded under a held lock" [ "$(cat "$work/held.rc")" != 0 ]
check held "no word of the wait" grep -q "waiting for it, at most 0 s" "$work/held.log"
check held "apt's word on the lock not shown" grep -q "Could not get lock $work/archives/lock" "$work/held.log"
check held "no word of giving up" grep -q "gave up after" "$work/held.log"

# Another failure (an option apt does not know), the lock held: no wait.
hold
run_case other 600 --no-such-option
release
check other "succeeded with an unknown option" [ "$(cat "$work/other.rc")" != 0 ]
check other "waited for the lock" bash -c "! grep -q 'waiting for it' '$work/other.log'"
check other "apt's word not shown" grep -q "no-such-option" "$work/other.log"

[ "$fail" = 0 ] && echo "install_deps_lock_test: passed"
exit "$fail"
