# Sourced by the script tests whose tables run a command per row.
# row_verdict TEST ROW GOT WANT WORDS ERRFILE: says what is wrong with a
# row's ending (its exit code GOT against WANT; WORDS, when not empty, must
# stand in its stderr, kept in ERRFILE) and returns 1 then.
row_verdict() {
    local test=$1 row=$2 got=$3 want=$4 words=$5 err=$6 bad=0
    if [ "$got" != "$want" ]; then
        echo "$test: $row: exit $got, wanted $want; stderr: $(cat "$err")" >&2
        bad=1
    fi
    if [ -n "$words" ] && ! grep -qF "$words" "$err"; then
        echo "$test: $row: stderr lacks \"$words\": $(cat "$err")" >&2
        bad=1
    fi
    return "$bad"
}
