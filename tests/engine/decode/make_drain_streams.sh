#!/usr/bin/env bash
# Short streams for the video decoder wrapper's checks (the end of the
# stream, seeks, padded samples), each with FFmpeg's own decode of it (the
# reference), under build/testdata/video_drain.
# Work already done is skipped. Usage: make_drain_streams.sh [OUTDIR]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/video_drain}
mkdir -p "$out"
# The native and the Windows test trees may ask at once: one makes, the
# other waits.
exec 9>"$out/.drain.lock"
flock 9
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# name  format  pictures  encoder options (176x144 at 25 fps); the 24-picture
# streams have open groups of pictures: B-pictures after a key frame that
# refer to the picture before it; libxvid's global motion codes some
# pictures as S-pictures. Each H.263 stream has the type of each of
# its pictures, as FFmpeg reads them, in NAME.types (one letter a line).
streams=(
  "mpeg4_ip|m4v|12|-c:v mpeg4 -g 6 -q:v 4"
  "mpeg4_bf2|m4v|12|-c:v mpeg4 -g 12 -bf 2 -q:v 4"
  "h263|h263|12|-c:v h263 -g 6 -q:v 4"
  "h263p_umv|h263|12|-c:v h263p -umv 1 -g 6 -q:v 4"
  "mpeg4_bf2_g6|m4v|12|-c:v mpeg4 -g 6 -bf 2 -q:v 4"
  "mpeg4_bf2_open|m4v|24|-c:v mpeg4 -g 8 -bf 2 -q:v 4"
  "mpeg4_bf3_open|m4v|24|-c:v mpeg4 -g 8 -bf 3 -q:v 4"
  "xvid_gmc|m4v|24|-c:v libxvid -gmc 1 -bf 0 -g 12 -q:v 4"
)

for s in "${streams[@]}"; do
  IFS='|' read -r name fmt frames opts <<<"$s"
  stream="$out/$name.$fmt"
  ref="$out/$name.ref.yuv"
  if [ ! -s "$stream" ]; then
    # shellcheck disable=SC2086
    ff -f lavfi -i testsrc2=size=176x144:rate=25 -frames:v "$frames" -pix_fmt yuv420p -threads 1 $opts \
      -f "$fmt" "$stream.tmp"
    mv "$stream.tmp" "$stream"
  fi
  if [ ! -s "$ref" ]; then
    ff -threads 1 -i "$stream" -f rawvideo -pix_fmt yuv420p "$ref.tmp"
    mv "$ref.tmp" "$ref"
  fi
  if [ "$fmt" = h263 ] && [ ! -s "$out/$name.types" ]; then
    ffprobe -v error -show_entries frame=pict_type -of csv=p=0 "$stream" >"$out/$name.types.tmp"
    mv "$out/$name.types.tmp" "$out/$name.types"
  fi
done
echo "$out"
