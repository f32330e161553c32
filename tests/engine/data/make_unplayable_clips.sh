#!/usr/bin/env bash
# Makes the MP4 clips the engine cannot play, FFmpeg-made files damaged or in
# a form the reader does not take, under $1 (default
# build/testdata/unplayable). Clips already there are kept.
#   cut_off_index            the index is written last; the card was pulled
#                            before it (the file cut to 70 %)
#   fragmented               every sample in a movie fragment, the movie box
#                            lists none
#   fragmented_default_base  fragments after a movie box that holds only the
#                            track descriptions
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/unplayable}
mkdir -p "$out"
# The native and the Windows test trees may ask at once: one makes, the
# other waits.
exec 9>"$out/.unplayable.lock"
flock 9

# clip NAME KEEP_PERCENT [muxer options...]
clip() {
    local name=$1 keep=$2
    shift 2
    [ -s "$out/$name.mp4" ] && return 0
    local whole="$out/$name.whole.mp4"
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=15 \
        -f lavfi -i sine=frequency=440:sample_rate=16000 -t 2 -c:v mpeg4 -c:a aac "$@" "$whole"
    head -c $(($(stat -c %s "$whole") * keep / 100)) "$whole" >"$out/$name.mp4.tmp"
    rm -f "$whole"
    mv "$out/$name.mp4.tmp" "$out/$name.mp4"
}
clip cut_off_index 70
clip fragmented 100 -movflags frag_keyframe+empty_moov
clip fragmented_default_base 100 -movflags frag_keyframe+empty_moov+default_base_moof
if [ ! -s "$out/no_chunks.mp4" ]; then
    clip no_chunks.whole 100
    python3 - "$out/no_chunks.whole.mp4" "$out/no_chunks.mp4.tmp" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"stco")
while at >= 0:
    data[at + 8:at + 12] = bytes(4)
    at = data.find(b"stco", at + 4)
open(sys.argv[2], "wb").write(data)
PY
    rm -f "$out/no_chunks.whole.mp4"
    mv "$out/no_chunks.mp4.tmp" "$out/no_chunks.mp4"
fi
echo "$out"
