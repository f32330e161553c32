#!/usr/bin/env bash
# Wall time of the main job (./run), twice in a clean clone of this checkout's
# HEAD: first from an empty build/ (everything built, the sample card made,
# the Wine prefix created), then again with everything built. Prints each
# time with the machine's load average at its start and end, since the
# machine may be shared.
#   run_bench.sh [CLONE_DIR]   (default: a new folder under /tmp, removed after)
# CCACHE_DISABLE=1 in the environment measures the first run without the
# compiler cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-}
keep=1
if [ -z "$dir" ]; then
    dir=$(mktemp -d /tmp/run-bench.XXXXXX)
    keep=0
fi
rm -rf "$dir"
git clone -q "$root" "$dir"
git -C "$dir" checkout -q "$(git -C "$root" rev-parse HEAD)"
load() { cut -d' ' -f1-3 /proc/loadavg; }
timed_run() {
    local label=$1 start end before
    before=$(load)
    start=$(date +%s.%N)
    if ! (cd "$dir" && ./run) >"$dir.$label.log" 2>&1; then
        echo "run_bench: ./run failed ($label), see $dir.$label.log" >&2
        tail -n 30 "$dir.$label.log" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    printf 'run_bench: %-6s ./run %6.1f s   (load %s at start, %s at end; %s cores; ccache %s)\n' \
        "$label" "$(echo "$end - $start" | bc)" "$before" "$(load)" "$(nproc)" \
        "$([ "${CCACHE_DISABLE:-}" = 1 ] && echo off || echo on)"
}
timed_run fresh
timed_run built
if [ "$keep" = 0 ]; then
    rm -rf "$dir" "$dir".*.log
fi
