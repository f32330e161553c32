# Sourced by the decoder benchmarks: CPU time (user + system) of whole
# processes, the median over several runs. The runs of the decoders being
# compared are interleaved, so that a change in the machine's load during
# the measurement falls on all of them alike.
#   cpu_medians RUNS NAME1 'COMMAND1' NAME2 'COMMAND2' ...
# sets cpu_median[NAME] (seconds) for each command (run through eval, its
# output to /dev/null).
declare -A cpu_median
cpu_of() {
    local TIMEFORMAT='%3U %3S'
    { time eval "$1" >/dev/null 2>&1; } 2>&1 | awk '{printf "%.3f\n", $1 + $2}'
}
cpu_medians() {
    local runs=$1
    shift
    local -a names cmds
    while [ $# -gt 0 ]; do
        names+=("$1")
        cmds+=("$2")
        shift 2
    done
    local -A samples
    local r i
    for ((r = 0; r < runs; r++)); do
        for i in "${!names[@]}"; do
            samples[${names[$i]}]+="$(cpu_of "${cmds[$i]}") "
        done
    done
    for i in "${!names[@]}"; do
        cpu_median[${names[$i]}]=$(echo "${samples[${names[$i]}]}" | tr ' ' '\n' | grep . | sort -n |
            awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    done
}
# ours / theirs, the CPU time ratio (below 1: ours is faster).
cpu_ratio() { echo "$1 $2" | awk '{printf "%.2f", $1 / $2}'; }
