// Parametric stereo hybrid filterbank: QMF band 0 is split by an 8-band
// complex filter (six outputs kept), bands 1 and 2 by a 2-band real filter.
// The filters have 13 taps, so every output is 6 slots late.
#include <cstring>

#include "ps.h"

namespace {

// Product with a Q15 coefficient: shifted down by 15, lowest bit cleared.
int32_t MulQ15(int32_t x, int32_t c) { return AacSat32(((int64_t)x * c >> 15) & ~(int64_t)1); }

// The 2-band filter over 13 samples (w[12] newest): low and high halves.
void PsHybridFilter2(const int32_t* w, int32_t* low, int32_t* high) {
    const int32_t c = (int32_t)((int64_t)w[6] * 0x40000000 >> 31);
    int32_t s = 0;
    for (int i = 0; i < 6; i++) s = AacSat32((int64_t)s + MulQ15(w[1 + 2 * i], kPsHybrid2[i]));
    *low = AacSat32((int64_t)c + s);
    *high = AacSat32((int64_t)c - s);
}

// The 8-band complex filter: band q is centred on (q + 1/2) pi / 4. With
// m = j - 6 for window position j, band q is the sum of w[6 + m] g[|m|]
// exp(-i pi m / 8) exp(-i 2 pi q m / 8): a half-band rotation per tap and
// an 8-point DFT in m. m and m - 8 share the DFT kernel and differ by a
// sign in the rotation, so the 13 taps fold onto 8 residues: one rotation
// per residue and an FFT replace 13 complex products per band.
void PsHybridFilter8(const int32_t* wr, const int32_t* wi, int32_t* outRe, int32_t* outIm) {
    // The centre tap 1/8 is a shift; kPsHybrid8[k] holds g[k + 1].
    const int16_t* g = kPsHybrid8;
    int32_t zr[8], zi[8];
    zr[0] = wr[6] >> 3;
    zi[0] = wi[6] >> 3;
    for (int r = 1; r < 8; r++) {
        // Residue r collects m = r and m = r - 8 (the latter negated).
        int64_t ar = 0, ai = 0;
        if (r <= 6) {
            ar += MulQ15(wr[6 + r], g[r - 1]);
            ai += MulQ15(wi[6 + r], g[r - 1]);
        }
        if (r >= 2) {
            ar -= MulQ15(wr[r - 2], g[7 - r]);
            ai -= MulQ15(wi[r - 2], g[7 - r]);
        }
        const int32_t vr = AacSat32(ar), vi = AacSat32(ai);
        // times exp(-i pi r / 8): 128 table steps per r.
        int32_t c, s;
        PsTableSinCos(128 * r, &s, &c);
        zr[r] = AacSat32((int64_t)MulQ15(vr, c) + MulQ15(vi, s));
        zi[r] = AacSat32((int64_t)MulQ15(vi, c) - MulQ15(vr, s));
    }
    PsFft(zr, zi, 8, 1);
    memcpy(outRe, zr, sizeof(zr));
    memcpy(outIm, zi, sizeof(zi));
}

}  // namespace

void PsHybridInit(PsHybrid* h) { memset(h, 0, sizeof(*h)); }

void PsHybridAnalysis(const int32_t* qmfRe, const int32_t* qmfIm, int32_t* outRe, int32_t* outIm,
                      PsHybrid* h, int shift) {
    if (h->pos >= kPsSlots) PsHybridEndFrame(h);  // history full
    for (int b = 0; b < 3; b++) {
        h->re[b][12 + h->pos] = AacShiftSat(qmfRe[b], -shift);
        h->im[b][12 + h->pos] = AacShiftSat(qmfIm[b], -shift);
    }
    int32_t r8[8], i8[8];
    PsHybridFilter8(&h->re[0][h->pos], &h->im[0][h->pos], r8, i8);
    // Rising frequency: the negative half (-3/8, -1/8 of a QMF band), the
    // positive half, and the two pairs that fold onto each other.
    outRe[0] = r8[6];
    outIm[0] = i8[6];
    outRe[1] = r8[7];
    outIm[1] = i8[7];
    outRe[2] = r8[0];
    outIm[2] = i8[0];
    outRe[3] = r8[1];
    outIm[3] = i8[1];
    outRe[4] = AacSat32((int64_t)r8[2] + r8[5]);
    outIm[4] = AacSat32((int64_t)i8[2] + i8[5]);
    outRe[5] = AacSat32((int64_t)r8[3] + r8[4]);
    outIm[5] = AacSat32((int64_t)i8[3] + i8[4]);
    // An odd QMF band is spectrally mirrored: its high-pass half holds the
    // lower frequencies.
    int32_t lo, hi;
    PsHybridFilter2(&h->re[1][h->pos], &lo, &hi);
    outRe[6] = hi;
    outRe[7] = lo;
    PsHybridFilter2(&h->im[1][h->pos], &lo, &hi);
    outIm[6] = hi;
    outIm[7] = lo;
    PsHybridFilter2(&h->re[2][h->pos], &outRe[8], &outRe[9]);
    PsHybridFilter2(&h->im[2][h->pos], &outIm[8], &outIm[9]);
    h->pos++;
}

void PsHybridSynthesis(const int32_t* inRe, const int32_t* inIm, int32_t* qmfRe, int32_t* qmfIm) {
    int64_t r = 0, i = 0;
    for (int k = 0; k < 6; k++) {
        r = AacSat32(r + inRe[k]);
        i = AacSat32(i + inIm[k]);
    }
    qmfRe[0] = (int32_t)r;
    qmfIm[0] = (int32_t)i;
    qmfRe[1] = AacSat32((int64_t)inRe[6] + inRe[7]);
    qmfIm[1] = AacSat32((int64_t)inIm[6] + inIm[7]);
    qmfRe[2] = AacSat32((int64_t)inRe[8] + inRe[9]);
    qmfIm[2] = AacSat32((int64_t)inIm[8] + inIm[9]);
}

void PsHybridEndFrame(PsHybrid* h) {
    for (int b = 0; b < 3; b++) {
        memmove(&h->re[b][0], &h->re[b][h->pos], 12 * sizeof(int32_t));
        memmove(&h->im[b][0], &h->im[b][h->pos], 12 * sizeof(int32_t));
    }
    h->pos = 0;
}
