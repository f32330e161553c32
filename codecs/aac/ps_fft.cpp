// Complex FFT of the parametric-stereo stage and the sine/cosine lookup it
// shares with the mixing: one quarter-wave sine table of 2048 steps per turn.
#include "ps.h"

#include <utility>

void PsTableSinCos(int k, int32_t* s, int32_t* c) {
    auto sine = [](int i) -> int32_t {
        const int r = i & 511;
        switch ((i >> 9) & 3) {
            case 0: return kPsSine[r];
            case 1: return kPsSine[512 - r];
            case 2: return -kPsSine[r];
            default: return -kPsSine[512 - r];
        }
    };
    *s = sine(k & 2047);
    *c = sine((k + 512) & 2047);
}

namespace {

int32_t MulTw(int32_t x, int32_t w) { return AacSat32((int64_t)x * w >> 15); }

}  // namespace

void PsFft(int32_t* re, int32_t* im, int n, int direction) {
    int m = 0;
    while ((2 << m) <= n && m < 11) m++;
    if (m < 1 || (1 << m) != n) return;
    // Bit-reversed order.
    for (int i = 1, j = 0; i < n; i++) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // Forward: twiddle exp(-i 2 pi k / len); inverse: exp(+i 2 pi k / len).
    const int sign = direction == -1 ? 1 : -1;
    for (int len = 2; len <= n; len <<= 1) {
        const int half = len >> 1, stride = 2048 / len;
        for (int k = 0; k < half; k++) {
            int32_t s, c;
            PsTableSinCos(k * stride, &s, &c);
            s *= sign;
            for (int i = k; i < n; i += len) {
                const int j = i + half;
                int32_t tr, ti;
                if (k == 0) {
                    tr = re[j];
                    ti = im[j];
                } else {
                    tr = AacSat32((int64_t)MulTw(re[j], c) - MulTw(im[j], s));
                    ti = AacSat32((int64_t)MulTw(re[j], s) + MulTw(im[j], c));
                }
                re[j] = AacSat32((int64_t)re[i] - tr);
                im[j] = AacSat32((int64_t)im[i] - ti);
                re[i] = AacSat32((int64_t)re[i] + tr);
                im[i] = AacSat32((int64_t)im[i] + ti);
            }
        }
    }
}
