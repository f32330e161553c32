#!/usr/bin/env bash
# Generates H.263 streams with advanced prediction (FFmpeg's `h263 -obmc 1`,
# q 4), and one without, under build/testdata/video_obmc, each with the figures the test judges
# them by:
#   NAME.h263     the stream
#   NAME.vstats   FFmpeg's encoder statistics: per picture, the luma PSNR of
#                 the encoder's own reconstruction against the source
#   NAME.ffdec    FFmpeg's decode (-threads 1 -idct int) of the stream, its
#                 luma PSNR against the source per picture (recorded only;
#                 pictures paired by their order)
#   SRC.y         the source's luma planes, all the test reads of it
# Work already done is skipped.
# Usage: make_obmc_streams.sh [OUTDIR]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/video_obmc}
mkdir -p "$out"
exec 9>"$out/.obmc_streams.lock"
flock 9
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
n=250

# name | source | size | group of pictures | advanced prediction; the last
# stream, without it, shows how far a decode that matches FFmpeg's (50 dB or
# more on every picture) lands from the encoder's figures.
streams=(
  "obmc_qcif_g250|qcif|176x144|250|1"
  "obmc_qcif_g12|qcif|176x144|12|1"
  "obmc_cif_g250|cif|352x288|250|1"
  "plain_cif_g250|cif|352x288|250|0"
)

for s in "${streams[@]}"; do
  IFS='|' read -r name src size gop obmc <<<"$s"
  [ -s "$out/$name.h263" ] && [ -s "$out/$name.vstats" ] && [ -s "$out/$name.ffdec" ] &&
    [ -s "$out/$src.y" ] && continue
  tmp="$out/$src.yuv.tmp"
  ff -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v $n -pix_fmt yuv420p -f rawvideo "$tmp"
  ff -s "$size" -pix_fmt yuv420p -f rawvideo -i "$tmp" -c:v h263 -q:v 4 -obmc "$obmc" -g "$gop" \
    -flags +psnr -vstats_file "$out/$name.vstats.tmp" -f h263 "$out/$name.h263.tmp"
  ff -threads 1 -idct int -i "$out/$name.h263.tmp" -s "$size" -pix_fmt yuv420p -f rawvideo \
    -i "$tmp" -lavfi "[0:v]settb=1/25,setpts=N[a];[1:v]settb=1/25,setpts=N[b];
      [a][b]psnr=stats_file='$out/$name.ffdec.tmp'" -f null -
  # Only the luma planes of the source are kept.
  python3 - "$tmp" "$out/$src.y.tmp" "$size" <<'PY'
import sys
w, h = map(int, sys.argv[3].split("x"))
y, c = w * h, ((w + 1) // 2) * ((h + 1) // 2)
with open(sys.argv[1], "rb") as f, open(sys.argv[2], "wb") as o:
    while True:
        pic = f.read(y + 2 * c)
        if not pic:
            break
        o.write(pic[:y])
PY
  rm -f "$tmp"
  mv "$out/$src.y.tmp" "$out/$src.y"
  mv "$out/$name.vstats.tmp" "$out/$name.vstats"
  mv "$out/$name.ffdec.tmp" "$out/$name.ffdec"
  mv "$out/$name.h263.tmp" "$out/$name.h263"
done
echo "$out"
