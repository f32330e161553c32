// The numbered clips of tests/engine/data/make_numbered_clips.sh: every
// picture carries its own number, so a test reads which picture is shown
// from the decoded planes or from the screen.
#pragma once

#include <cstdint>

namespace numbered {

const int kWidth = 352, kHeight = 288;
const int kFps = 15;
const int kPictures = 300;  // 20 s
const int kBits = 9;
const int kCell = 32;        // bit k: the block at x = 32 + 32k
const int kSetBandY = 32;    // white for a set bit
const int kClearBandY = 96;  // white for a clear bit

// The time the player gives picture n: its decode time, truncated to ms.
inline uint32_t TimeOf(int n) { return uint32_t(uint64_t(n) * 1000 / kFps); }

// The picture an exact seek to t shows: the last one whose time is not
// after t (the last picture past the end).
inline int AtTime(uint32_t t) {
    int n = 0;
    while (n + 1 < kPictures && TimeOf(n + 1) <= t) ++n;
    return n;
}

// The number read through meanAt(x, y), the mean luma (0-255) around a
// point of the picture; -1 when a block reads neither way, as a picture
// that is not one of the clip's own (a wrongly decoded one) reads.
template <class MeanAt>
int Read(MeanAt meanAt) {
    int n = 0;
    for (int k = 0; k < kBits; ++k) {
        const int x = kCell + k * kCell + kCell / 2;
        const int set = meanAt(x, kSetBandY + kCell / 2);
        const int clear = meanAt(x, kClearBandY + kCell / 2);
        if (set > 170 && clear < 85)
            n |= 1 << k;
        else if (!(set < 85 && clear > 170))
            return -1;
    }
    return n < kPictures ? n : -1;
}

}  // namespace numbered
