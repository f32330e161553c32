# shellcheck shell=bash
# Shared by the scripts that make a test's source clips beside the sample
# card's: sourced, not run.
#
#   sources_begin OUTDIR CARD [CLEAN-GLOB...]
#     makes OUTDIR and brings the card up to date (tools/mkcard), then holds
#     OUTDIR's lock until the script ends. Sets $out and $card to absolute
#     paths. When the calling script, this file or the card's tools change,
#     the files matching CLEAN-GLOB under OUTDIR are removed, to be made again.
#   ff ARGS...            FFmpeg, quiet, one thread (FF_EXTRA is added first)
#   tone RATE CHANNELS    FFmpeg input arguments of a 330 Hz tone
#   made NAME ARGS...     OUTDIR/NAME made by `ff ARGS...`, unless it is there
#   card_clips            the card's clips, a path a line, in name order

sources_begin() {
    local caller=$0 lib=${BASH_SOURCE[0]} glob key
    out=$1
    card=$2
    shift 2
    mkdir -p "$out" "$(dirname "$card")"
    out=$(cd "$out" && pwd)
    card=$(cd "$(dirname "$card")" && pwd)/$(basename "$card")
    exec 9>"$out/.lock"
    flock 9
    "$(dirname "$lib")/../../../tools/mkcard" "$card"
    key=$(cat "$caller" "$lib" "$card/.mkcard-stamp" 2>/dev/null | sha256sum | cut -d' ' -f1)
    if [ "$(cat "$out/.stamp" 2>/dev/null)" != "$key" ]; then
        for glob in "$@"; do
            # shellcheck disable=SC2086
            rm -f "$out"/$glob
        done
        echo "$key" >"$out/.stamp"
    fi
}

ff() {
    # shellcheck disable=SC2086
    ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 ${FF_EXTRA:-} "$@"
}

tone() { echo "-f lavfi -i sine=frequency=330:sample_rate=$1 -ac $2"; }

made() {
    local name=$1
    shift
    [ -s "$out/$name" ] && return 0
    ff "$@" "$out/tmp.$name"
    mv "$out/tmp.$name" "$out/$name"
}

card_clips() { (cd "$card" && find RIVAVEZU -name "*.mp4" | sort | sed "s|^|$card/|"); }
