#!/usr/bin/env bash
# Makes the clips of the sound cases under $1 (default build/testdata/sound),
# with FFmpeg's encoders. Clips already there are kept.
#   ends/a<RATE>_<1|2>.mp4   2 s of AAC-LC sound alone, at every rate the
#                            recorders and FFmpeg use, mono and stereo
#   ends/v<RATE>_<1|2>.mp4   the same sound beside 2 s of MPEG-4 pictures
#   ends/long_v48000_2.mp4   10 s of pictures and sound, for a file cut
#                            while it plays
#   refused/<NAME>.mp4       2 s of MPEG-4 pictures beside sound the decoder
#                            does not play: AAC Main with prediction, AAC
#                            LTP, 5.1 and 4.0 AAC-LC, MP3; beside it the
#                            control, AAC-LC stereo
#   refused/<NAME>_alone.mp4 the same sound without pictures
#   refused/<NAME>.adts      the AAC sound as an ADTS stream
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build/testdata/sound}
mkdir -p "$out/ends" "$out/refused"
# The native and the Windows test trees may ask at once: one makes, the
# other waits.
exec 9>"$out/.sound.lock"
flock 9

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 "$@"; }
pictures=(-f lavfi -i testsrc=size=176x144:rate=15)
# sine RATE CHANNELS: an input of a tone, with CHANNELS channels
sine() { echo "-f lavfi -i sine=frequency=440:sample_rate=$1 -ac $2"; }

# made FILE COMMAND...: runs the command into FILE.tmp.EXT and moves it in
# place, unless FILE is there.
made() {
    local file=$1
    shift
    [ -s "$file" ] && return 0
    local ext=${file##*.}
    "$@" "$file.tmp.$ext"
    mv "$file.tmp.$ext" "$file"
}

for rate in 8000 11025 16000 22050 24000 32000 44100 48000 64000 88200 96000; do
    for ch in 1 2; do
        # shellcheck disable=SC2046
        made "$out/ends/a${rate}_$ch.mp4" ff $(sine "$rate" "$ch") -t 2 -c:a aac -b:a 64k
        # shellcheck disable=SC2046
        made "$out/ends/v${rate}_$ch.mp4" ff "${pictures[@]}" $(sine "$rate" "$ch") -t 2 \
            -c:v mpeg4 -c:a aac -b:a 64k
    done
done
# shellcheck disable=SC2046
made "$out/ends/long_v48000_2.mp4" ff "${pictures[@]}" $(sine 48000 2) -t 10 -c:v mpeg4 \
    -c:a aac -b:a 64k

# refused NAME CHANNELS ENCODER-OPTIONS...
refused() {
    local name=$1 ch=$2
    shift 2
    # shellcheck disable=SC2046
    made "$out/refused/$name.mp4" ff "${pictures[@]}" $(sine 48000 "$ch") -t 2 -c:v mpeg4 "$@"
    # shellcheck disable=SC2046
    made "$out/refused/${name}_alone.mp4" ff $(sine 48000 "$ch") -t 2 "$@"
    if [[ " $* " != *" libmp3lame "* ]]; then
        # shellcheck disable=SC2046
        made "$out/refused/$name.adts" ff $(sine 48000 "$ch") -t 2 "$@" -f adts
    fi
}
refused aac_main 2 -c:a aac -profile:a aac_main -aac_pred 1
refused aac_ltp 2 -c:a aac -strict -2 -profile:a aac_ltp
refused aac_5_1 6 -c:a aac
refused aac_4_0 4 -c:a aac
refused mp3 2 -c:a libmp3lame
refused aac_lc 2 -c:a aac
echo "$out"
