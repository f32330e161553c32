#!/usr/bin/env bash
# Short streams for the video decoder's end-of-stream checks, each with
# FFmpeg's own decode of it (the reference), under build/testdata/video_drain.
# Work already done is skipped. Usage: make_drain_streams.sh [OUTDIR]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/video_drain}
mkdir -p "$out"
# The native and the Windows test trees may ask at once: one makes, the
# other waits.
exec 9>"$out/.drain.lock"
flock 9
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# name  format  encoder options (12 pictures of 176x144 at 25 fps)
streams=(
  "mpeg4_ip|m4v|-c:v mpeg4 -g 6 -q:v 4"
  "mpeg4_bf2|m4v|-c:v mpeg4 -g 12 -bf 2 -q:v 4"
  "h263|h263|-c:v h263 -g 6 -q:v 4"
  "mpeg4_bf2_g6|m4v|-c:v mpeg4 -g 6 -bf 2 -q:v 4"
)

for s in "${streams[@]}"; do
  IFS='|' read -r name fmt opts <<<"$s"
  stream="$out/$name.$fmt"
  ref="$out/$name.ref.yuv"
  if [ ! -s "$stream" ]; then
    # shellcheck disable=SC2086
    ff -f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 12 -pix_fmt yuv420p -threads 1 $opts \
      -f "$fmt" "$stream.tmp"
    mv "$stream.tmp" "$stream"
  fi
  if [ ! -s "$ref" ]; then
    ff -threads 1 -i "$stream" -f rawvideo -pix_fmt yuv420p "$ref.tmp"
    mv "$ref.tmp" "$ref"
  fi
done
echo "$out"
