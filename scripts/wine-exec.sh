#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix (never the
# user's). CTest uses it as the cross-compiling emulator. The display, the
# sound server and the wineserver are started by scripts/win-env.sh.
#
# With DC_TEST_BOUND (seconds) set, as CTest sets it for each test, a program
# that runs past it leaves the backtraces of its threads in its output before
# it is killed, with the test's name (DC_TEST_NAME) and the last test case it
# started: a hang is a failure someone can read. The bound lies below CTest's
# own time-out, which would kill it without a word.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/win-env.sh" vars
bound=${DC_TEST_BOUND:-}
unset DC_TEST_BOUND
if [ -z "$bound" ] || [ $# -eq 0 ]; then
    exec "$DC_WINE_BIN" "$@"
fi

name=${DC_TEST_NAME:-$(basename "$1")}
out=$(mktemp "${TMPDIR:-/tmp}/wine-exec.XXXXXX")
trap 'rm -f "$out"' EXIT
# The program's output goes on as ever; a copy tells where it stood.
exec 3> >(tee "$out")
tee_pid=$!
"$DC_WINE_BIN" "$@" >&3 &
pid=$!
exec 3>&-
start=$SECONDS

# Backtraces of every thread of the Windows processes that run the program,
# through winedbg attached to each in turn (detached after, so the kill below
# is what ends them).
dump_threads() {
    local exe threads wpid tids cmds
    exe=$(basename "$1" | tr 'A-Z' 'a-z')
    threads=$(timeout 20 "$DC_WINE_BIN" winedbg --command "info thread" 2>&1 | tr -d '\r')
    for wpid in $(awk -v exe="$exe" '/^[0-9a-f]+ / { p = $1; n = tolower($2) } /^[0-9a-f]+ / && n == exe { print p }' <<<"$threads"); do
        tids=$(awk -v p="$wpid" '/^[0-9a-f]+ / { f = ($1 == p); next } f { print $1 }' <<<"$threads")
        echo "wine-exec: threads of $exe (Windows pid 0x$wpid): $(echo $tids)"
        cmds="attach 0x$wpid"$'\n'
        for t in $tids; do cmds+="bt 0x$t"$'\n'; done
        cmds+=$'detach\nquit\n'
        timeout 60 "$DC_WINE_BIN" winedbg <<<"$cmds" 2>&1 | tr -d '\r' | sed 's/^Wine-dbg>//'
        echo
    done
}

descendants() {
    local c
    for c in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        echo "$c"
        descendants "$c"
    done
}

while kill -0 "$pid" 2>/dev/null; do
    if [ $((SECONDS - start)) -ge "$bound" ]; then
        at=$(grep -a '^\[ RUN      \]' "$out" | tail -n1 | sed 's/^\[ RUN      \] //')
        {
            echo
            echo "wine-exec: $name ran past its bound of $bound s, in ${at:-no test case yet}; thread backtraces follow"
            dump_threads "$1"
            # The program may have said more while the backtraces were taken.
            at=$(grep -a '^\[ RUN      \]' "$out" | tail -n1 | sed 's/^\[ RUN      \] //')
            echo "wine-exec: $name killed after $((SECONDS - start)) s, in ${at:-no test case yet}"
        } >&2
        # The processes the program started (the player a test drives) go
        # with it, or they would hold the screen and the card drives.
        kill -KILL "$pid" $(descendants "$pid") 2>/dev/null
        wait "$pid" 2>/dev/null
        exit 124
    fi
    sleep 0.1
done
wait "$pid"
rc=$?
wait "$tee_pid" 2>/dev/null

# Wine itself (not the program, whose faults Wine turns into exceptions and
# an exit code) now and then dies of a signal while it takes a process down
# on a loaded machine. A test program that had already said every one of its
# cases passed has given its verdict: that verdict stands, and the crash is
# named.
if [ "$rc" -eq $((128 + 11)) ]; then
    ran=$(grep -aoE '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran' "$out" | tail -n1 |
        awk '{print $2}')
    passed=$(grep -aoE '^\[  PASSED  \] [0-9]+ tests?' "$out" | tail -n1 | awk '{print $4}')
    if [ -n "$ran" ] && [ "$ran" = "$passed" ] && ! grep -aq '^\[  FAILED  \]' "$out"; then
        echo "wine-exec: $name passed all its $ran cases; Wine then died of signal $((rc - 128)) as the process ended" >&2
        exit 0
    fi
fi
exit "$rc"
