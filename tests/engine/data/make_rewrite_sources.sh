#!/usr/bin/env bash
# The intact clips the rewrite test writes out again in other legal forms:
# the sample card's clips (CARD, brought up to date by tools/mkcard) and
# clips of other writers, made here under OUTDIR, each about 3 s long:
#   ff_bframes.mp4    FFmpeg: MPEG-4 with B-pictures 176x144 at 25 fps (an
#                     edit list and composition offsets), AAC-LC 44.1 kHz stereo
#   ff_h263.3gp       FFmpeg: H.263 176x144 at 15 fps, AAC-LC 16 kHz mono, 3GP
#   ff_mov.mov        FFmpeg's -f mov: MPEG-4 at 15 fps, AAC-LC 22.05 kHz in
#                     a version-1 QuickTime sound entry (the esds inside wave)
#   gst_mp4mux.mp4    GStreamer's mp4mux: FFmpeg's MPEG-4 pictures beside
#                     voaacenc's AAC 32 kHz stereo
#   gst_qtmux.mov     GStreamer's qtmux, the same streams
#   gst_3gppmux.3gp   GStreamer's 3gppmux: FFmpeg's H.263 beside voaacenc's
#                     AAC 22.05 kHz mono
# OUTDIR/sources.txt lists every source, a path a line (the card's first).
# Clips already there are kept while this script stays as it is.
#   make_rewrite_sources.sh OUTDIR CARD
set -euo pipefail
# shellcheck source=clip_sources.sh
. "$(dirname "$0")/clip_sources.sh"
sources_begin "${1:?usage: make_rewrite_sources.sh OUTDIR CARD}" \
    "${2:?usage: make_rewrite_sources.sh OUTDIR CARD}" "ff_*" "gst_*" "tmp.*" "tmp_*"
for tool in ffmpeg gst-launch-1.0; do
    command -v "$tool" >/dev/null || { echo "make_rewrite_sources: no $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
# gst NAME PIPELINE...: GStreamer's clip, unless it is there.
gst() {
    local name=$1
    shift
    [ -s "$out/$name" ] && return 0
    timeout 120 gst-launch-1.0 -q "$@" ! filesink location="$out/tmp.$name"
    mv "$out/tmp.$name" "$out/$name"
}
# shellcheck disable=SC2046
made ff_bframes.mp4 -f lavfi -i testsrc2=size=176x144:rate=25 $(tone 44100 2) -t 3 \
    -c:v mpeg4 -bf 2 -g 25 -q:v 6 -c:a aac -b:a 64k
# shellcheck disable=SC2046
made ff_h263.3gp -f lavfi -i smptebars=size=176x144:rate=15 $(tone 16000 1) -t 3 \
    -c:v h263 -g 15 -q:v 8 -c:a aac -b:a 24k -f 3gp
# shellcheck disable=SC2046
made ff_mov.mov -f lavfi -i testsrc=size=176x144:rate=15 $(tone 22050 2) -t 3 \
    -c:v mpeg4 -g 15 -q:v 5 -c:a aac -b:a 48k -f mov
# The pictures GStreamer's muxers take (it has no MPEG-4 or H.263 encoder
# here): FFmpeg's streams, parsed again.
made tmp_mpeg4.mp4 -f lavfi -i testsrc2=size=176x144:rate=15 -t 3 -c:v mpeg4 -g 15 -q:v 5
made tmp_h263.3gp -f lavfi -i smptebars=size=176x144:rate=15 -t 3 -c:v h263 -g 15 -q:v 8 -f 3gp
sound() { echo "audiotestsrc num-buffers=$1 samplesperbuffer=1024 ! audio/x-raw,rate=$2,channels=$3 ! voaacenc bitrate=$4 ! aacparse ! queue ! mux."; }
# shellcheck disable=SC2046
gst gst_mp4mux.mp4 filesrc location="$out/tmp_mpeg4.mp4" ! qtdemux ! mpeg4videoparse ! queue ! mux. \
    $(sound 94 32000 2 48000) mp4mux name=mux
# shellcheck disable=SC2046
gst gst_qtmux.mov filesrc location="$out/tmp_mpeg4.mp4" ! qtdemux ! mpeg4videoparse ! queue ! mux. \
    $(sound 94 32000 2 48000) qtmux name=mux
# shellcheck disable=SC2046
gst gst_3gppmux.3gp filesrc location="$out/tmp_h263.3gp" ! qtdemux ! h263parse ! queue ! mux. \
    $(sound 65 22050 1 32000) 3gppmux name=mux

{
    card_clips
    for f in ff_bframes.mp4 ff_h263.3gp ff_mov.mov gst_mp4mux.mp4 gst_qtmux.mov gst_3gppmux.3gp; do
        echo "$out/$f"
    done
} >"$out/sources.txt.tmp"
mv "$out/sources.txt.tmp" "$out/sources.txt"
