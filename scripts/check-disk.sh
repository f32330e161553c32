#!/usr/bin/env bash
# check-disk.sh DIR NEED_MB WHO: fails at once, and says why, when the file
# system holding DIR has less room than a run still needs: NEED_MB for a run
# from nothing, less what DIR holds already (a tree built before is mostly
# rebuilt in place). A full disk otherwise shows up minutes later as a wall of
# compiler and Wine errors in whatever was writing at the time.
# The temporary folder is checked too where it is on another file system:
# the compiler writes its intermediate files there.
set -euo pipefail
dir=$1 need_mb=$2 who=$3
mkdir -p "$dir"
free_mb() { df -Pk "$1" | awk 'NR == 2 { print int($4 / 1024) }'; }
# (du still gives its total when some entry cannot be read, and fails.)
held_mb=$(du -sk "$dir" 2>/dev/null | awk '{ print int($1 / 1024) }') || true
held_mb=${held_mb:-0}
still_mb=$((need_mb > held_mb ? need_mb - held_mb : 0))
have_mb=$(free_mb "$dir")
if [ "$have_mb" -lt "$still_mb" ]; then
    echo "$who: not enough disk space: $have_mb MB free on the file system of $dir, and a run needs about $still_mb MB more there (about $need_mb MB for a run from nothing). Free some space and run again." >&2
    exit 1
fi
tmp=${TMPDIR:-/tmp}
if [ "$(df -Pk "$tmp" | awk 'NR == 2 { print $1 }')" != "$(df -Pk "$dir" | awk 'NR == 2 { print $1 }')" ] &&
    [ "$(free_mb "$tmp")" -lt 1024 ]; then
    echo "$who: not enough disk space: $(free_mb "$tmp") MB free in $tmp, where the compiler writes; about 1024 MB are needed." >&2
    exit 1
fi
