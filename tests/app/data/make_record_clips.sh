#!/usr/bin/env bash
# make_record_clips.sh OUTDIR: clips whose data track holds the recorder's
# records at shared times, for the controller's tests on the real engine.
#
#   OUTDIR/PAIRED_20240315_094000.mp4  320x240 MPEG-4 15 fps 4 s, AAC-LC
#       22.05 kHz mono; a GPS sentence and a G-sensor record at every whole
#       second, one time for both, the sentence first in the track
#       (mkclip --gsensor-phase 0); the recorder's clock from 09:40:00
#   OUTDIR/MINUTE_20240315_095000.mp4  160x120 MPEG-4 10 fps 60 s, AAC-LC
#       8 kHz mono; a GPS sentence every 100 ms from 0 and a G-sensor record
#       every 100 ms from 50 ms: 1,200 records, twenty a second, as a
#       recorder that logs both every 100 ms writes them; the recorder's
#       clock from 09:50:00, the speed rising from 10 to 70 km/h
#
# MKCLIP names the mkclip binary (default build/native/tools/mkclip/mkclip).
# Made again when this script or mkclip's sources change.
set -euo pipefail
out=${1:?usage: make_record_clips.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkclip=${MKCLIP:-$root/build/native/tools/mkclip/mkclip}
[ -x "$mkclip" ] || { echo "make_record_clips: no mkclip at $mkclip (build it first)" >&2; exit 1; }
mkdir -p "$out"
# The native and the Windows test trees may ask at once: one makes, the
# other waits.
exec 9>"$out/.lock"
flock 9
key=$(cat "$0" "$root"/tools/mkclip/*.cpp "$root"/tools/mkclip/*.h | sha256sum | cut -d' ' -f1)
[ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$key" ] && exit 0

work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -nostdin -v error -y)
vx=(-threads 1 -flags +bitexact -fflags +bitexact)

"${ff[@]}" -f lavfi -i testsrc2=size=320x240:rate=15 -t 4 -c:v mpeg4 -g 15 -q:v 8 "${vx[@]}" \
    -f m4v "$work/v.m4v"
"${ff[@]}" -f lavfi -i sine=frequency=330:sample_rate=22050 -t 4 -ac 1 -c:a aac -b:a 32k \
    "${vx[@]}" -f adts "$work/a.aac"
"$mkclip" --m4v "$work/v.m4v" --fps 15 --aac "$work/a.aac" --start 2024-03-15T09:40:00 \
    --gsensor-phase 0 -o "$work/PAIRED_20240315_094000.mp4"
mv "$work/PAIRED_20240315_094000.mp4" "$out/"

"${ff[@]}" -f lavfi -i testsrc2=size=160x120:rate=10 -t 60 -c:v mpeg4 -g 20 -q:v 10 "${vx[@]}" \
    -f m4v "$work/m.m4v"
"${ff[@]}" -f lavfi -i sine=frequency=440:sample_rate=8000 -t 60 -ac 1 -c:a aac -b:a 16k \
    "${vx[@]}" -f adts "$work/m.aac"
"$mkclip" --m4v "$work/m.m4v" --fps 10 --aac "$work/m.aac" --start 2024-03-15T09:50:00 \
    --gps-period 100 --gps-phase 0 --gsensor-period 100 --gsensor-phase 50 \
    --speed 0:10,60:70 --seed 7 --noise 0.2 -o "$work/MINUTE_20240315_095000.mp4"
mv "$work/MINUTE_20240315_095000.mp4" "$out/"

echo "$key" >"$out/.stamp"
