#!/usr/bin/env bash
# Generates H.263 streams with the optional modes of FFmpeg's h263 and h263p
# encoders under build/testdata/video_h263, each with its source pictures,
# FFmpeg's decode of it (the reference) and the encoder's own measure of its
# pictures against the source (luma PSNR per picture, from -vstats): where
# FFmpeg's decoder and encoder part (advanced prediction), the encoder's
# reconstruction is what the stream means. Work already done is skipped.
# Usage: make_h263_mode_streams.sh [OUTDIR]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/video_h263}
mkdir -p "$out"
# Several test programs call this at once: one generates, the others wait.
exec 9>"$out/.h263_modes.lock"
flock 9
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# Moving pictures: panned and zoomed so that vectors reach past the edges.
pan_cif="testsrc2=size=704x576:rate=25,zoompan=z=1.2:x='on*7':y='on*3':d=1:s=352x288"
pan_qcif="testsrc2=size=352x288:rate=25,zoompan=z=1.3:x='on*5':y='on*5':d=1:s=176x144"
pan_custom="testsrc2=size=640x480:rate=25,zoompan=z=1.1:x='on*9':y='on*4':d=1:s=320x176"
# name | size | source | pictures | encoder options
streams=(
  # Advanced prediction (four vectors, overlapped luma prediction) in the
  # baseline header, with and without GOB headers.
  "obmc_cif|352x288|testsrc2=size=352x288:rate=25|24|-c:v h263 -obmc 1 -g 12 -q:v 3"
  "obmc_cif_pan_mv4|352x288|$pan_cif|24|-c:v h263 -obmc 1 -flags +mv4 -g 12 -q:v 3"
  "obmc_qcif_gob|176x144|$pan_qcif|24|-c:v h263 -obmc 1 -flags +mv4 -ps 200 -g 12 -q:v 4"
  "obmc_4cif_gob|704x576|testsrc2=size=704x576:rate=25|10|-c:v h263 -obmc 1 -ps 1000 -g 12 -q:v 5"
  # Unrestricted vectors in PLUSPTYPE: the reversible difference code.
  "umv_cif|352x288|testsrc2=size=352x288:rate=25|24|-c:v h263p -threads 1 -umv 1 -g 12 -q:v 3"
  "umv_custom_pan|320x176|$pan_custom|24|-c:v h263p -threads 1 -umv 1 -g 24 -q:v 3"
  "umv_odd_custom|180x132|mandelbrot=size=180x132:rate=25|24|-c:v h263p -threads 1 -umv 1 -g 24 -q:v 3"
  "umv_qcif_gob|176x144|$pan_qcif|24|-c:v h263p -threads 1 -umv 1 -ps 300 -g 24 -q:v 4"
  # Modes refused: advanced prediction in PLUSPTYPE, alternative inter VLC,
  # advanced intra coding (with modified quantisation), the deblocking
  # filter, slices (asked for, and made by several threads).
  "refused_h263p_obmc|176x144|testsrc2=size=176x144:rate=25|3|-c:v h263p -threads 1 -obmc 1"
  "refused_h263p_aiv|176x144|testsrc2=size=176x144:rate=25|3|-c:v h263p -threads 1 -aiv 1"
  "refused_h263p_aic|176x144|testsrc2=size=176x144:rate=25|3|-c:v h263p -threads 1 -flags +aic"
  "refused_h263p_loop|176x144|testsrc2=size=176x144:rate=25|3|-c:v h263p -threads 1 -flags +loop"
  "refused_h263p_slices|176x144|testsrc2=size=176x144:rate=25|3|-c:v h263p -threads 1 -structured_slices 1"
  "refused_h263p_umv_threads|352x288|testsrc2=size=352x288:rate=25|3|-c:v h263p -threads 4 -umv 1"
)

for s in "${streams[@]}"; do
  IFS='|' read -r name size src frames opts <<<"$s"
  stream="$out/$name.h263"
  if [ -s "$stream" ] && [ -s "$out/$name.ref.yuv" ] && [ -s "$out/$name.psnr" ]; then continue; fi
  ff -f lavfi -i "$src" -frames:v "$frames" -pix_fmt yuv420p -f rawvideo "$out/$name.src.yuv"
  # The encoder's reconstruction with the integer IDCT, as the reference
  # decode below.
  # shellcheck disable=SC2086
  ff -f rawvideo -s "$size" -pix_fmt yuv420p -r 25 -i "$out/$name.src.yuv" $opts -idct int \
    -flags +psnr -vstats_file "$out/$name.vstats" -f h263 "$stream.tmp"
  sed -nE 's/.* PSNR= *([0-9.]+).*/\1/p' "$out/$name.vstats" >"$out/$name.psnr.tmp"
  ff -threads 1 -idct int -i "$stream.tmp" -f rawvideo -pix_fmt yuv420p "$out/$name.ref.yuv"
  rm -f "$out/$name.vstats"
  mv "$out/$name.psnr.tmp" "$out/$name.psnr"
  mv "$stream.tmp" "$stream"
done
echo "$out"
