#!/usr/bin/env bash
# The clips the mutation test damages: the sample card's clips (CARD,
# brought up to date by tools/mkcard) and clips of FFmpeg's own muxer and
# encoders, made here under OUTDIR, each 3 to 4 s long so that a seek to 2 s
# lands inside it:
#   ff_mpeg4_bframes.mp4  MPEG-4 with B-frames 320x240 at 25 fps, AAC-LC
#                         44.1 kHz stereo; the movie box first
#   ff_xvid.mp4           libxvid 176x144 at 15 fps, AAC-LC 22.05 kHz mono;
#                         the movie box last
#   ff_h263_chunks.mp4    H.263 176x144 at 15 fps, AAC-LC 48 kHz stereo, as 3GP, in
#                         chunks of 0.3 s (sample-to-chunk tables of several
#                         entries)
#   ff_mpeg4_qpel.mp4     MPEG-4 with quarter-pel and four motion vectors,
#                         320x240 at 10 fps, no sound
#   ff_aac_only.mp4       AAC-LC 32 kHz stereo, no pictures
#   ff_mpeg4_interlaced.mp4  interlaced MPEG-4 (field DCT and motion)
#                         320x240 at 25 fps, AAC-LC 16 kHz mono
#   ff_mpeg4_partitioned.mp4 MPEG-4 with data partitioning, resync markers
#                         and MPEG quantisation, 176x144 at 15 fps, AAC-LC
#                         24 kHz stereo; the movie box last
#   ff_xvid_gmc.mp4       libxvid with global motion compensation and
#                         quarter-pel, 176x144 at 12 fps, AAC-LC 8 kHz mono
#   ff_h263_sound_first.mp4  H.263 176x144 at 10 fps beside AAC-LC 11.025 kHz
#                         stereo, the sound's track first, as 3GP
#   ff_mpeg4_long_gop.mp4 MPEG-4 320x240 at 15 fps with one key frame, AAC-LC
#                         44.1 kHz stereo in chunks of 1 s
# OUTDIR/sources.txt lists every source, a line each (the card's first): its
# path and the path of what FFmpeg reads in it (NAME.probe under OUTDIR):
#   length MS            the clip's length as FFmpeg reports it, rounded
#   video MS SIZE ADLER KEY SHOWN
#                        each video packet in decode order: its time (from
#                        the first packet's, truncated to the ms), its size,
#                        the Adler-32 of its bytes in hex, 1 for a key frame,
#                        and its presentation time in the stream's units
#                        (from the first packet's decode time)
# Clips already there are kept while this script stays as it is.
#   make_mutation_sources.sh OUTDIR CARD
set -euo pipefail
# shellcheck source=clip_sources.sh
. "$(dirname "$0")/clip_sources.sh"
sources_begin "${1:?usage: make_mutation_sources.sh OUTDIR CARD}" \
    "${2:?usage: make_mutation_sources.sh OUTDIR CARD}" "ff_*.mp4" "tmp.*" "*.probe"

# shellcheck disable=SC2046
made ff_mpeg4_bframes.mp4 -f lavfi -i testsrc2=size=320x240:rate=25 $(tone 44100 2) -t 3.5 \
    -c:v mpeg4 -bf 2 -g 25 -q:v 6 -c:a aac -b:a 96k -movflags +faststart
# shellcheck disable=SC2046
made ff_xvid.mp4 -f lavfi -i testsrc=size=176x144:rate=15 $(tone 22050 1) -t 4 \
    -c:v libxvid -g 15 -q:v 4 -c:a aac -b:a 32k
# shellcheck disable=SC2046
made ff_h263_chunks.mp4 -f lavfi -i smptebars=size=176x144:rate=15 $(tone 48000 2) -t 3 \
    -c:v h263 -g 15 -q:v 8 -c:a aac -b:a 64k -chunk_duration 300000 -f 3gp
made ff_mpeg4_qpel.mp4 -f lavfi -i testsrc2=size=320x240:rate=10 -t 4 \
    -c:v mpeg4 -flags +qpel+mv4 -g 10 -q:v 5
# shellcheck disable=SC2046
made ff_aac_only.mp4 $(tone 32000 2) -t 4 -c:a aac -b:a 64k
# shellcheck disable=SC2046
made ff_mpeg4_interlaced.mp4 -f lavfi -i testsrc2=size=320x240:rate=25 $(tone 16000 1) -t 3 \
    -c:v mpeg4 -flags +ildct+ilme -g 25 -q:v 5 -c:a aac -b:a 24k -movflags +faststart
# shellcheck disable=SC2046
made ff_mpeg4_partitioned.mp4 -f lavfi -i testsrc=size=176x144:rate=15 $(tone 24000 2) -t 4 \
    -c:v mpeg4 -data_partitioning 1 -ps 300 -mpeg_quant 1 -g 15 -q:v 4 -c:a aac -b:a 48k
# shellcheck disable=SC2046
made ff_xvid_gmc.mp4 -f lavfi -i testsrc2=size=176x144:rate=12 $(tone 8000 1) -t 4 \
    -c:v libxvid -gmc 1 -flags +qpel -g 24 -q:v 4 -c:a aac -b:a 16k
# shellcheck disable=SC2046
made ff_h263_sound_first.mp4 $(tone 11025 2) -f lavfi -i smptebars=size=176x144:rate=10 -t 3 \
    -map 0:a -map 1:v -ac 2 -c:v h263 -g 10 -q:v 6 -c:a aac -b:a 32k -f 3gp
# shellcheck disable=SC2046
made ff_mpeg4_long_gop.mp4 -f lavfi -i testsrc2=size=320x240:rate=15 $(tone 44100 2) -t 4 \
    -c:v mpeg4 -g 600 -q:v 6 -c:a aac -b:a 64k -movflags +faststart -chunk_duration 1000000

# probe CLIP NAME: writes OUTDIR/NAME.probe, unless one newer than the clip
# is there.
probe() {
    local clip=$1 dest=$out/$2.probe tb
    [ -s "$dest" ] && [ "$dest" -nt "$clip" ] && return 0
    tb=$(ffprobe -v error -select_streams v:0 -show_entries stream=time_base -of csv=p=0 "$clip")
    {
        ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip" |
            awk '{ printf "length %d\n", $1 * 1000 + 0.5 }'
        if [ -n "$tb" ]; then
            ffprobe -v error -select_streams v:0 -show_packets -show_data_hash adler32 \
                -show_entries packet=pts,dts,size,flags,data_hash -of csv=p=0 "$clip" |
                awk -F, -v tb="$tb" 'BEGIN { split(tb, r, "/") }
                    NR == 1 { first = $2 }
                    { sub("adler32:", "", $5)
                      printf "video %d %d %s %d %d\n", int(($2 - first) * 1000 * r[1] / r[2]), $3, $5,
                             substr($4, 1, 1) == "K", $1 - first }'
        fi
    } >"$dest.tmp"
    mv "$dest.tmp" "$dest"
}
{
    card_clips | while read -r f; do
        name=card_$(basename "$f" .mp4)
        probe "$f" "$name"
        echo "$f $out/$name.probe"
    done
    for f in ff_mpeg4_bframes ff_xvid ff_h263_chunks ff_mpeg4_qpel ff_aac_only ff_mpeg4_interlaced \
        ff_mpeg4_partitioned ff_xvid_gmc ff_h263_sound_first ff_mpeg4_long_gop; do
        probe "$out/$f.mp4" "$f"
        echo "$out/$f.mp4 $out/$f.probe"
    done
} >"$out/sources.txt.tmp"
mv "$out/sources.txt.tmp" "$out/sources.txt"
