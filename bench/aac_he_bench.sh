#!/usr/bin/env bash
# Whole-process speed of aacdec on a 10-minute HE-AAC stereo stream (24 kHz
# AAC-LC core from FFmpeg, SBR payloads added by sbrsplice, 48 kHz output)
# against FFmpeg's fixed-point (aac_fixed) and floating-point (aac)
# decoders, single-threaded. Prints the median CPU time (user + system)
# of seven interleaved runs of each (RUNS=n to change) and the CPU time
# ratios. Builds release aacdec and sbrsplice in build/bench.
#   --v2  HE-AAC v2 instead: a mono 24 kHz core with SBR and parametric
#         stereo (sbrsplice --ps), 48 kHz stereo out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/build/testdata/bench
mkdir -p "$data"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench" --target aacdec_tool sbrsplice -j3 >/dev/null
aacdec=$root/build/bench/tools/aacdec/aacdec
if [ "${1:-}" = --v2 ]; then
    label="HE-AAC v2 (mono core + parametric stereo), 10 min, 48 kHz stereo out"
    core=$data/mono24_10min_lc.aac stream=$data/mono24_10min_v2.aac layout=mono splice=(--ps --seed 4)
else
    label="HE-AAC stereo, 10 min, 48 kHz out"
    core=$data/stereo24_10min_lc.aac stream=$data/stereo24_10min_he.aac layout=stereo splice=(--seed 4)
fi
if [ ! -s "$core" ]; then
    ffmpeg -hide_banner -loglevel error -y -f lavfi \
        -i "aevalsrc=0.25*sin(2*PI*440*t+2*sin(2*PI*5*t))+0.1*sin(2*PI*(1500+50*mod(t\,20))*t)+0.03*(random(0)-0.5)|0.2*sin(2*PI*330*t)+0.1*sin(2*PI*2500*t)+0.03*(random(1)-0.5):s=24000:d=600" \
        -ac "$([ $layout = mono ] && echo 1 || echo 2)" -c:a aac -b:a 48k "$core.tmp.aac"
    mv "$core.tmp.aac" "$core"
fi
if [ ! -s "$stream" ]; then
    "$root/build/bench/tools/sbrsplice/sbrsplice" "$core" "$stream.tmp.aac" "${splice[@]}" >/dev/null
    mv "$stream.tmp.aac" "$stream"
fi

. "$root/bench/cpu_time.sh"
runs=${RUNS:-7}
# Like FFmpeg below, the decoded samples go to /dev/null.
cpu_medians "$runs" ours "'$aacdec' '$stream' /dev/null" \
    fixed "ffmpeg -hide_banner -threads 1 -c:a aac_fixed -i '$stream' -f s16le -y /dev/null" \
    float "ffmpeg -hide_banner -threads 1 -c:a aac -i '$stream' -f s16le -y /dev/null"
printf '%s\n' "$label"
echo "CPU time (user + system), median of $runs interleaved runs"
printf 'aacdec           %.3f s\n' "${cpu_median[ours]}"
printf 'ffmpeg aac_fixed %.3f s  (aacdec takes %sx its time)\n' "${cpu_median[fixed]}" "$(cpu_ratio "${cpu_median[ours]}" "${cpu_median[fixed]}")"
printf 'ffmpeg aac       %.3f s  (aacdec takes %sx its time)\n' "${cpu_median[float]}" "$(cpu_ratio "${cpu_median[ours]}" "${cpu_median[float]}")"
