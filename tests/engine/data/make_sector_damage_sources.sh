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
# shellcheck source=clip_sources.sh
. "$(dirname "$0")/clip_sources.sh"
sources_begin "${1:?usage: make_sector_damage_sources.sh OUTDIR CARD}" \
    "${2:?usage: make_sector_damage_sources.sh OUTDIR CARD}" "sd_*.mp4" "*.packets"
FF_EXTRA="-fflags +bitexact"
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
    card_clips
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
