#!/usr/bin/env bash
# Bit-exactness guard for speed work on the AAC decoder: decodes a set of
# AAC-LC, HE-AAC and HE-AAC v2 streams with the release aacdec and compares
# the MD5 of each output with a recorded list.
#   bench/aac_md5_check.sh record   decode and write the list
#   bench/aac_md5_check.sh [check]  decode and compare with the list
# Streams: FFmpeg aac encodes (mono and stereo, 16, 22.05, 24, 32, 44.1 kHz,
# a tone mix and one with sharp attacks), the 24 kHz and smaller cores with
# SBR spliced in at several seeds (stereo, --ps on mono cores, --wide,
# --quiet-noise), and every other .aac/.m4a under build/testdata (the bench
# streams and what the native test suite made). EXTRA_STREAMS adds files;
# AACDEC=path decodes with another aacdec (to record from an older build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-check}
data=$root/build/testdata/md5
list=$data/md5.txt
mkdir -p "$data"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench" --target aacdec_tool sbrsplice -j4 >/dev/null
aacdec=${AACDEC:-$root/build/bench/tools/aacdec/aacdec}
splice=$root/build/bench/tools/sbrsplice/sbrsplice

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
core() {  # name rate channels kind
    local f=$data/$1.aac
    [ -s "$f" ] && return
    local l="0.25*sin(2*PI*440*t+2*sin(2*PI*5*t))+0.1*sin(2*PI*(1500+400*t)*t)+0.03*(random(0)-0.5)"
    local r="0.2*sin(2*PI*330*t)+0.1*sin(2*PI*2500*t+sin(2*PI*3*t))+0.03*(random(1)-0.5)"
    if [ "$4" = hits ]; then
        l="$l+0.7*exp(-30*mod(t\\,0.43))*sin(2*PI*3000*t)*(random(2)-0.5)*2"
        r="$r+0.7*exp(-30*mod(t+0.1\\,0.37))*sin(2*PI*1800*t)*(random(3)-0.5)*2"
    fi
    local expr=$l
    [ "$3" = 2 ] && expr="$l|$r"
    ff -f lavfi -i "aevalsrc=$expr:s=$2:d=6" -c:a aac -b:a $((16 * $3 + $2 / 1000))k "$f.tmp.aac"
    mv "$f.tmp.aac" "$f"
}
spliced() {  # out core options...
    local out=$data/$1.aac in=$data/$2.aac
    shift 2
    [ -s "$out" ] && return
    "$splice" "$in" "$out.tmp.aac" "$@" >/dev/null
    mv "$out.tmp.aac" "$out"
}

for rate in 16000 22050 24000 32000 44100; do
    for ch in 1 2; do
        for kind in tone hits; do core "lc_${rate}_${ch}_$kind" $rate $ch $kind; done
    done
done
for rate in 16000 22050 24000; do
    for kind in tone hits; do
        for seed in 1 2 3; do
            spliced "he_${rate}_2_${kind}_s$seed" "lc_${rate}_2_$kind" --seed $seed
            spliced "he_${rate}_1_${kind}_s$seed" "lc_${rate}_1_$kind" --seed $seed
            spliced "v2_${rate}_${kind}_s$seed" "lc_${rate}_1_$kind" --ps --seed $seed
        done
        spliced "he_${rate}_2_${kind}_wide" "lc_${rate}_2_$kind" --wide --seed 5
        spliced "he_${rate}_2_${kind}_quiet" "lc_${rate}_2_$kind" --quiet-noise --seed 6
        spliced "v2_${rate}_${kind}_const" "lc_${rate}_1_$kind" --ps --ps-const 3,2 --seed 7
        spliced "v2_${rate}_${kind}_quiet" "lc_${rate}_1_$kind" --ps --quiet-noise --seed 8
    done
done

streams=()
while IFS= read -r f; do
    [ -s "$f" ] && streams+=("$f")
done < <(find "$root/build/testdata" \( -name '*.aac' -o -name '*.m4a' \) ! -name '*.tmp.*' | sort)
for f in ${EXTRA_STREAMS:-}; do streams+=("$f"); done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
result=$out/md5.txt
: >"$result"
for f in "${streams[@]}"; do
    rel=${f#"$root"/}
    # Streams the decoder refuses are recorded as such: that must not change either.
    if "$aacdec" "$f" "$out/o.wav" >/dev/null 2>&1; then
        sum=$(md5sum <"$out/o.wav" | cut -d' ' -f1)
    else
        sum=refused
    fi
    printf '%s  %s\n' "$sum" "$rel" >>"$result"
done
sort -k2 -o "$result" "$result"

if [ "$mode" = record ]; then
    cp "$result" "$list"
    echo "recorded $(wc -l <"$list") streams in ${list#"$root"/}"
    exit 0
fi
[ -s "$list" ] || { echo "no recorded list: run $0 record first" >&2; exit 2; }
if diff <(sort -k2 "$list") "$result" >"$out/diff"; then
    echo "all $(wc -l <"$result") streams identical"
else
    echo "DIFFERENT:" >&2
    cat "$out/diff" >&2
    exit 1
fi
