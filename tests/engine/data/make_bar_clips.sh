#!/usr/bin/env bash
# make_bar_clips.sh OUTDIR: colour-bar clips at sizes larger than the
# player's picture area (641x480) and at sizes that fit it, with FFmpeg's
# own picture of each as the area shows it, for the tests that read the
# shown picture back from the screen.
#
#   OUTDIR/bars_<W>x<H>.mp4  FFmpeg's SMPTE bars, MPEG-4 part 2 (FFmpeg's
#                            mpeg4 encoder, high quality), 10 pictures a
#                            second, 2 s, video only
#   OUTDIR/bars_<W>x<H>.y4m  the first picture as FFmpeg decodes it
#                            (-threads 1), at the size the area shows it:
#                            shrunk with its shape kept to fit 641x480
#                            (area averaging) when larger, else its own;
#                            planar 4:2:0, so that the test converts it to
#                            RGB as the program does
#
# Sizes: 1280x720 and 1920x1080 (shrunk to 641x361), 640x480 and 320x240
# (their own). Made again only when this script changes.
set -euo pipefail
out=${1:?usage: make_bar_clips.sh OUTDIR}
mkdir -p "$out"
stamp="$out/.stamp"
sum=$(sha256sum "$0" | cut -d' ' -f1)
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ] && exit 0
command -v ffmpeg >/dev/null || { echo "make_bar_clips: no ffmpeg (scripts/install-deps.sh installs it)" >&2; exit 1; }
area_w=641 area_h=480
for size in 1280x720 1920x1080 640x480 320x240; do
    w=${size%x*} h=${size#*x}
    clip="$out/bars_$size.mp4"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "smptebars=size=$size:rate=10:duration=2" \
        -c:v mpeg4 -q:v 2 -g 10 -pix_fmt yuv420p "$clip"
    # The shown size: the area's width or height filled, the other side
    # rounded to the nearest pixel.
    if [ "$w" -le "$area_w" ] && [ "$h" -le "$area_h" ]; then
        sw=$w sh=$h
    elif [ $((w * area_h)) -ge $((h * area_w)) ]; then
        sw=$area_w sh=$(((h * area_w + w / 2) / w))
    else
        sh=$area_h sw=$(((w * area_h + h / 2) / h))
    fi
    ffmpeg -nostdin -loglevel error -y -threads 1 -i "$clip" -frames:v 1 \
        -vf "scale=$sw:$sh:flags=area" -pix_fmt yuv420p -f yuv4mpegpipe "$out/bars_$size.y4m"
done
echo "$sum" >"$stamp"
