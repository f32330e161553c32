#!/usr/bin/env bash
# Makes recorder-like clips whose sound has a second of frames the player's
# decoder drops: the first element of each is made a coupling channel
# element, which it does not decode (the bytes of a damaged frame mostly
# come out as concealed sound instead, so they would not show the loss).
# Under OUTDIR: 6 s of FFmpeg's MPEG-4 pictures
# (320x240, 15 a second, a key frame a second) and AAC-LC of a 440 Hz tone
# at 22,050 Hz, muxed by mkclip. Keeps what is there.
#   make_lost_sound_clips.sh OUTDIR BINARY_DIR
# OUTDIR/lost_FROM_TO.mp4   the sound's frames from FROM to TO ms damaged,
#                           for FROM-TO in 0-1000 and 2000-3000
set -euo pipefail
out=$1
bin=$2
mkdir -p "$out"
exec 9>"$out/.lock"
flock 9
cd "$out"
ranges="0-1000 2000-3000"
all=1
for r in $ranges; do [ -s "lost_${r/-/_}.mp4" ] || all=0; done
[ "$all" = 1 ] && exit 0
for t in ffmpeg python3 "$bin/tools/mkclip/mkclip"; do
    command -v "$t" >/dev/null || { echo "make_lost_sound_clips: missing $t" >&2; exit 1; }
done
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 "$@"; }
ff -f lavfi -i testsrc2=size=320x240:rate=15 -t 6 -c:v mpeg4 -g 15 -q:v 5 -f m4v pictures.m4v
ff -f lavfi -i sine=frequency=440:sample_rate=22050 -t 6 -c:a aac -b:a 48k -flags +bitexact \
    -f adts sound.aac
for r in $ranges; do
    python3 - sound.aac damaged.aac "${r%-*}" "${r#*-}" <<'PY'
import sys
src, dst, a, b = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
d = bytearray(open(src, "rb").read())
rates = [96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350]
rate = rates[(d[2] >> 2) & 15]
at = k = 0
while at + 7 <= len(d):
    n = ((d[at + 3] & 3) << 11) | (d[at + 4] << 3) | (d[at + 5] >> 5)
    if a <= k * 1024000 // rate < b:
        head = 7 if d[at + 1] & 1 else 9  # without or with a CRC
        d[at + head] = (d[at + head] & 0x1F) | 0x40  # the element's id: 2, coupling
    at += n
    k += 1
open(dst, "wb").write(d)
PY
    "$bin/tools/mkclip/mkclip" --m4v pictures.m4v --fps 15 --aac damaged.aac \
        -o "lost.tmp.mp4" >/dev/null
    mv lost.tmp.mp4 "lost_${r/-/_}.mp4"
done
rm -f pictures.m4v sound.aac damaged.aac
