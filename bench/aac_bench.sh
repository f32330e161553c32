#!/usr/bin/env bash
# Whole-process speed of aacdec against FFmpeg's fixed-point (aac_fixed) and
# floating-point (aac) decoders, single-threaded, on the same 10-minute
# stereo streams (48 kHz, and 44.1 kHz with sharp attacks for short
# windows). All decoders write to /dev/null. Prints the median CPU time
# (user + system) of seven interleaved runs of each (RUNS=n to change)
# and the CPU time ratios. Builds a release aacdec in build/bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/build/testdata/bench
mkdir -p "$data"
stream=$data/stereo48_10min.aac
if [ ! -s "$stream" ]; then
    ffmpeg -hide_banner -loglevel error -y -f lavfi \
        -i "aevalsrc=0.25*sin(2*PI*440*t+2*sin(2*PI*5*t))+0.1*sin(2*PI*(1500+50*mod(t\,20))*t)+0.03*(random(0)-0.5)|0.2*sin(2*PI*330*t)+0.1*sin(2*PI*2500*t)+0.03*(random(1)-0.5):s=48000:d=600" \
        -c:a aac -b:a 128k "$stream.tmp.aac"
    mv "$stream.tmp.aac" "$stream"
fi
stream44=$data/stereo44_10min.aac
if [ ! -s "$stream44" ]; then
    ffmpeg -hide_banner -loglevel error -y -f lavfi \
        -i "aevalsrc=0.25*sin(2*PI*440*t+2*sin(2*PI*5*t))+0.1*sin(2*PI*(1500+50*mod(t\,20))*t)+0.03*(random(0)-0.5)+0.5*exp(-40*mod(t\,0.37))*sin(2*PI*3000*t)*(random(2)-0.5)*2|0.2*sin(2*PI*330*t)+0.1*sin(2*PI*2500*t)+0.03*(random(1)-0.5):s=44100:d=600" \
        -c:a aac -b:a 128k "$stream44.tmp.aac"
    mv "$stream44.tmp.aac" "$stream44"
fi
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench" --target aacdec_tool -j3 >/dev/null
aacdec=$root/build/bench/tools/aacdec/aacdec
. "$root/bench/cpu_time.sh"
runs=${RUNS:-7}
for s in "$stream44" "$stream"; do
    cpu_medians "$runs" ours "'$aacdec' '$s' /dev/null" \
        fixed "ffmpeg -hide_banner -threads 1 -c:a aac_fixed -i '$s' -f s16le -y /dev/null" \
        float "ffmpeg -hide_banner -threads 1 -c:a aac -i '$s' -f s16le -y /dev/null"
    echo "$(basename "$s"): CPU time (user + system), median of $runs interleaved runs"
    printf 'aacdec           %.3f s\n' "${cpu_median[ours]}"
    printf 'ffmpeg aac_fixed %.3f s  (aacdec takes %sx its time)\n' "${cpu_median[fixed]}" "$(cpu_ratio "${cpu_median[ours]}" "${cpu_median[fixed]}")"
    printf 'ffmpeg aac       %.3f s  (aacdec takes %sx its time)\n' "${cpu_median[float]}" "$(cpu_ratio "${cpu_median[ours]}" "${cpu_median[float]}")"
done
