#!/usr/bin/env bash
# Whole-process measures of the player under Wine, driven with uidrive:
#   - start to the window with its list built, for the sample card and for
#     cards whose recorders looped past 2048 clips: 2,100 INFINITE clips and
#     an EVENT clip, and for each size of SIZES two cards, one whose clips
#     have distinct times and one whose every tenth clip shares its time with
#     an EVENT clip beside it (as a shock leaves them; the card keeps times
#     to 2 s);
#   - double-click on a row to the first change of the video area's pixels;
#   - CPU seconds per second of playback of the sample card's 1280x720 clip
#     in the player, against playclip on the same clip;
#   - the share of a core the player takes over 10 s paused on that clip,
#     and with no clip open;
#   - Right on that clip paused: the key to the new picture, for the steps
#     that decode a whole second (10 pictures) and for the others.
# Prints the median of RUNS runs (default 5) of each. Needs the Windows build
# that ./test uses (build/win64 where 32-bit code cannot run, else
# build/win32) with Quorvel, uidrive and playclip, and the sample card
# (build/testdata/card, made by tools/mkcard).
#   PARTS="start picture cpu paused step"  the measures to take (default all)
#   SIZES="10000 40000"        the clips of the large cards of the start measure
#   TRACE=FILE                 the player's timing trace of each clip start
#                              and stop is appended to FILE
#   PROGRAM=DIR                another build's program folder (Quorvel.exe
#                              and Image\) in place of the build's app folder
#   COMPARE=DIR                a second program folder, measured in turn with
#                              the first in each run of the picture and CPU
#                              measures (before/after figures under one load)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-5}
parts=" ${PARTS:-start picture cpu paused step} "
want() { [[ $parts == *" $1 "* ]]; }
if [ -n "${TRACE:-}" ]; then
    : >"$TRACE"
    DC_PLAYER_TRACE="Z:$(cd "$(dirname "$TRACE")" && pwd | sed 's|/|\\|g')\\$(basename "$TRACE")"
    export DC_PLAYER_TRACE
fi
. scripts/win-env.sh vars
build=build/win32
[ "$DC_WINE_BIN" = wine ] || build=build/win64
for t in app/Quorvel.exe tools/uidrive/uidrive.exe tools/playclip.exe; do
    [ -f "$build/$t" ] || { echo "player_bench: no $build/$t (build it first)" >&2; exit 1; }
done
card=build/testdata/card
[ -f "$card/.mkcard-stamp" ] || tools/mkcard "$card"
cards=build/winenv/cards
median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }
ui() { scripts/wine-exec.sh "$build/tools/uidrive/uidrive.exe" "$@" | tr -d '\r'; }
value() { sed -n "s/^$1=//p" | head -n1; }
# CPU ticks (user + system) of a unix process.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Ticks of its first thread: under Wine the program's main thread, which runs
# the window.
main_ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
unix_pid() { dc_prefix_pids "$1" | tail -n1; }  # newest of this prefix whose command starts so

# Cards of many clips, as a recorder that loops leaves them: INFINITE clips
# one a minute, then one EVENT clip, the newest. The list reads only their
# names, lengths and times, so each is the first 4 KiB of a sample clip.
# big_card DIR COUNT [shared]: COUNT clips in all; with "shared", an EVENT
# clip beside every tenth INFINITE clip, with its time.
big_card() {
    local dir=$1 count=$2 shared=${3:-}
    [ -f "$dir/.done" ] && return
    rm -rf "$dir" && mkdir -p "$dir/RIVAVEZU/INFINITE" "$dir/RIVAVEZU/EVENT"
    python3 - "$card/RIVAVEZU/INFINITE/INFI_20240315_093004.mp4" "$dir/RIVAVEZU" "$count" \
        "$shared" <<'PY'
import calendar, os, sys, time
src, folder, count, shared = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "shared"
head = open(src, "rb").read(4096)
t0 = calendar.timegm((2024, 3, 15, 0, 0, 0))
def write(name, t):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(head)
    os.utime(path, (t, t))
made, i = 0, 0
while made < count:
    t = t0 + i * 60
    stamp = time.strftime("%Y%m%d_%H%M%S", time.gmtime(t + 9 * 3600))
    last = made == count - 1
    write(f"EVENT/EVT_{stamp}.mp4" if last else f"INFINITE/INFI_{stamp}.mp4", t)
    made += 1
    if shared and i % 10 == 0 and made < count - 1:
        write(f"EVENT/EVT_{stamp}.mp4", t)
        made += 1
    i += 1
PY
    touch "$dir/.done"
}
sizes=${SIZES:-10000 40000}
if want start; then
    big_card build/testdata/card2101 2101
    for n in $sizes; do
        big_card "build/testdata/card$n" "$n"
        big_card "build/testdata/card${n}shared" "$n" shared
    done
fi
program=${PROGRAM:-$build/app}
scripts/card-drive.sh "$card" "$program" "$cards/r"
want start && scripts/card-drive.sh build/testdata/card2101 "$program" "$cards/u"

scripts/win-env.sh start
trap 'scripts/win-env.sh stop' EXIT

close() {
    ui command --title Trellmar --id 1037 >/dev/null || true
    ui wait --title Trellmar --gone --timeout 20000 >/dev/null || true
    sleep 1
}

want start && echo "== start to the window with its list built (ms, median of $runs)"
starts=("R 5 - sample card" "U 2101 - card of 2,101 clips")
for n in $sizes; do
    starts+=("T $n card$n card of $n clips, distinct times"
        "T $n card${n}shared card of $n clips, every tenth time shared")
done
want start && for c in "${starts[@]}"; do
    read -r drive rows dir name <<<"$c"
    # The large cards take turns on T:.
    [ "$dir" = - ] || scripts/card-drive.sh "build/testdata/$dir" "$program" "$cards/t"
    win=() list=()
    for _ in $(seq "$runs"); do
        out=$(ui start --title Trellmar --exe "$drive:\\Player\\Quorvel.exe" --id 1035 \
            --min-rows "$rows" --timeout 600000)
        win+=("$(value window_ms <<<"$out")")
        list+=("$(value rows_ms <<<"$out")")
        close
    done
    echo "$name: window $(printf '%s\n' "${win[@]}" | median) ms, list of $rows rows $(printf '%s\n' "${list[@]}" | median) ms"
done

# The programs measured in turn in each run: this build's, then COMPARE's.
progs=("$program")
[ -n "${COMPARE:-}" ] && progs+=("$COMPARE")
# start_player K: program K put on the sample card and started there, its
# list of five clips built.
start_player() {
    cp "${progs[$1]}/Quorvel.exe" "$cards/r/Player/Quorvel.exe"
    ui start --title Trellmar --exe 'R:\Player\Quorvel.exe' --id 1035 --min-rows 5 --timeout 60000 >/dev/null
}
label() { if [ "$1" = 0 ]; then echo "player"; else echo "player of $COMPARE"; fi; }
nums() { tr ' ' '\n' <<<"$1" | grep .; }

if want picture; then
    echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
    echo "== double-click on a row to the first picture (ms, median of $runs)"
    pic=()
    for _ in $(seq "$runs"); do
        for k in "${!progs[@]}"; do
            start_player "$k"
            out=$(ui dblclick-row --title Trellmar --id 1035 --row 0 --watch 1001 --timeout 10000 || true)
            pic[k]+=" $(value changed_ms <<<"$out")"
            close
        done
    done
    for k in "${!progs[@]}"; do
        echo "$(label "$k"): first picture $(nums "${pic[k]}" | median) ms ($(nums "${pic[k]}" | grep -c .) of $runs runs showed one)"
    done
    echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
fi

# The 1280x720 clip (row 2) played and paused as soon as it is seen playing
# (it lasts 3 s; its end would start the next row).
play_paused() {
    ui dblclick-row --title Trellmar --id 1035 --row 2 >/dev/null
    for _ in $(seq 100); do
        awk -v f="$(ui slider --title Trellmar --id 1000 | value fraction)" 'BEGIN {exit !(f > 0)}' && break
        sleep 0.1
    done
    ui command --title Trellmar --id 1007 >/dev/null
    sleep 1
}
share() { awk -v t=$(($2 - $1)) -v hz="$hz" -v s="$3" 'BEGIN {printf "%.4f", t / hz / s}'; }

if want paused; then
    echo "== share of a core over 10 s: no clip open, paused on the 1280x720 clip (median of $runs)"
    idle=() paused=()
    for _ in $(seq "$runs"); do
        for k in "${!progs[@]}"; do
            start_player "$k"
            pid=$(unix_pid 'R:.Player.Quorvel.exe')
            sleep 1
            a=$(ticks "$pid") && sleep 10 && b=$(ticks "$pid")
            idle[k]+=" $(share "$a" "$b" 10)"
            play_paused
            a=$(ticks "$pid") && sleep 10 && b=$(ticks "$pid")
            paused[k]+=" $(share "$a" "$b" 10)"
            close
        done
    done
    for k in "${!progs[@]}"; do
        echo "$(label "$k"): no clip $(nums "${idle[k]}" | median), paused $(nums "${paused[k]}" | median) of a core"
    done
    echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
fi

if want step; then
    echo "== Right, paused on the 1280x720 clip: key to the new picture (ms, median of $runs runs)"
    # From the clip's start (a click on the seek slider's first pixel), each
    # Right lands on the next picture (10 a second, a key frame each
    # second): steps 9 and 19 decode a whole second from its key frame.
    whole=() other=()
    for _ in $(seq "$runs"); do
        for k in "${!progs[@]}"; do
            start_player "$k"
            play_paused
            h=$(ui size --title Trellmar --id 1000 | value client | cut -d, -f2)
            ui mouse --title Trellmar --id 1000 --x 0 --y $((h / 2)) --action click --post >/dev/null
            sleep 1
            for s in $(seq 19); do
                ms=$({ ui key --title Trellmar --id 1000 RIGHT --watch 1001 --timeout 5000 || true; } | value changed_ms)
                if [ "$s" = 9 ] || [ "$s" = 19 ]; then whole[k]+=" $ms"; else other[k]+=" $ms"; fi
                sleep 0.3 # the slider takes the new position (the key steps from it)
            done
            close
        done
    done
    for k in "${!progs[@]}"; do
        echo "$(label "$k"): a whole second decoded $(nums "${whole[k]}" | median) ms ($(nums "${whole[k]}" | grep -c .) of $((2 * runs)) steps changed the picture), other steps $(nums "${other[k]}" | median) ms"
    done
    echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
fi

want cpu || exit 0
echo "== CPU seconds per second of playback, 1280x720 clip (median of $runs)"
clip=$card/RIVAVEZU/INFINITE/INFI_20240315_093008.mp4
secs=3  # the clip's length
player=() window=() pc=()
for _ in $(seq "$runs"); do
    for k in "${!progs[@]}"; do
        start_player "$k"
        pid=$(unix_pid 'R:.Player.Quorvel.exe')
        sleep 1
        a=$(ticks "$pid") wa=$(main_ticks "$pid")
        # Row 2 is the 1280x720 clip; its end selects row 3.
        ui dblclick-row --title Trellmar --id 1035 --row 2 >/dev/null
        for _ in $(seq 100); do
            ui listview --title Trellmar --id 1035 | grep -q '^row=3 col=0 selected=1' && break
            sleep 0.1
        done
        b=$(ticks "$pid") wb=$(main_ticks "$pid")
        player[k]+=" $(awk -v t=$((b - a)) -v hz="$hz" -v s=$secs 'BEGIN {printf "%.3f", t / hz / s}')"
        window[k]+=" $(awk -v t=$((wb - wa)) -v hz="$hz" -v s=$secs 'BEGIN {printf "%.3f", t / hz / s}')"
        close
    done
    # playclip: the whole run (start, open, play) over the clip's length.
    out=$( { /usr/bin/time -f '%U %S' scripts/wine-exec.sh "$build/tools/playclip.exe" \
        "$(sed 's|/|\\|g; s|^|Z:|' <<<"$(pwd)/$clip")" --seconds $secs >/dev/null; } 2>&1 | tail -n1)
    pc+=("$(awk -v u="${out% *}" -v s="${out#* }" -v d=$secs 'BEGIN {printf "%.3f", (u + s) / d}')")
done
q=$(printf '%s\n' "${pc[@]}" | median)
echo "playclip: $q CPU s/s"
for k in "${!progs[@]}"; do
    p=$(nums "${player[k]}" | median)
    echo "$(label "$k"): $p CPU s/s (window thread $(nums "${window[k]}" | median)); ratio to playclip $(awk -v p="$p" -v q="$q" 'BEGIN {if (q > 0) printf "%.2f", p / q; else print "-"}')"
done
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
