#!/usr/bin/env bash
# The wrapper's own bound: a program that hangs on purpose, run through
# scripts/wine-exec.sh with a bound of 5 s, must be killed with a failure
# that names the test and the case it stood in, and with the backtraces of
# both its threads in its output.
#   wine_exec_bound_check.sh WINE_EXEC HANG_PROGRAM
set -u
wine_exec=$1
program=$2
log=$(mktemp "${TMPDIR:-/tmp}/bound-check.XXXXXX")
trap 'rm -f "$log"' EXIT
DC_TEST_BOUND=5 DC_TEST_NAME=hang_on_purpose "$wine_exec" "$program" >"$log" 2>&1
rc=$?
cat "$log"
fail=0
check() {
    if ! grep -qF -- "$2" "$log"; then
        echo "bound check: $1: no line with \"$2\"" >&2
        fail=1
    fi
}
[ "$rc" -ne 0 ] || { echo "bound check: the hanging program reported success" >&2; fail=1; }
check "the test and its bound" "hang_on_purpose ran past its bound of 5 s"
check "the threads named" "wine-exec: threads of hang_on_purpose.exe (Windows pid"
check "the kill, and where it stood" "in HangOnPurpose.WaitsForever"
check "the kill" "hang_on_purpose killed after"
blocks=$(grep -c '^Backtrace:' "$log")
waits=$(grep -c 'WaitForSingleObject' "$log")
if [ "$blocks" -lt 2 ] || [ "$waits" -lt 2 ]; then
    echo "bound check: expected the backtraces of both threads, each in its wait; got $blocks, $waits" >&2
    fail=1
fi
exit $fail
