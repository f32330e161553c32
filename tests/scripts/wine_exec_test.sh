#!/usr/bin/env bash
# wine-exec.sh's verdict on how a test program ended, with a stand-in for
# Wine that runs each row's program: a program that said every case passed
# passes even when the process then dies of SIGSEGV (Wine's own fault as it
# takes a process down); any other ending keeps its exit code, a crash too.
# The program's output still reaches the caller.
#   wine_exec_test.sh WINE_EXEC
set -u
. "$(dirname "$0")/row_verdict.sh"
wine_exec=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-exec-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0

# summary RAN PASSED [FAILED] [SKIPPED]: the end of GoogleTest's output.
cat >"$work/summary.sh" <<'SH'
summary() {
    echo "[==========] $1 tests from 1 test suite ran. (3 ms total)"
    echo "[  PASSED  ] $2 tests."
    [ -z "${4:-}" ] || echo "[  SKIPPED ] $4 test, listed below:"
    [ -z "${3:-}" ] || echo "[  FAILED  ] $3 test, listed below:"
}
SH
lib=". '$work/summary.sh'"
segv='kill -SEGV $$'

# name | the program's body | exit code wanted | words wanted on stderr
rows=(
    "passed_then_crash|$lib; summary 2 2; $segv|0|passed all its 2 cases; Wine then died of signal 11"
    "failed_then_crash|$lib; summary 2 1 1; $segv|139|"
    "skipped_then_crash|$lib; summary 2 1 '' 1; $segv|139|"
    "crash_before_the_summary|echo '[ RUN      ] A.B'; $segv|139|"
    "crash_without_gtest|echo hello; $segv|139|"
    "passed_then_exit_3|$lib; summary 2 2; exit 3|3|"
    "passed|$lib; summary 2 2|0|"
    "failed|$lib; summary 2 1 1; exit 1|1|"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name body want words <<<"$row"
    printf '%s\n' "$body" >"$work/$name.sh"
    DC_WINE_BIN=bash DC_TEST_BOUND=60 DC_TEST_NAME=$name \
        "$wine_exec" "$work/$name.sh" >"$work/$name.out" 2>"$work/$name.err"
    row_verdict wine_exec_test "$name" $? "$want" "$words" "$work/$name.err" || fail=1
    if [ -z "$words" ] && grep -q 'Wine then died' "$work/$name.err"; then
        echo "wine_exec_test: $name: a crash was forgiven: $(cat "$work/$name.err")" >&2
        fail=1
    fi
    first=$(bash "$work/$name.sh" 2>/dev/null | head -n1)
    if ! grep -qxF -- "$first" "$work/$name.out"; then
        echo "wine_exec_test: $name: the program's output did not reach the caller" >&2
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "wine_exec_test: ${#rows[@]} endings judged as wanted"
exit "$fail"
