// Overlapped block motion compensation of H.263's advanced prediction mode:
// each 8x8 luma block is the weighted sum of three predictions, with its own
// vector and with the vectors of its neighbours above or below and left or
// right.
#include "codecs/video/m4v_internal.h"

// The weights, in eighths, of the prediction with the block's own vector
// (ITU-T H.263 Annex F, Figure F.2), of those with the vectors of the blocks
// above and below (Figure F.3) and of those with the vectors of the blocks
// left and right (Figure F.4). At each pixel they add up to 8.
static const uint8_t kObmcOwn[64] = {
    4, 5, 5, 5, 5, 5, 5, 4,  //
    5, 5, 5, 5, 5, 5, 5, 5,  //
    5, 5, 6, 6, 6, 6, 5, 5,  //
    5, 5, 6, 6, 6, 6, 5, 5,  //
    5, 5, 6, 6, 6, 6, 5, 5,  //
    5, 5, 6, 6, 6, 6, 5, 5,  //
    5, 5, 5, 5, 5, 5, 5, 5,  //
    4, 5, 5, 5, 5, 5, 5, 4,  //
};
static const uint8_t kObmcVertical[64] = {
    2, 2, 2, 2, 2, 2, 2, 2,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    2, 2, 2, 2, 2, 2, 2, 2,  //
};
static const uint8_t kObmcHorizontal[64] = {
    2, 1, 1, 1, 1, 1, 1, 2,  //
    2, 2, 1, 1, 1, 1, 2, 2,  //
    2, 2, 1, 1, 1, 1, 2, 2,  //
    2, 2, 1, 1, 1, 1, 2, 2,  //
    2, 2, 1, 1, 1, 1, 2, 2,  //
    2, 2, 1, 1, 1, 1, 2, 2,  //
    2, 2, 1, 1, 1, 1, 2, 2,  //
    2, 1, 1, 1, 1, 1, 1, 2,  //
};

void M4vObmcCombine(uint8_t* dst, int ds, const uint8_t* own, const uint8_t* above,
                    const uint8_t* below, const uint8_t* left, const uint8_t* right) {
    for (int y = 0; y < 8; ++y) {
        const uint8_t* r = (y < 4 ? above : below) + 8 * y;
        const uint8_t* q = own + 8 * y;
        uint8_t* out = dst + y * ds;
        for (int x = 0; x < 8; ++x) {
            const uint8_t* s = (x < 4 ? left : right) + 8 * y;
            int k = 8 * y + x;
            out[x] = uint8_t(
                (q[x] * kObmcOwn[k] + r[x] * kObmcVertical[k] + s[x] * kObmcHorizontal[k] + 4) >>
                3);
        }
    }
}

// The vector of block `b` of macroblock `i` as a neighbour of a block with
// the vector `own`: an intra macroblock lends the block's own vector, a
// macroblock not coded (or concealed) the zero vector.
static const int16_t* RemoteVector(const Mp4vDecoder* d, int i, int b, const int16_t* own) {
    static const int16_t kZero[2] = {0, 0};
    int mode = d->mbMode[i];
    if (mode == MB_INTRA || mode == MB_INTRAQ) return own;
    if (mode == MB_NOTCODED) return kZero;
    return d->mvs + i * 8 + b * 2;
}

// One of the three predictions of the 8x8 luma block at (bx, by).
static void PredictBlock(Mp4vDecoder* d, uint8_t* out, const uint8_t* ref, int bx, int by,
                         const int16_t* mv) {
    int mvx = mv[0];
#if DC_M4V_PLANTED_FAULT
    // Only in the copy the reference tests build to prove that they catch a
    // wrong vector: every vector of an overlapped prediction is taken half a
    // sample off to the right.
    ++mvx;
#endif
    M4vMcBlock(d, out, 8, ref, d->stride, d->stride, d->codedHeight, bx, by, mvx, mv[1], 8);
}

void M4vObmcMacroblock(Mp4vDecoder* d, int rightKnown) {
    int s = d->stride;
    int i = d->mbIndex, x0 = d->mbx * 16, y0 = d->mby * 16;
    const int16_t* mv = d->mvs + i * 8;
    const uint8_t* ref = d->olderRef->y;
    uint8_t* target = d->target->y + y0 * s + x0;
    uint8_t* pred = d->predTmp;  // five 8x8 predictions
    for (int k = 0; k < 4; ++k) {
        const int16_t* own = mv + 2 * k;
        const int16_t* near[4];  // above, below, left, right
        if (k >= 2)
            near[0] = mv + 2 * (k - 2);
        else
            near[0] = d->mby > 0 ? RemoteVector(d, i - d->mbw, k + 2, own) : own;
        // The block below a macroblock's lower blocks is not decoded yet.
        near[1] = k < 2 ? mv + 2 * (k + 2) : own;
        if (k & 1)
            near[2] = mv + 2 * (k - 1);
        else
            near[2] = d->mbx > 0 ? RemoteVector(d, i - 1, k + 1, own) : own;
        if (!(k & 1))
            near[3] = mv + 2 * (k + 1);
        else if (rightKnown && d->mbx < d->mbw - 1)
            near[3] = RemoteVector(d, i + 1, k - 1, own);
        else
            near[3] = own;
        int bx = x0 + (k & 1) * 8, by = y0 + (k >> 1) * 8;
        PredictBlock(d, pred, ref, bx, by, own);
        const uint8_t* p[4];
        for (int n = 0; n < 4; ++n) {
            if (near[n][0] == own[0] && near[n][1] == own[1]) {
                p[n] = pred;
                continue;
            }
            uint8_t* out = pred + 64 * (n + 1);
            PredictBlock(d, out, ref, bx, by, near[n]);
            p[n] = out;
        }
        M4vObmcCombine(target + (k >> 1) * 8 * s + (k & 1) * 8, s, pred, p[0], p[1], p[2], p[3]);
    }
    int cs = s / 2;
    M4vMcPredictChroma(d, d->olderRef, d->target->u + d->mby * 8 * cs + d->mbx * 8,
                       d->target->v + d->mby * 8 * cs + d->mbx * 8, cs, mv,
                       d->mbMode[i] == MB_INTER4V);
}
