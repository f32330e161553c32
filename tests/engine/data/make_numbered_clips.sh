#!/usr/bin/env bash
# make_numbered_clips.sh OUTDIR: clips whose every picture carries its own
# number, for the tests that step through a clip and must tell which
# picture is shown, from the decoded planes or from the screen.
#
# 352x288 at 15 pictures a second for 20 s, a key frame every second. The
# number of picture n is written twice as blocks of 32x32 pixels, bit k of n
# in the block at x = 32 + 32k (k = 0..8): white for a set bit in the band
# y = 32..63, the opposite in the band y = 96..127. Elsewhere a diagonal ramp
# moves on by 4 pixels a picture, so that no picture is coded as a copy of
# the one before.
#
#   OUTDIR/numbered_mpeg4_bvop.mp4  MPEG-4 part 2 with two B-VOPs between the
#                                   P-VOPs (FFmpeg's open GOPs), laid out by
#                                   mkclip as the recorder writes, AAC and
#                                   the recorder's data track
#   OUTDIR/numbered_h263.mp4        H.263, laid out by mkclip
#   OUTDIR/numbered_mpeg4_bvop_ffmpeg.mp4  the MPEG-4 stream of the first as
#                                   FFmpeg's own MP4 muxer writes it
#
# MKCLIP names the mkclip binary (default build/native/tools/mkclip/mkclip).
# Made again only when this script changes.
set -euo pipefail
out=${1:?usage: make_numbered_clips.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkclip=${MKCLIP:-$root/build/native/tools/mkclip/mkclip}
[ -x "$mkclip" ] || { echo "make_numbered_clips: no mkclip at $mkclip (build it first)" >&2; exit 1; }
mkdir -p "$out"
exec 9>"$out/.lock"
flock 9
key=$(sha256sum "$0" | cut -d' ' -f1)
[ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$key" ] && exit 0

work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -nostdin -v error -y)
vx=(-threads 1 -flags +bitexact -fflags +bitexact)
bit='bitand(N\,pow(2\,floor((X-32)/32)))'
band='between(X\,32\,319)'
lum="if(between(Y\,32\,63)*$band\,if($bit\,235\,16)\,if(between(Y\,96\,127)*$band\,if($bit\,16\,235)\,40+mod(X+Y+4*N\,160)))"
src="color=c=gray:size=352x288:rate=15,geq=lum='$lum':cb=128:cr=128"
"${ff[@]}" -f lavfi -i "$src" -t 20 -f rawvideo -pix_fmt yuv420p "$work/v.yuv"
raw=(-f rawvideo -pix_fmt yuv420p -s 352x288 -r 15 -i "$work/v.yuv")
"${ff[@]}" "${raw[@]}" -c:v mpeg4 -bf 2 -g 15 -q:v 5 "${vx[@]}" -f m4v "$work/v.m4v"
"${ff[@]}" "${raw[@]}" -c:v h263 -g 15 -q:v 5 "${vx[@]}" -f h263 "$work/v.h263"
"${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=16000" -t 20 -ac 1 -c:a aac -b:a 32k \
    "${vx[@]}" -f adts "$work/a.aac"
"$mkclip" --m4v "$work/v.m4v" --fps 15 --aac "$work/a.aac" -o "$work/numbered_mpeg4_bvop.mp4"
"$mkclip" --h263 "$work/v.h263" --fps 15 --aac "$work/a.aac" -o "$work/numbered_h263.mp4"
"${ff[@]}" -r 15 -i "$work/v.m4v" -i "$work/a.aac" -c copy "${vx[@]}" \
    "$work/numbered_mpeg4_bvop_ffmpeg.mp4"
mv "$work"/*.mp4 "$out/"
echo "$key" >"$out/.stamp"
