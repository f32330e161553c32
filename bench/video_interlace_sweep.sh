#!/usr/bin/env bash
# The whole interlace sweep (every combination of make_interlace_sweep.sh,
# several hundred streams), run by hand; ./test runs a fixed subset of it.
# Prints one line per stream (PSNR per plane against FFmpeg's decode, worst
# picture) and the count below 60 dB. Builds build/native's test if needed.
#   JOBS  parallel stream generation (default 4)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/native}
cmake --build "$build" --target m4v_interlace_sweep_test m4vdec_tool >/dev/null
cd "$build"
DC_VIDEO_SWEEP=full DC_VIDEO_SWEEP_JOBS=${JOBS:-4} DC_SOURCE_DIR=$root \
  tests/m4v_interlace_sweep_test
