#!/usr/bin/env bash
# Generates the interlace sweep: FFmpeg's mpeg4 encoder over field motion
# (+ilme), field DCT (+ildct), the alternate scan, one to three B-VOPs, both
# field orders, quarter-pel and four vectors, and libxvid with interlacing, at
# two sizes and with two kinds of motion (a scroll and an interlaced pan and
# zoom). Each stream gets FFmpeg's single-thread decode with its integer
# inverse DCT as the reference, the closest of FFmpeg's transforms to ours.
# (FFmpeg's frame-threaded decode is no reference for these streams: its
# field direct-mode macroblocks change with the thread count.)
# Writes OUTDIR/interlace_sweep_MODE.list, one "name width height" a line.
# Work already done is skipped.
# Usage: make_interlace_sweep.sh [OUTDIR] [subset|full] [JOBS]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/video/interlace_sweep}
mode=${2:-subset}
jobs=${3:-2}
mkdir -p "$out"
exec 9>"$out/.sweep.lock"
flock 9

frames=13
# Source of a kind at a size.
source_of() {
  local kind=$1 w=$2 h=$3
  case $kind in
    scroll) echo "testsrc2=size=${w}x${h}:rate=30,scroll=h=0.003:v=0.002" ;;
    # Twice the size at 50 fields/s, panned and zoomed, then woven into
    # interlaced pictures: the two fields move apart.
    pan) echo "testsrc2=size=$((2 * w))x$((2 * h)):rate=50,zoompan=z='1+0.02*on':x='on*5':y='on*3':d=1:s=${w}x${h},interlace" ;;
  esac
}

# One stream and its reference: name|kind|width|height|encoder options.
make_one() {
  local name kind w h opts src stream ref
  IFS='|' read -r name kind w h opts <<<"$1"
  stream="$out/$name.m4v"
  ref="$out/$name.ref.yuv"
  src=$(source_of "$kind" "$w" "$h")
  if [ ! -s "$stream" ]; then
    # shellcheck disable=SC2086
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$src" -frames:v "$frames" \
      -pix_fmt yuv420p $opts -f m4v "$stream.tmp"
    mv "$stream.tmp" "$stream"
  fi
  if [ ! -s "$ref" ]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -idct int -f m4v -i "$stream" \
      -fps_mode passthrough -f rawvideo -pix_fmt yuv420p "$ref.tmp"
    mv "$ref.tmp" "$ref"
  fi
}

cases=()
# mpeg4: field tools, scan, B-VOPs, field order, quarter-pel, four vectors.
mpeg4_case() {
  local kind=$1 w=$2 h=$3 il=$4 alt=$5 bf=$6 top=$7 qpel=$8 mv4=$9 q=${10}
  local flags="+$il" name
  flags=${flags//_/+}
  [ "$qpel" = 1 ] && flags="$flags+qpel"
  [ "$mv4" = 1 ] && flags="$flags+mv4"
  name="m4_${kind}_${w}x${h}_${il}_alt${alt}_bf${bf}_top${top}_qp${qpel}_mv4${mv4}_q$q"
  cases+=("$name|$kind|$w|$h|-c:v mpeg4 -g 8 -flags $flags -alternate_scan $alt -bf $bf -top $top -q:v $q")
}
# libxvid with interlacing: field DCT and field motion come together with
# +ildct (its +ilme and -top change nothing). A shorter GOP: its quarter-pel
# P chains drift by the inverse DCT alone (FFmpeg's own transforms drift as
# far from each other), which at eight pictures reaches 60 dB.
xvid_case() {
  local kind=$1 w=$2 h=$3 bf=$4 qpel=$5 mq=$6
  local flags="+ildct" name
  [ "$qpel" = 1 ] && flags="$flags+qpel"
  name="xv_${kind}_${w}x${h}_g6_bf${bf}_qp${qpel}_mq$mq"
  cases+=("$name|$kind|$w|$h|-c:v libxvid -g 6 -flags $flags -bf $bf -mpeg_quant $mq -q:v 4")
}

if [ "$mode" = full ]; then
  for size in 176x144 320x240; do
    w=${size%x*} h=${size#*x}
    for kind in scroll pan; do
      for il in ilme ildct ilme_ildct; do
        for alt in 0 1; do
          for bf in 1 2 3; do
            for top in 0 1; do
              for qpel in 0 1; do
                for mv4 in 0 1; do
                  mpeg4_case "$kind" "$w" "$h" "$il" "$alt" "$bf" "$top" "$qpel" "$mv4" \
                    $((3 + (bf + top + qpel) % 4))
                done
              done
            done
          done
        done
      done
      for bf in 0 1 2; do
        for qpel in 0 1; do
          for mq in 0 1; do xvid_case "$kind" "$w" "$h" "$bf" "$qpel" "$mq"; done
        done
      done
    done
  done
else
  # A fixed subset in which every value of every parameter appears, the
  # failing combination first (field motion, field DCT, two B-VOPs).
  mpeg4_case scroll 176 144 ilme_ildct 0 2 1 0 0 6
  mpeg4_case pan 320 240 ilme_ildct 0 2 1 0 0 6
  mpeg4_case pan 176 144 ilme 1 1 0 0 1 3
  mpeg4_case scroll 320 240 ilme_ildct 1 3 0 1 0 4
  mpeg4_case pan 176 144 ilme_ildct 1 3 1 1 1 5
  mpeg4_case scroll 176 144 ildct 0 1 1 1 1 3
  mpeg4_case pan 320 240 ilme 0 2 0 1 0 4
  mpeg4_case pan 176 144 ilme_ildct 0 1 0 0 1 6
  xvid_case pan 176 144 2 0 0
  xvid_case scroll 320 240 1 1 1
  xvid_case pan 320 240 2 0 1
  xvid_case scroll 176 144 0 1 1
fi

export out frames
export -f make_one source_of
printf '%s\n' "${cases[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c 'make_one "$1"' _ {}
list="$out/interlace_sweep_$mode.list"
for c in "${cases[@]}"; do
  IFS='|' read -r name kind w h _ <<<"$c"
  echo "$name $w $h"
done >"$list.tmp"
mv "$list.tmp" "$list"
echo "$list"
