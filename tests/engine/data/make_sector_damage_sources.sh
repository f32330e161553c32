#!/usr/bin/env bash
# The clips the sector-damage test damages in place, as a failing card
# returns its sectors: the sample card's clips (CARD, brought up to date by
# tools/mkcard: MPEG-4 and H.263 beside HE-AAC v2) and clips of FFmpeg's
# encoders, made here under OUTDIR:
#   sd_mpeg4_bframes.mp4  MPEG-4 with two B-pictures 320x240 at 30 fps, a key
#                         picture every 30, 6 s, AAC-LC 48 kHz stereo
#   sd_mpeg4_qpel.mp4     MPEG-4 with quarter-pel and a B-picture, 320x240 at
#                         25 fps, 4 s, AAC-LC 44.1 kHz stereo; the movie box last
#   sd_h263.mp4           H.263 176x144 at 15 fps, 4 s, AAC-LC 48 kHz stereo, 3GP
#   sd_xvid.mp4           libxvid with B-pictures 320x240 at 25 fps, 4 s, AAC-LC
#                         22.05 kHz mono
#   sd_xvid_packed.mp4    the same from libxvid's AVI, its packed stream (a
#                         P-picture and the B-picture before it in one
#                         sample, DivX's user data marks it) copied into MP4
# Beside each clip, CLIP.packets lists its samples in file order as FFmpeg
# reads them, a line each: "v" or "a", the presentation time in ms from the
# track's first, the byte offset, the size and 1 for a key picture. The
# decode order is the order of the lines of a track.
# OUTDIR/sources.txt lists every source, a path a line (the card's first).
# Clips already there are kept while this script stays as it is.
#   make_sector_damage_sources.sh OUTDIR CARD
set -euo pipefail
out=${1:?usage: make_sector_damage_sources.sh OUTDIR CARD}
card=${2:?usage: make_sector_damage_sources.sh OUTDIR CARD}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out" "$(dirname "$card")"
out=$(cd "$out" && pwd)
card=$(cd "$(dirname "$card")" && pwd)/$(basename "$card")
exec 9>"$out/.lock"
flock 9

"$here/../../../tools/mkcard" "$card"
key=$( (cat "$0"; cat "$card/.mkcard-stamp") | sha256sum | cut -d' ' -f1)
if [ "$(cat "$out/.stamp" 2>/dev/null)" != "$key" ]; then
    rm -f "$out"/sd_*.mp4 "$out"/*.packets
    echo "$key" >"$out/.stamp"
fi

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -fflags +bitexact "$@"; }
tone() { echo "-f lavfi -i sine=frequency=330:sample_rate=$1 -ac $2"; }
made() {
    local name=$1
    shift
    [ -s "$out/$name" ] && return 0
    ff "$@" "$out/$name.tmp.mp4"
    mv "$out/$name.tmp.mp4" "$out/$name"
}
# shellcheck disable=SC2046
made sd_mpeg4_bframes.mp4 -f lavfi -i testsrc2=size=320x240:rate=30 $(tone 48000 2) -t 6 \
    -c:v mpeg4 -bf 2 -g 30 -q:v 5 -c:a aac -b:a 96k -movflags +faststart
# shellcheck disable=SC2046
made sd_mpeg4_qpel.mp4 -f lavfi -i testsrc2=size=320x240:rate=25 $(tone 44100 2) -t 4 \
    -c:v mpeg4 -flags +qpel -bf 1 -g 25 -q:v 5 -c:a aac -b:a 64k
# shellcheck disable=SC2046
made sd_h263.mp4 -f lavfi -i smptebars=size=176x144:rate=15 $(tone 48000 2) -t 4 \
    -c:v h263 -g 15 -q:v 6 -c:a aac -b:a 64k -f 3gp
# shellcheck disable=SC2046
made sd_xvid.mp4 -f lavfi -i testsrc=size=320x240:rate=25 $(tone 22050 1) -t 4 \
    -c:v libxvid -bf 2 -g 25 -q:v 4 -c:a aac -b:a 32k -movflags +faststart
# shellcheck disable=SC2046
if [ ! -s "$out/sd_xvid_packed.mp4" ]; then
    ff -f lavfi -i testsrc=size=320x240:rate=25 $(tone 22050 1) -t 4 \
        -c:v libxvid -bf 2 -g 25 -q:v 4 -c:a aac -b:a 32k -f avi "$out/sd_xvid_packed.avi"
    ff -i "$out/sd_xvid_packed.avi" -c copy -movflags +faststart "$out/sd_xvid_packed.tmp.mp4"
    rm "$out/sd_xvid_packed.avi"
    mv "$out/sd_xvid_packed.tmp.mp4" "$out/sd_xvid_packed.mp4"
fi

{
    (cd "$card" && find RIVAVEZU -name "*.mp4" | sort | sed "s|^|$card/|")
    for f in sd_mpeg4_bframes sd_mpeg4_qpel sd_h263 sd_xvid sd_xvid_packed; do echo "$out/$f.mp4"; done
} >"$out/sources.txt.tmp"
# The sample lists, the card's beside their clips under OUTDIR.
while read -r clip; do
    list="$out/$(basename "$clip" .mp4).packets"
    [ -s "$list" ] && [ "$list" -nt "$clip" ] && continue
    ffprobe -v error -show_entries packet=codec_type,pts_time,pos,size,flags -of csv=p=0 "$clip" |
        awk -F, '
            $1 == "video" || $1 == "audio" {
                t = $1 == "video" ? "v" : "a"
                if (!(t in first)) first[t] = $2
                printf "%s %d %s %s %d\n", t, int(($2 - first[t]) * 1000 + 0.5), $4, $3, (index($5, "K") > 0)
            }' >"$list.tmp"
    mv "$list.tmp" "$list"
done <"$out/sources.txt.tmp"
mv "$out/sources.txt.tmp" "$out/sources.txt"
