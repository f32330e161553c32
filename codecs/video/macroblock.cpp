// Macroblock layer: the plain I/P VOP decoders and the H.263 loops.
#include "codecs/video/m4v_internal.h"
#include "codecs/video/m4v_tables.h"

// Candidate blocks for vector prediction: {macroblock offset kind, block};
// kind 0 current, 1 left, 2 above, 3 above-right.
static const uint8_t kMvCand[4][3][2] = {
    {{1, 1}, {2, 2}, {3, 2}},
    {{0, 0}, {2, 3}, {3, 2}},
    {{1, 3}, {0, 0}, {0, 1}},
    {{0, 2}, {0, 0}, {0, 1}},
};

static inline int Median(int a, int b, int c) {
    int mx = a > b ? a : b, mn = a < b ? a : b;
    return c > mx ? mx : c < mn ? mn : c;
}

void M4vPredictMv(Mp4vDecoder* d, int block, int* px, int* py) {
    int vx[3], vy[3], valid = 0, last = 0;
    for (int k = 0; k < 3; ++k) {
        int kind = kMvCand[block][k][0], b = kMvCand[block][k][1];
        int idx = d->mbIndex;
        int ok = 1;
        if (kind == 1) {
            ok = d->availMask & 1;
            idx -= 1;
        } else if (kind == 2) {
            ok = d->availMask & 2;
            idx -= d->mbw;
        } else if (kind == 3) {
            ok = d->availMask & 4;
            idx -= d->mbw - 1;
        }
        if (ok) {
            const int16_t* mv = d->mvs + idx * 8 + b * 2;
            vx[k] = mv[0];
            vy[k] = mv[1];
            ++valid;
            last = k;
        } else {
            vx[k] = vy[k] = 0;
        }
    }
    if (valid == 1) {
        *px = vx[last];
        *py = vy[last];
        return;
    }
    *px = Median(vx[0], vx[1], vx[2]);
    *py = Median(vy[0], vy[1], vy[2]);
}

// The code, its sign and the residual together take at most 12 + 1 + 6 of
// the 25 bits one refill leaves.
int M4vDecodeMvd(VBits* b, int fcode, int* out) {
    VbRefill(b);
    uint32_t e = kMvd.v[VbPeek(b, 12)];
    if (!e) return -1;
    int len = int(e >> 8), code = int(e & 0xFF);
    if (code == 0) {
        VbDrop(b, len);
        *out = 0;
        return 0;
    }
    int r = fcode > 1 ? fcode - 1 : 0;
    uint32_t v = VbPeek(b, len + 1 + r);  // code, sign, residual
    VbDrop(b, len + 1 + r);
    int mag = r ? ((code - 1) << r) + int(v & ((1u << r) - 1)) + 1 : code;
    *out = (v >> r) & 1 ? -mag : mag;
    return 0;
}

int M4vWrapMv(int v, int fcode) {
    int r = 16 << fcode;
    if (v < -r)
        v += 2 * r;
    else if (v >= r)
        v -= 2 * r;
    return v;
}

// Reads one or four vectors of the current macroblock into the vector array.
int M4vReadVectors(Mp4vDecoder* d, int four, int fcode) {
    int16_t* mv = d->mvs + d->mbIndex * 8;
    int n = four ? 4 : 1;
    for (int k = 0; k < n; ++k) {
        int px, py, dx, dy;
        if (k == 2) LavcClearLeftAtPacketStart(d);
        M4vPredictMv(d, k, &px, &py);
        if (M4vDecodeMvd(&d->bs, fcode, &dx) < 0) return -1;
        if (M4vDecodeMvd(&d->bs, fcode, &dy) < 0) return -1;
        mv[k * 2] = int16_t(M4vWrapMv(px + dx, fcode));
        mv[k * 2 + 1] = int16_t(M4vWrapMv(py + dy, fcode));
    }
    if (!four)
        for (int k = 1; k < 4; ++k) {
            mv[k * 2] = mv[0];
            mv[k * 2 + 1] = mv[1];
        }
    return 0;
}

// Luma block k's top-left and stride: frame DCT puts the four blocks in the
// quadrants, field DCT (interlaced macroblocks with dct_type 1) puts blocks 0
// and 1 on the top field lines and 2 and 3 on the bottom field lines.
static inline uint8_t* LumaBlock(Mp4vDecoder* d, uint8_t* y, int k, int* stride) {
    int s = d->stride;
    if (d->fieldDct) {
        *stride = 2 * s;
        return y + (k >> 1) * s + (k & 1) * 8;
    }
    *stride = s;
    return y + (k >> 1) * 8 * s + (k & 1) * 8;
}

void M4vPutIntra(Mp4vDecoder* d) {
    int s = d->stride, cs = s / 2;
    uint8_t* y = d->target->y + (d->mby * 16) * s + d->mbx * 16;
    uint8_t* u = d->target->u + (d->mby * 8) * cs + d->mbx * 8;
    uint8_t* v = d->target->v + (d->mby * 8) * cs + d->mbx * 8;
    int16_t* blk = d->blocks;
    for (int k = 0; k < 4; ++k) {
        int bs;
        uint8_t* p = LumaBlock(d, y, k, &bs);
        M4vIdctPut(p, blk + 64 * k, bs, d->summary[k]);
    }
    M4vIdctPut(u, blk + 256, cs, d->summary[4]);
    M4vIdctPut(v, blk + 320, cs, d->summary[5]);
}

void M4vAddInter(Mp4vDecoder* d, int cbp) {
    int s = d->stride, cs = s / 2;
    uint8_t* y = d->target->y + (d->mby * 16) * s + d->mbx * 16;
    uint8_t* u = d->target->u + (d->mby * 8) * cs + d->mbx * 8;
    uint8_t* v = d->target->v + (d->mby * 8) * cs + d->mbx * 8;
    int16_t* blk = d->blocks;
    for (int k = 0; k < 4; ++k) {
        if (!(cbp & (32 >> k))) continue;
        int bs;
        uint8_t* p = LumaBlock(d, y, k, &bs);
        M4vIdctAdd(p, p, blk + 64 * k, bs, bs, d->summary[k]);
    }
    if (cbp & 2) M4vIdctAdd(u, u, blk + 256, cs, cs, d->summary[4]);
    if (cbp & 1) M4vIdctAdd(v, v, blk + 320, cs, cs, d->summary[5]);
}

// B macroblock header after the not-coded test: modb, mb_type, cbpb and
// dbquant. type: 0 direct, 1 interpolated, 2 backward, 3 forward;
// deltaCoded 0 for a direct macroblock with a zero delta and nothing coded.
// Returns -1 on an invalid mb_type.
int M4vReadBMbHeader(Mp4vDecoder* d, int* type, int* cbp, int* deltaCoded) {
    VBits* b = &d->bs;
    *cbp = 0;
    *deltaCoded = 1;
    // At most 1 + 1 + 4 + 6 + 2 bits, after one refill; v holds the next 14
    // at its top.
    VbRefill(b);
    uint32_t v = VbPeek(b, 14) << 18;
    if (v >> 31) {
        VbDrop(b, 1);
        *type = 0;
        *deltaCoded = 0;
        return 0;
    }
    int cbpPresent = !((v >> 30) & 1);
    uint32_t t = (v << 2) >> 28;  // mb_type: a 1 after 0 to 3 zeros
    if (!t) {
        VbDrop(b, 6);
        *type = -1;
        return -1;
    }
    int k = t >= 8 ? 0 : t >= 4 ? 1 : t >= 2 ? 2 : 3;
    int n = 3 + k;
    *type = k;
    if (cbpPresent) {
        *cbp = int((v << n) >> 26);
        n += 6;
    }
    if (k != 0 && *cbp) {
        if ((v << n) >> 31) {
            d->qp = ClipQ(d->qp + (((v << (n + 1)) >> 31) ? 2 : -2));
            ++n;
        }
        ++n;
    }
    VbDrop(b, n);
    return 0;
}

// A set COD bit is no packet's end, so the loops' tests before each of the
// run's macroblocks pass as they did for the first.
void M4vNotCodedRun(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    int n = 1, rest = d->mbw - d->mbx;
    while (n < rest && VbShow(b, 1)) {
        VbDrop(b, 1);
        ++n;
    }
    M4vCopyMacroblocks(d, d->olderRef, n);
    for (int k = 0; k < n; ++k) {
        int i = d->mbIndex;
        d->mbMode[i] = MB_NOTCODED;
        d->fieldInfo[i] = 0;
        memset(d->mvs + i * 8, 0, 16);
        M4vAcPredStore(d, 0);
        M4vFinishMacroblock(d, 0);
    }
}

void M4vFinishMacroblock(Mp4vDecoder* d, int intra) {
    int i = d->mbIndex;
    if (intra) d->mbStatus[i] = 0;
    if (d->mbStatus[i] == 0) d->target->decodedCount++;
    d->quantCur[i] = uint8_t(d->qp);
    M4vAdvancePosition(d);
}

// Intra macroblock body of every MPEG-4 I-, P- and S-VOP decoder that reads
// macroblocks whole: ac_pred_flag, CBPY, DQUANT, dct_type in interlaced
// streams, texture and reconstruction.
int M4vDecodeIntraMb(Mp4vDecoder* d, int mode, int cbpc) {
    VBits* b = &d->bs;
    d->acPredFlag = int(VbGet1(b));
    int e = VlcRead(b, kCbpy, 6);
    if (e < 0) return -1;
    int cbp = e << 2 | cbpc;
    int qpBefore = d->qp;
    if (mode == MB_INTRAQ) d->qp = ReadDquant(b, d->qp);
    d->fieldDct = d->hdr->interlaced ? int(VbGet1(b)) : 0;
    int qpThr = d->mbIndex == d->packetStart ? d->qp : qpBefore;
    d->useDcVlc = qpThr < d->hdr->intraDcThr;
    ComputeAvail(d);
    if (d->intraBlock(d, d->qp, cbp) < 0) return -1;
    M4vPutIntra(d);
    int i = d->mbIndex;
    d->mbMode[i] = uint8_t(mode);
    d->fieldInfo[i] = 0;
    memset(d->mvs + i * 8, 0, 16);
    return 0;
}

void M4vDecodeIVopPlain(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    while (d->mbIndex < d->mbCount) {
        if (VbUnread(b) <= 0) return;
        if (d->mbIndex != d->packetStart && PacketEnds(b)) return;
        int v = VlcRead(b, kMcbpcIntra, 9);
        if (v < 0) return;
        if (v == 255) continue;
        if (M4vDecodeIntraMb(d, v >> 2, v & 3) < 0) return;
        M4vFinishMacroblock(d, 1);
    }
}

void M4vDecodePVopPlain(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    int fcode = d->hdr->fcodeFwd;
    while (d->mbIndex < d->mbCount) {
        if (VbUnread(b) <= 0) return;
        if (d->mbIndex != d->packetStart && PacketEnds(b)) return;
        int i = d->mbIndex;
        if (VbGet1(b)) {
            M4vNotCodedRun(d);
            continue;
        }
        int v = VlcRead(b, kMcbpcInter, 9);
        if (v < 0) return;
        if (v == 255) continue;
        int mode = v >> 2, cbpc = v & 3;
        if (mode >= MB_INTRA) {
            if (M4vDecodeIntraMb(d, mode, cbpc) < 0) return;
            M4vFinishMacroblock(d, 1);
            continue;
        }
        int c = VlcRead(b, kCbpy, 6);
        if (c < 0) return;
        int cbp = (15 - c) << 2 | cbpc;
        if (mode == MB_INTERQ) d->qp = ReadDquant(b, d->qp);
        ComputeAvail(d);
        if (M4vReadVectors(d, mode == MB_INTER4V, fcode) < 0) return;
        if (d->interBlock(d, d->qp, cbp) < 0) return;
        d->mbMode[i] = uint8_t(mode);
        M4vAcPredStore(d, 0);
        M4vMcMacroblock(d, d->mvs + i * 8, mode == MB_INTER4V);
        M4vAddInter(d, cbp);
        M4vFinishMacroblock(d, 0);
    }
}

void M4vDecodeH263I(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    while (d->mbIndex < d->mbCount) {
        if (VbUnread(b) <= 0) return;
        int v = VlcRead(b, kMcbpcIntra, 9);
        if (v < 0) return;
        if (v == 255) continue;
        int mode = v >> 2;
        int c = VlcRead(b, kCbpy, 6);
        if (c < 0) return;
        int cbp = c << 2 | (v & 3);
        if (mode == MB_INTRAQ) d->qp = ReadDquant(b, d->qp);
        if (M4vIntraBlockShortHdr(d, d->qp, cbp) < 0) return;
        M4vPutIntra(d);
        d->mbMode[d->mbIndex] = uint8_t(mode);
        memset(d->mvs + d->mbIndex * 8, 0, 16);
        M4vFinishMacroblock(d, 1);
    }
}

// A vector component of the baseline header's unrestricted vector mode,
// in half-pel units, from its predictor and the difference as coded (-32..32;
// each code stands for it and for the value 64 away on the other side).
// With the predictor within -31..32 the difference lies in -32..31; beyond,
// the vector takes the predictor's sign (or 0) within -63..63.
static int UmvComponent(int pred, int mvd) {
    if (pred >= -31 && pred <= 32) return pred + (mvd == 32 ? -32 : mvd);
    int v = pred + mvd;
    if (pred < 0) return v < -63 ? v + 64 : v > 0 ? v - 64 : v;
    return v > 63 ? v - 64 : v < 0 ? v + 64 : v;
}

// A vector difference of PLUSPTYPE's unrestricted vector mode: 1 for 0;
// else a 0, then the bits of the magnitude after its leading one, each
// followed by a 1, then the sign followed by a 0. -1 for a code longer than
// any picture needs.
static int ReadUmvPlusMvd(VBits* b, int* out) {
    if (VbGet1(b)) {
        *out = 0;
        return 0;
    }
    int mag = 1;
    for (int n = 0; n < 14; ++n) {
        VbRefill(b);
        uint32_t pair = VbPeek(b, 2);
        VbDrop(b, 2);
        if (!(pair & 1)) {
            *out = (pair >> 1) ? -mag : mag;
            return 0;
        }
        mag = mag << 1 | int(pair >> 1);
    }
    return -1;
}

static inline int16_t ClampVector(int v) {
    return int16_t(v < -8192 ? -8192 : v > 8191 ? 8191 : v);
}

int M4vReadH263Vectors(Mp4vDecoder* d, int four) {
    VBits* b = &d->bs;
    int16_t* mv = d->mvs + d->mbIndex * 8;
    const int umv = d->h263.umv;
    for (int k = 0, n = four ? 4 : 1; k < n; ++k) {
        int px, py, dx, dy;
        M4vPredictMv(d, k, &px, &py);
        if (umv == 2) {
            if (ReadUmvPlusMvd(b, &dx) < 0 || ReadUmvPlusMvd(b, &dy) < 0) return -1;
            // Two half-pel differences of +1 would end in six zeros: a 1 is
            // stuffed after them against start code emulation.
            if (dx == 1 && dy == 1) VbSkip(b, 1);
            mv[k * 2] = ClampVector(px + dx);
            mv[k * 2 + 1] = ClampVector(py + dy);
            continue;
        }
        if (M4vDecodeMvd(b, 1, &dx) < 0 || M4vDecodeMvd(b, 1, &dy) < 0) return -1;
        if (umv == 1) {
            mv[k * 2] = int16_t(UmvComponent(px, dx));
            mv[k * 2 + 1] = int16_t(UmvComponent(py, dy));
        } else {
            mv[k * 2] = int16_t(M4vWrapMv(px + dx, 1));
            mv[k * 2 + 1] = int16_t(M4vWrapMv(py + dy, 1));
        }
    }
    if (!four)
        for (int k = 1; k < 4; ++k) {
            mv[k * 2] = mv[0];
            mv[k * 2 + 1] = mv[1];
        }
    return 0;
}

// With advanced prediction an inter macroblock's luma needs the vectors of
// the macroblock to its right, which come after its own texture: it is
// predicted and reconstructed once they are read (or when there are none),
// from the texture still held in the block buffer.
static void FinishHeldMacroblock(Mp4vDecoder* d, int* held, int cbp, int rightKnown) {
    if (*held < 0) return;
    int index = d->mbIndex, x = d->mbx, y = d->mby;
    M4vSetPosition(d, *held);
    M4vObmcMacroblock(d, rightKnown);
    M4vAddInter(d, cbp);
    d->mbIndex = index;
    d->mbx = x;
    d->mby = y;
    *held = -1;
}

void M4vDecodeH263P(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    const int obmc = d->h263.advancedPrediction;
    int held = -1, heldCbp = 0;
    while (d->mbIndex < d->mbCount) {
        if (VbUnread(b) <= 0) break;
        // A GOB start code ahead: stop before COD eats its first bit.
        if (VbShow(b, 17) <= 1) break;
        int i = d->mbIndex;
        if (VbGet1(b)) {
            d->mbMode[i] = MB_NOTCODED;
            memset(d->mvs + i * 8, 0, 16);
            if (obmc) {
                FinishHeldMacroblock(d, &held, heldCbp, 1);
                held = i;
                heldCbp = 0;
            } else {
                M4vCopyMacroblock(d, d->olderRef);
            }
            M4vFinishMacroblock(d, 0);
            continue;
        }
        int v = VlcRead(b, kMcbpcInter, 9);
        if (v < 0) break;
        if (v == 255) continue;
        int mode = v >> 2, cbpc = v & 3;
        int c = VlcRead(b, kCbpy, 6);
        if (c < 0) break;
        int intra = mode >= MB_INTRA;
        int cbp = (intra ? c : 15 - c) << 2 | cbpc;
        if (mode == MB_INTERQ || mode == MB_INTRAQ) d->qp = ReadDquant(b, d->qp);
        if (intra) {
            d->mbMode[i] = uint8_t(mode);
            memset(d->mvs + i * 8, 0, 16);
            FinishHeldMacroblock(d, &held, heldCbp, 1);
            if (M4vIntraBlockShortHdr(d, d->qp, cbp) < 0) break;
            M4vPutIntra(d);
            M4vFinishMacroblock(d, 1);
            continue;
        }
        ComputeAvail(d);
        if (M4vReadH263Vectors(d, mode == MB_INTER4V) < 0) break;
        d->mbMode[i] = uint8_t(mode);
        FinishHeldMacroblock(d, &held, heldCbp, 1);
        if (M4vInterBlockShortHdr(d, d->qp, cbp) < 0) break;
        if (obmc) {
            held = i;
            heldCbp = cbp;
        } else {
            M4vMcMacroblock(d, d->mvs + i * 8, mode == MB_INTER4V);
            M4vAddInter(d, cbp);
        }
        M4vFinishMacroblock(d, 0);
    }
    // The decoder stopped (a GOB, the picture's end, an error): the
    // macroblock after the held one, if any, is not this picture's to lend
    // its vectors.
    FinishHeldMacroblock(d, &held, heldCbp, 0);
}

// ---- B-VOPs -----------------------------------------------------------------

static int ReadBVector(VBits* b, int fcode, int16_t* pred) {
    int dx, dy;
    if (M4vDecodeMvd(b, fcode, &dx) < 0) return -1;
    if (M4vDecodeMvd(b, fcode, &dy) < 0) return -1;
    pred[0] = int16_t(M4vWrapMv(pred[0] + dx, fcode));
    pred[1] = int16_t(M4vWrapMv(pred[1] + dy, fcode));
    return 0;
}

void M4vDecodeBVopPlain(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    const StreamHeader* h = d->hdr;
    int16_t pf[2] = {0, 0}, pb[2] = {0, 0};  // forward and backward predictors
    int s = d->stride, cs = s / 2;
    while (d->mbIndex < d->mbCount) {
        if (VbUnread(b) <= 0) return;
        if (d->mbIndex != d->packetStart && PacketEnds(b)) return;
        int i = d->mbIndex;
        // Predictors start again on each row and in each packet.
        if (d->mbx == 0 || i == d->packetStart) pf[0] = pf[1] = pb[0] = pb[1] = 0;
        FrameRec* t = d->target;
        uint8_t* dy = t->y + (d->mby * 16) * s + d->mbx * 16;
        uint8_t* du = t->u + (d->mby * 8) * cs + d->mbx * 8;
        uint8_t* dv = t->v + (d->mby * 8) * cs + d->mbx * 8;
        if (d->mbMode[i] == MB_NOTCODED) {
            SkipBMacroblocks(d);
            continue;
        }
        int type, cbp, deltaCoded;
        if (M4vReadBMbHeader(d, &type, &cbp, &deltaCoded) < 0) return;
        int16_t fwd[8], bwd[8];
        int four = 0, useF = 0, useB = 0;
        if (type == 0) {  // direct
            int mx = 0, my = 0;
            if (deltaCoded && (M4vDecodeMvd(b, 1, &mx) < 0 || M4vDecodeMvd(b, 1, &my) < 0)) return;
            const int16_t* col = d->mvs + i * 8;
            four = d->mbMode[i] == MB_INTER4V;
            for (int k = 0; k < 4; ++k) {
                // A one-vector macroblock's vector is its block 0's.
                const int16_t* cv = col + 2 * (four ? k : 0);
                DirectPair(cv[0], mx, d->trb, d->trd, &fwd[2 * k], &bwd[2 * k]);
                DirectPair(cv[1], my, d->trb, d->trd, &fwd[2 * k + 1], &bwd[2 * k + 1]);
            }
            four = 1;
            useF = useB = 1;
        } else {
            useF = type == 1 || type == 3;
            useB = type == 1 || type == 2;
            if (useF && ReadBVector(b, h->fcodeFwd, pf) < 0) return;
            if (useB && ReadBVector(b, h->fcodeBwd, pb) < 0) return;
            for (int k = 0; k < 4; ++k) {
                fwd[2 * k] = pf[0];
                fwd[2 * k + 1] = pf[1];
                bwd[2 * k] = pb[0];
                bwd[2 * k + 1] = pb[1];
            }
        }
        if (cbp && d->interBlock(d, d->qp, cbp) < 0) return;
        if (useF) M4vMcPredict(d, d->olderRef, dy, du, dv, s, cs, fwd, four);
        if (useB) {
            if (!useF) {
                M4vMcPredict(d, d->newerRef, dy, du, dv, s, cs, bwd, four);
            } else {
                uint8_t* ty = d->predTmp;
                uint8_t* tu = ty + 256;
                uint8_t* tv = tu + 64;
                M4vMcPredict(d, d->newerRef, ty, tu, tv, 16, 8, bwd, four);
                M4vMcAverage(dy, s, ty, 16, 16, 16);
                M4vMcAverage(du, cs, tu, 8, 8, 8);
                M4vMcAverage(dv, cs, tv, 8, 8, 8);
            }
        }
        M4vAddInter(d, cbp);
        M4vFinishMacroblock(d, 0);
    }
}
