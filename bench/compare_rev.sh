#!/usr/bin/env bash
# compare_rev.sh REV: the player of this tree against the player of an
# earlier revision, measured in turn in each run of player_bench.sh (its
# COMPARE), so that both figures come from the same load. REV's
# Quorvel.exe is built in a scratch clone, build/rev/<sha>/ (kept for the
# next run), with this tree's toolchain file and cached swresample; this
# tree's Windows build must have Quorvel, uidrive and playclip.
#   PARTS, RUNS            passed to player_bench.sh (default here: the CPU
#                          of playback and the Right key, 7 runs)
# Example, the cost of a change to the video output:
#   bench/compare_rev.sh HEAD~1
set -euo pipefail
rev=${1:?usage: compare_rev.sh REV}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/win-env.sh vars
build=build/win32 arch=i686
[ "$DC_WINE_BIN" = wine ] || build=build/win64 arch=x86_64
sha=$(git rev-parse --verify "$rev^{commit}")
dir=$root/build/rev/$sha
if [ ! -f "$dir/$build/app/Quorvel.exe" ]; then
    [ -d "$dir/.git" ] || git clone --quiet --no-checkout "$root" "$dir"
    git -C "$dir" checkout --quiet --detach "$sha"
    scripts/build-swresample.sh "$arch" >/dev/null
    mkdir -p "$dir/build/deps"
    cp -a "build/deps/$arch" "$dir/build/deps/"
    (cd "$dir" && cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" \
        >/dev/null && cmake --build "$build" -j"$(nproc)" --target Quorvel >/dev/null)
fi
echo "== this tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD -- engine app || echo ', changed')) against ${sha:0:10} ($(git log -1 --format=%s "$sha" | cut -c1-60))"
PARTS=${PARTS:-cpu step} RUNS=${RUNS:-7} COMPARE="$dir/$build/app" bench/player_bench.sh
