#!/usr/bin/env bash
# Generates one stream of 250 pictures (a single group of pictures: every
# picture after the first is predicted) for each encoder form the decoder
# plays, under build/testdata/video_reference, with FFmpeg's decode of each
# (-threads 1 -idct int, the reference; every picture the decoder gives, none
# repeated to fill the frame rate). Work already done is skipped.
# Usage: make_reference_streams.sh [OUTDIR]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/video_reference}
mkdir -p "$out"
# Several test programs call this at once: one generates, the others wait.
exec 9>"$out/.reference_streams.lock"
flock 9
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# A pan that swings both ways, so that vectors point past every edge, and a
# zoom for the global motion of libxvid's GMC.
pan_qcif="testsrc2=size=352x288:rate=25,zoompan=z=1.3:x='41+40*sin(on/15)':y='33+30*cos(on/19)':d=1:s=176x144"
pan_cif="testsrc2=size=704x576:rate=25,zoompan=z=1.3:x='81+80*sin(on/15)':y='66+60*cos(on/19)':d=1:s=352x288"
pan_vga="testsrc2=size=1280x960:rate=25,zoompan=z=1.3:x='147+140*sin(on/15)':y='110+100*cos(on/19)':d=1:s=640x480"
zoom_qcif="testsrc2=size=176x144:rate=25,zoompan=z='1+0.1*sin(on/25)':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:s=176x144"
n=250
# name | size | source | encoder options
streams=(
  "mpeg4_simple|176x144|$pan_qcif|-c:v mpeg4 -q:v 4"
  "mpeg4_mv4|176x144|$pan_qcif|-c:v mpeg4 -flags +mv4 -q:v 4"
  "mpeg4_bf2|176x144|$pan_qcif|-c:v mpeg4 -bf 2 -q:v 4"
  "mpeg4_qpel_bf1|176x144|$pan_qcif|-c:v mpeg4 -flags +qpel+mv4 -bf 1 -q:v 4"
  "mpeg4_partitioned|176x144|$pan_qcif|-c:v mpeg4 -flags +mv4 -data_partitioning 1 -ps 300 -q:v 4"
  "mpeg4_asp_640x480|640x480|$pan_vga|-c:v mpeg4 -flags +mv4+qpel -bf 2 -q:v 5"
  "xvid_gmc|176x144|$zoom_qcif|-c:v libxvid -gmc 1 -q:v 4"
  "xvid_gmc_qpel_bf2|176x144|$zoom_qcif|-c:v libxvid -gmc 1 -flags +qpel -bf 2 -q:v 4"
  "h263|176x144|$pan_qcif|-c:v h263 -q:v 4"
  "h263_gob_cif|352x288|$pan_cif|-c:v h263 -ps 500 -q:v 5"
  "h263p|176x144|$pan_qcif|-c:v h263p -threads 1 -q:v 4"
  "h263p_umv|176x144|$pan_qcif|-c:v h263p -threads 1 -umv 1 -q:v 4"
)

for s in "${streams[@]}"; do
  IFS='|' read -r name size src opts <<<"$s"
  ext=m4v
  case $name in h263*) ext=h263 ;; esac
  stream="$out/$name.$ext"
  ref="$out/$name.ref.yuv"
  if [ ! -s "$stream" ]; then
    # shellcheck disable=SC2086
    ff -f lavfi -i "$src" -frames:v $n -pix_fmt yuv420p -g $n $opts -f $ext "$stream.tmp"
    mv "$stream.tmp" "$stream"
  fi
  if [ ! -s "$ref" ]; then
    ff -threads 1 -idct int -i "$stream" -fps_mode passthrough -f rawvideo -pix_fmt yuv420p "$ref.tmp"
    mv "$ref.tmp" "$ref"
  fi
  [ "$size" = "$(sed -n 1p "$out/$name.size" 2>/dev/null)" ] || echo "$size" >"$out/$name.size"
done
echo "$out"
