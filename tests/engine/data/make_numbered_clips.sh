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
#   OUTDIR/numbered_h264.mp4        the same pictures in H.264 (libx264), with
#                                   the same sound, by FFmpeg's MP4 muxer: a
#                                   video track the player does not decode,
#                                   so it plays the sound alone
#
# The same pictures at other rates, 12 s each, laid out by mkclip:
#
#   OUTDIR/numbered_mpeg4_bvop_<N>fps.mp4  N = 5, 10, 30 (MPEG-4 with B-VOPs)
#   OUTDIR/numbered_h263_<N>fps.mp4        N = 10, 30
#
# and a card of them, OUTDIR/card/RIVAVEZU/REC_<date>_<time>.mp4, for the
# program's tests from outside: MPEG-4 with B-VOPs, then H.263, each at 10,
# 15 and 30 pictures a second, in the list in that order (their times: from
# 2024-03-15 09:32:00 on, as the recorder names and dates its files, after
# the long sample card's clips).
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

# streams FPS SECONDS: the numbered pictures at FPS for SECONDS as
# $work/v<FPS>.m4v (B-VOPs, a key frame a second) and $work/v<FPS>.h263, and
# the sound as $work/a<SECONDS>.aac.
streams() {
    local fps=$1 secs=$2
    local src="color=c=gray:size=352x288:rate=$fps,geq=lum='$lum':cb=128:cr=128"
    "${ff[@]}" -f lavfi -i "$src" -t "$secs" -f rawvideo -pix_fmt yuv420p "$work/v.yuv"
    local raw=(-f rawvideo -pix_fmt yuv420p -s 352x288 -r "$fps" -i "$work/v.yuv")
    "${ff[@]}" "${raw[@]}" -c:v mpeg4 -bf 2 -g "$fps" -q:v 5 "${vx[@]}" -f m4v "$work/v$fps.m4v"
    "${ff[@]}" "${raw[@]}" -c:v h263 -g "$fps" -q:v 5 "${vx[@]}" -f h263 "$work/v$fps.h263"
    rm "$work/v.yuv"
    [ -f "$work/a$secs.aac" ] ||
        "${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=16000" -t "$secs" -ac 1 -c:a aac \
            -b:a 32k "${vx[@]}" -f adts "$work/a$secs.aac"
}

streams 15 20
"$mkclip" --m4v "$work/v15.m4v" --fps 15 --aac "$work/a20.aac" -o "$work/numbered_mpeg4_bvop.mp4"
"$mkclip" --h263 "$work/v15.h263" --fps 15 --aac "$work/a20.aac" -o "$work/numbered_h263.mp4"
"${ff[@]}" -r 15 -i "$work/v15.m4v" -i "$work/a20.aac" -c copy "${vx[@]}" \
    "$work/numbered_mpeg4_bvop_ffmpeg.mp4"
"${ff[@]}" -r 15 -i "$work/v15.m4v" -i "$work/a20.aac" -c:v libx264 -g 15 -pix_fmt yuv420p \
    -c:a copy "${vx[@]}" "$work/numbered_h264.mp4"
for fps in 5 10 30; do
    streams "$fps" 12
    "$mkclip" --m4v "$work/v$fps.m4v" --fps "$fps" --aac "$work/a12.aac" \
        -o "$work/numbered_mpeg4_bvop_${fps}fps.mp4"
    [ "$fps" = 5 ] || "$mkclip" --h263 "$work/v$fps.h263" --fps "$fps" --aac "$work/a12.aac" \
        -o "$work/numbered_h263_${fps}fps.mp4"
done

# The card: each file named after its start and dated at its end (a file's
# date, nine hours on from UTC, is its row's text), a minute apart.
mkdir -p "$work/card/RIVAVEZU"
t=$(date -u -d "2024-03-15 09:32:00" +%s)
for c in mpeg4_bvop_10fps:12 mpeg4_bvop:20 mpeg4_bvop_30fps:12 h263_10fps:12 h263:20 h263_30fps:12; do
    name=REC_$(date -u -d "@$t" +%Y%m%d_%H%M%S).mp4
    cp "$work/numbered_${c%:*}.mp4" "$work/card/RIVAVEZU/$name"
    touch -d "@$((t - 9 * 3600 + ${c#*:}))" "$work/card/RIVAVEZU/$name"
    t=$((t + 60))
done
rm -rf "$out/card"
mv "$work"/*.mp4 "$work/card" "$out/"
echo "$key" >"$out/.stamp"
