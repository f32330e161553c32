#!/usr/bin/env bash
# check-disk.sh's verdict against the real free space of the temporary
# folder's file system: a need far below it passes, one far above it fails
# with the figures, and what the build folder holds already counts toward
# the need (a rerun on a nearly full disk rebuilds in place).
#   check_disk_test.sh CHECK_DISK
set -u
. "$(dirname "$0")/row_verdict.sh"
check=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/check-disk-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
mkdir -p "$work/held"
fallocate -l 256M "$work/held/tree" 2>/dev/null || dd if=/dev/zero of="$work/held/tree" bs=1M count=256 status=none
free_mb=$(df -Pk "$work" | awk 'NR == 2 { print int($4 / 1024) }')

# name | folder | need in MB | exit code wanted | words wanted on stderr
rows=(
    "room|$work/empty|1|0|"
    "no_room|$work/empty|$((free_mb + 1000000))|1|not enough disk space"
    "held_counts|$work/held|$((free_mb + 128))|0|"
    "held_not_enough|$work/held|$((free_mb + 1000000))|1|MB free on the file system of $work/held"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name dir need want words <<<"$row"
    "$check" "$dir" "$need" test >"$work/$name.out" 2>"$work/$name.err"
    row_verdict check_disk_test "$name" $? "$want" "$words" "$work/$name.err" || fail=1
done
[ "$fail" = 0 ] && echo "check_disk_test: ${#rows[@]} rows passed"
exit "$fail"
