// The numbered clips of tests/engine/data/make_numbered_clips.sh: every
// picture carries its own number, so a test reads which picture is shown
// from the decoded planes or from the screen.
#pragma once

#include <cstdint>

namespace numbered {

const int kWidth = 352, kHeight = 288;
const int kBits = 9;
const int kCell = 32;        // bit k: the block at x = 32 + 32k
const int kSetBandY = 32;    // white for a set bit
const int kClearBandY = 96;  // white for a clear bit

// A clip's pictures: so many a second, so many in all.
struct Rate {
    int fps;
    int pictures;

    // The time the player gives picture n: its decode time, truncated to ms.
    uint32_t TimeOf(int n) const { return uint32_t(uint64_t(n) * 1000 / uint64_t(fps)); }
    // The picture an exact seek to t shows: the last one whose time is not
    // after t (the last picture past the end).
    int AtTime(uint32_t t) const {
        int n = 0;
        while (n + 1 < pictures && TimeOf(n + 1) <= t) ++n;
        return n;
    }
};

// The clips of 20 s at 15 pictures a second (numbered_mpeg4_bvop.mp4,
// numbered_h263.mp4, numbered_mpeg4_bvop_ffmpeg.mp4).
const int kFps = 15;
const int kPictures = 300;
const Rate k15 = {kFps, kPictures};
// The clips of 12 s at the other rates (numbered_*_<N>fps.mp4).
const Rate k5 = {5, 60}, k10 = {10, 120}, k30 = {30, 360};

inline uint32_t TimeOf(int n) { return k15.TimeOf(n); }
inline int AtTime(uint32_t t) { return k15.AtTime(t); }

// The number read through meanAt(x, y), the mean luma (0-255) around a
// point of the picture; -1 when a block reads neither way, as a picture
// that is not one of the clip's own (a wrongly decoded one) reads.
template <class MeanAt>
int Read(MeanAt meanAt, int pictures = kPictures) {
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
    return n < pictures ? n : -1;
}

}  // namespace numbered
