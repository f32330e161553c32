// A double-precision model of the real-valued SBR kernel set (the
// standard's low-power SBR), and the capture of what our fixed-point real
// set sees and does, kernel call by kernel call. Shared by the model test
// and tools/aac/sbr_lp_model.cpp (see there for the stages and readings).
//
// The stream is decoded through the decoder's API with the real set; the
// kernel table is patched after the first frame so that every kernel call
// goes through a wrapper here, which captures the HF generator's input (the
// real low band with its two kept slots), its output and degrees of
// aliasing, each envelope's estimated energies, the gains before and after
// the gain post-step and every assembled slot, with the frame's parsed
// data. After each frame the model works from those inputs in double
// precision: CheckFrame recomputes each stage from our input to it, and
// ModelFrame runs the whole chain on its own (HF generation, degrees of
// aliasing, estimation, gains, limiter and boost, aliasing reduction, the
// five-tap smoothing, noise and sinusoids on the real parts and the
// real-valued 64-band synthesis) into PCM.
#pragma once

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "codecs/aac/aac_dec.h"
#include "codecs/aac/aac_state.h"
#include "codecs/aac/sbr_dec.h"
#include "codecs/aac/sbr_tables.h"

namespace lpmodel {

// Readings of the standard the model can take instead of ours, and
// experiments and traces for looking into one decode.
struct Options {
    bool noiseFull = false;   // noise at Q_M on the real part (ours: 3 dB down)
    bool aliasOff = false;    // no aliasing reduction
    bool aliasAmp = false;    // the reduction blends amplitudes, by the larger of the two degrees
    bool estHalf = false;     // estimated energy as the mean square (ours: twice it)
    bool ourNoAlias = false;  // our decode without its gain post-step
    bool ourNoNoise = false;  // our decode without noise
    bool ourNoGain = false;   // our decode with the gains at 0 (noise and sinusoids only)
    int traceFrame = -1;      // print the stage departures of a frame
    double traceThreshold = 1;
    int slotFrame = -1, slotChannel = 0, slotBand = 0;  // one band's slots, ours and the model's
    int dumpFrame = -1, dumpChannel = 0;                // one channel frame's data
};
inline Options g_opt;

// ---------------------------------------------------------------- decoding

inline std::vector<uint8_t> ReadAll(const char* path) {
    std::vector<uint8_t> d;
    FILE* f = fopen(path, "rb");
    if (!f) return d;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) d.insert(d.end(), buf, buf + n);
    fclose(f);
    return d;
}

inline std::vector<std::pair<size_t, int32_t>> Frames(const std::vector<uint8_t>& d) {
    std::vector<std::pair<size_t, int32_t>> f;
    size_t p = 0;
    while (p + 7 <= d.size() && d[p] == 0xFF && (d[p + 1] & 0xF0) == 0xF0) {
        const int32_t len = ((d[p + 3] & 3) << 11) | (d[p + 4] << 3) | (d[p + 5] >> 5);
        if (len < 7 || p + (size_t)len > d.size()) break;
        f.push_back({p, len});
        p += (size_t)len;
    }
    return f;
}

inline double Val(SbrME a) { return a.m == 0 ? 0.0 : a.m / 32768.0 * pow(2.0, a.e); }

inline double Db(double a, double b) {
    const double t = 1e-30;
    return 10 * log10((a + t) / (b + t));
}

// ---------------------------------------------------------------- captures

struct EnvCap {
    int l0 = 0, l1 = 0, inExp = 0;
    SbrME cur[64] = {};
    bool post = false;
    SbrME gPre[64] = {}, gPost[64] = {};
    uint8_t sine[64] = {};
    int lo = 0, hi = 0;
};

struct SlotCap {
    bool have = false;
    double before[64] = {}, after[64] = {}, afterIm[64] = {};
    SbrME gain[64] = {}, noise[64] = {};
    double noiseLin[64] = {}, sineLin[64] = {};
    int inExp = 0, outExp = 0, weight = 0, transient = 0;
};

struct ChanCap {
    bool have = false;
    int ch = 0;
    double xl[kSbrMatrixSlots + 2][32] = {};
    double xh[kSbrMatrixSlots][64] = {}, xhIm[kSbrMatrixSlots][64] = {};
    int16_t deg[64] = {};
    uint8_t invf[5] = {}, prevInvf[5] = {};
    int32_t prevChirp[5] = {};
    int first = 0, end = 0;
    SbrChannelFrame f = {};
    SbrHeader h = {};
    SbrBandTables t = {};
    SbrEnvAdjustState adj = {};
    std::vector<EnvCap> env;
    SlotCap slot[kSbrMatrixSlots];
};

struct Capture {
    SbrDecoder* dec = nullptr;
    SbrKernelSet orig = {};
    ChanCap cap[2];
    int cur = -1;  // channel being adjusted
};
inline Capture g;

inline int SlotOf(const int32_t* re) {
    if (g.cur < 0) return -1;
    const SbrQmfMatrix& m = g.dec->ch[g.cur].m;
    for (int l = 0; l < kSbrMatrixSlots; l++)
        if (m.re[l] == re) return l;
    return -1;
}

inline void WrapHf(SbrQmfMatrix* m, const SbrBandTables* t, SbrHfState* st, const uint8_t* invf,
                   int firstSlot, int endSlot) {
    const int c = st == &g.dec->ch[0].hf ? 0 : 1;
    g.cur = c;
    ChanCap& cc = g.cap[c];
    cc = ChanCap();
    cc.have = true;
    cc.ch = c;
    for (int i = 0; i < 2; i++)
        for (int k = 0; k < 32; k++) cc.xl[i][k] = st->histRe[i][k];
    for (int l = 0; l < kSbrMatrixSlots; l++)
        for (int k = 0; k < 32; k++) cc.xl[l + 2][k] = m->re[l][k];
    memcpy(cc.invf, invf, 5);
    memcpy(cc.prevInvf, st->prevInvf, 5);
    memcpy(cc.prevChirp, st->prevChirp, sizeof(cc.prevChirp));
    cc.first = firstSlot;
    cc.end = endSlot;
    cc.f = g.dec->ch[c].frame;
    cc.h = g.dec->header;
    cc.t = *t;
    cc.adj = g.dec->ch[c].adj;
    g.orig.hfGenerate(m, t, st, invf, firstSlot, endSlot);
    for (int l = 0; l < kSbrMatrixSlots; l++)
        for (int k = 0; k < 64; k++) {
            cc.xh[l][k] = m->re[l][k];
            cc.xhIm[l][k] = g.dec->ks.complex ? m->im[l][k] : 0;
        }
    memcpy(cc.deg, st->aliasDegree, sizeof(cc.deg));
}

inline void EstimateCommon(bool bands, const SbrQmfMatrix* m, const uint8_t* table, int nb, int kx,
                           int kEnd, int l0, int l1, int inExp, SbrME* cur) {
    (bands ? g.orig.estimateBands : g.orig.estimateSubbands)(m, table, nb, kx, kEnd, l0, l1, inExp,
                                                             cur);
    if (g.cur < 0) return;
    EnvCap e;
    e.l0 = l0;
    e.l1 = l1;
    e.inExp = inExp;
    memcpy(e.cur, cur, sizeof(e.cur));
    g.cap[g.cur].env.push_back(e);
}

inline void WrapBands(const SbrQmfMatrix* m, const uint8_t* table, int nb, int kx, int kEnd, int l0,
                      int l1, int inExp, SbrME* cur) {
    EstimateCommon(true, m, table, nb, kx, kEnd, l0, l1, inExp, cur);
}

inline void WrapSubbands(const SbrQmfMatrix* m, const uint8_t* table, int nb, int kx, int kEnd,
                         int l0, int l1, int inExp, SbrME* cur) {
    EstimateCommon(false, m, table, nb, kx, kEnd, l0, l1, inExp, cur);
}

inline void WrapPost(SbrME* gains, const SbrME* estimated, const int16_t* degree,
                     const uint8_t* sine, int firstBand, int endBand) {
    EnvCap* e = g.cur >= 0 && !g.cap[g.cur].env.empty() ? &g.cap[g.cur].env.back() : nullptr;
    if (e) memcpy(e->gPre, gains, sizeof(e->gPre));
    const bool skip = g_opt.ourNoAlias;
    if (!skip) g.orig.gainPostStep(gains, estimated, degree, sine, firstBand, endBand);
    if (e) {
        e->post = true;
        memcpy(e->gPost, gains, sizeof(e->gPost));
        memcpy(e->sine, sine, sizeof(e->sine));
        e->lo = firstBand;
        e->hi = endBand;
    }
}

inline int WrapAssemble(int32_t* re, int32_t* im, const SbrSlotGains* sg, SbrEnvAdjustState* st) {
    const int l = SlotOf(re);
    double before[64];
    for (int k = 0; k < 64; k++) before[k] = re[k];
    const bool noNoise = g_opt.ourNoNoise;
    const bool noGain = g_opt.ourNoGain;
    SbrSlotGains mod = *sg;
    static int32_t zero[64];
    static SbrME zeroMe[64];
    if (noNoise) mod.noiseLin = zero;
    if (noGain) {
        mod.gain = zeroMe;
        mod.weight = mod.olderWeight = 0;
    }
    const int r = g.orig.assembleSlot(re, im, &mod, st);
    if (l >= 0) {
        SlotCap& s = g.cap[g.cur].slot[l];
        s.have = true;
        memcpy(s.before, before, sizeof(before));
        for (int k = 0; k < 64; k++) {
            s.after[k] = re[k];
            s.afterIm[k] = g.dec->ks.complex ? im[k] : 0;
        }
        for (int k = sg->kx; k < sg->kEnd; k++) {
            s.gain[k] = sg->gain[k];
            s.noise[k] = sg->noise[k];
            s.noiseLin[k] = sg->noiseLin[k];
            s.sineLin[k] = sg->sineLin[k];
        }
        s.inExp = sg->inExp;
        s.outExp = sg->outExp;
        s.weight = sg->weight;
        s.transient = sg->transient;
    }
    return r;
}

inline void Patch(SbrDecoder* d) {
    g.dec = d;
    g.orig = d->ks;
    d->ks.hfGenerate = WrapHf;
    d->ks.estimateBands = WrapBands;
    d->ks.estimateSubbands = WrapSubbands;
    if (d->ks.gainPostStep) d->ks.gainPostStep = WrapPost;
    d->ks.assembleSlot = WrapAssemble;
}

// ---------------------------------------------------------------- the model

inline const double kEps = 1e-12;

// The worst value of one stage: the largest magnitude, or with `highest`
// the highest value (an error level in dB under the signal).
struct Worst {
    double v = 0;
    std::string where;
    long count = 0;
    double sum = 0;
    bool highest = false;
    void Note(double x, const std::string& w) {
        if (g_opt.traceFrame >= 0) {
            if (w.find("frame " + std::to_string(g_opt.traceFrame) + " ") == 0 &&
                fabs(x) > g_opt.traceThreshold)
                printf("    trace %s: %+.3f\n", w.c_str(), x);
        }
        count++;
        sum += fabs(x);
        if (count == 1 || (highest ? x > v : fabs(x) > fabs(v))) {
            v = x;
            where = w;
        }
    }
};

inline std::map<std::string, Worst> g_worst;
inline int g_frame = 0;
inline int g_rate = 0;

inline std::string Where(int ch, int e, int k) {
    char b[64];
    snprintf(b, sizeof(b), "frame %d ch%d env %d band %d", g_frame, ch, e, k);
    return b;
}

inline double ChirpModel(int mode, int prevMode, double prev) {
    double target;
    switch (mode) {
        case 1: target = prevMode == 0 ? 0.6 : 0.75; break;
        case 2: target = 0.9; break;
        case 3: target = 0.98; break;
        default: target = prevMode == 1 ? 0.6 : 0.0; break;
    }
    double v = target < prev ? 0.75 * target + 0.25 * prev : 0.90625 * target + 0.09375 * prev;
    if (v < 0.015625) v = 0;
    if (v > 0.99609375) v = 0.99609375;
    return v;
}

struct Lpc {
    double a0 = 0, a1 = 0, r = 0;
};

inline Lpc LpcModel(const double* x, int n) {  // x[0..n-1], n = 40
    double phi[3][3] = {};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int s = 2; s < n; s++) phi[i][j] += x[s - i] * x[s - j];
    Lpc c;
    const double det = phi[1][1] * phi[2][2] - phi[1][2] * phi[1][2] / (1.0 + 1e-6);
    if (det != 0) c.a1 = (phi[0][1] * phi[1][2] - phi[0][2] * phi[1][1]) / det;
    if (phi[1][1] != 0) c.a0 = -(phi[0][1] + c.a1 * phi[1][2]) / phi[1][1];
    if (fabs(c.a0) >= 4 || fabs(c.a1) >= 4) c.a0 = c.a1 = 0;
    if (phi[1][1] != 0) c.r = std::max(-1.0, std::min(1.0, -phi[0][1] / phi[1][1]));
    return c;
}

// Degrees of aliasing of the low bands 0..n-1 from their reflection
// coefficients: a pair (k - 1, k) whose tones both lie at their common
// border.
inline void DegreeModel(const double* r, int n, double* deg) {
    for (int k = 0; k < n; k++) deg[k] = 0;
    for (int k = 1; k < n; k++) {
        const double s = (k & 1) ? 1 : -1;
        if (r[k] * s <= 0) continue;
        const double r1 = r[k - 1], r2 = k >= 2 ? r[k - 2] : 0;
        if (r1 * s > 0) {
            deg[k] = 1;
            if (k >= 2 && r2 * s < 0) deg[k - 1] = 1 - r1 * r1;
        } else if (k >= 2 && r2 * s < 0) {
            deg[k] = 1 - r1 * r1;
        }
    }
}

// Our degree of aliasing from its code (SbrHfState::aliasDegree).
inline double DegreeOf(int16_t code) {
    return code == kSbrFullAliasing ? 1.0
           : code < 0               ? 1 - (code / 32768.0) * (code / 32768.0)
                                    : 0.0;
}

inline int BandIndex(const uint8_t* table, int n, int k) {
    int b = 0;
    while (b + 1 < n && k >= table[b + 1]) b++;
    return b;
}

// The bands of envelope e that carry a sinusoid: the middle of each high
// band flagged for one, from the transient envelope on (or at once where
// the band had one the frame before).
inline void ModelSineAt(const SbrChannelFrame& f, const SbrBandTables& t, int e,
                        const uint8_t* prevHarmonic, uint8_t* sineAt) {
    const int la = f.transientEnv;
    for (int b = 0; b < t.nHigh; b++) {
        if (!f.addHarmonic[b]) continue;
        if (!(e >= (la < 0 ? 0 : la) || prevHarmonic[b])) continue;
        sineAt[(t.high[b] + t.high[b + 1]) >> 1] = 1;
    }
}

// Envelope e's output energy eo, gain G, noise Q and sinusoid S per band
// from the estimated energies.
inline void ModelGains(const SbrChannelFrame& f, const SbrBandTables& t, int e, bool transient,
                       const uint8_t* sineAt, const double* est, double* eo, double* G, double* Q,
                       double* S) {
    const uint8_t* table = f.freqRes[e] ? t.high : t.low;
    const int nb = f.freqRes[e] ? t.nHigh : t.nLow;
    const int q = f.numNoise > 1 && f.borders[e] >= f.noiseBorders[1] ? 1 : 0;
    for (int b = 0; b < nb; b++) {
        bool any = false;
        for (int k = table[b]; k < table[b + 1]; k++) any |= sineAt[k] != 0;
        for (int k = table[b]; k < table[b + 1]; k++) {
            const double o = Val(f.env[e][b]);
            const double qn = Val(f.noise[q][BandIndex(t.noise, t.nNoise, k)]);
            eo[k] = o;
            Q[k] = o * qn / (1 + qn);
            S[k] = sineAt[k] ? o / (1 + qn) : 0;
            G[k] = !any ? o / ((1 + est[k]) * (transient ? 1 : 1 + qn))
                        : o / (1 + est[k]) * qn / (1 + qn);
        }
    }
}

// The limiter and boost over each limiter band; no gain outside their range.
inline void ModelLimitAndBoost(const SbrBandTables& t, int limiterGains, int kx, int kEnd,
                               bool transient, const double* eo, const double* est, double* G,
                               double* Q, double* S) {
    static const double kLim[4] = {0.70795, 1.0, 1.41254, 1e10};
    const double lg = kLim[limiterGains] * kLim[limiterGains];
    for (int lb = 0; lb < t.nLimiter; lb++) {
        const int a = t.limiter[lb], z = t.limiter[lb + 1];
        double so = kEps, sc = kEps;
        for (int k = a; k < z; k++) {
            so += eo[k];
            sc += est[k];
        }
        const double gmax = std::min(lg * so / sc, 1e10);
        double tot = kEps;
        for (int k = a; k < z; k++) {
            if (G[k] > gmax) {
                Q[k] *= gmax / G[k];
                G[k] = gmax;
            }
            tot += est[k] * G[k] + S[k] + (S[k] == 0 && !transient ? Q[k] : 0);
        }
        const double boost = std::min(so / tot, 1.584893192 * 1.584893192);
        for (int k = a; k < z; k++) {
            G[k] *= boost;
            Q[k] *= boost;
            S[k] *= boost;
        }
    }
    for (int k = kx; k < kEnd; k++)
        if (t.nLimiter < 1 || k < t.limiter[0] || k >= t.limiter[t.nLimiter])
            G[k] = Q[k] = S[k] = 0;
}

// The aliasing reduction's step on one group of bands [k, z): each gain is
// drawn towards the group's common gain by its degree (the first band by
// the second's), and the group keeps its output energy.
inline void ModelBlendGroup(int k, int z, const double* degree, const double* est, double* G) {
    double out = 0, es = 0;
    for (int j = k; j < z; j++) {
        out += G[j] * est[j];
        es += est[j];
    }
    const double common = out / (kEps + es);
    double moved = 0;
    for (int j = k; j < z; j++) {
        const double d = j == k ? degree[k + 1] : degree[j];
        G[j] = G[j] * (1 - d) + common * d;
        moved += G[j] * est[j];
    }
    for (int j = k; j < z; j++) G[j] *= out / (kEps + moved);
}

inline void CheckFrame(const ChanCap& c, bool realSet, int detail) {
    const SbrBandTables& t = c.t;
    const SbrChannelFrame& f = c.f;
    const int kx = t.kx, kEnd = t.kx + t.m;
    const int ch = c.ch;
    // hf and deg.
    Lpc lpc[32];
    double r[32] = {};
    for (int k = 0; k < kx && k < 32; k++) {
        double x[kSbrMatrixSlots + 2];
        for (int l = 0; l < kSbrMatrixSlots + 2; l++) x[l] = c.xl[l][k];
        lpc[k] = LpcModel(x, kSbrMatrixSlots + 2);
        r[k] = lpc[k].r;
    }
    double bw[5];
    for (int i = 0; i < t.nNoise; i++)
        bw[i] = ChirpModel(c.invf[i], c.prevInvf[i], c.prevChirp[i] / 2147483648.0);
    double deg[32], degPatched[64] = {};
    DegreeModel(r, kx, deg);
    double xh[kSbrMatrixSlots][64] = {};
    int kk = kx, srcOf[64] = {};
    for (int p = 0; p < t.numPatches; p++)
        for (int b = 0; b < t.patchCount[p]; b++, kk++) {
            const int src = t.patchSource[p] + b;
            srcOf[kk] = src;
            degPatched[kk] = b > 0 ? deg[src] : 0;
            const double w = bw[BandIndex(t.noise, t.nNoise, kk)];
            const double a0 = w * lpc[src].a0, a1 = w * w * lpc[src].a1;
            for (int l = c.first; l < c.end; l++)
                xh[l][kk] = c.xl[l + 2][src] + a0 * c.xl[l + 1][src] + a1 * c.xl[l][src];
        }
    // Peak of each low band as stored: a reflection coefficient from a band
    // of a few bits is that coarse in any precision.
    double peak[32] = {};
    for (int k = 0; k < kx && k < 32; k++)
        for (int l = 0; l < kSbrMatrixSlots + 2; l++) peak[k] = std::max(peak[k], fabs(c.xl[l][k]));
    const int top = kk;
    for (int k = kx; k < top; k++) {
        double se = 0, s = 0;
        for (int l = c.first; l < c.end; l++) {
            const double ours = 4 * c.xh[l][k], d = ours - xh[l][k];
            se += d * d;
            s += xh[l][k] * xh[l][k];
        }
        if (s > 0) {
            Worst& w = g_worst["hf: high band error (dB, error / band)"];
            w.highest = true;
            w.Note(Db(se, s), Where(ch, -1, k));
        }
        const int src = srcOf[k];
        const bool coarse =
            src < 2 || std::min(peak[src], std::min(peak[src - 1], peak[src - 2])) < 1024;
        if (realSet && !coarse) {
            // The aliasing reduction groups bands by degree > 0: a degree
            // that is 0 in one and not in the other counts in full (unless
            // the model's is under the smallest ours can hold, 1.2e-4).
            double d = DegreeOf(c.deg[k]) - degPatched[k];
            if ((c.deg[k] != 0) != (degPatched[k] > 0) &&
                (c.deg[k] != 0 || degPatched[k] >= 2.5e-4))
                d = d < 0 ? -1 : 1;
            g_worst["deg: degree of aliasing (ours - model)"].Note(d, Where(ch, -1, k));
        }
    }
    // The envelopes.
    const int la = f.transientEnv;
    for (int e = 0; e < f.numEnv && e < (int)c.env.size(); e++) {
        const EnvCap& ec = c.env[(size_t)e];
        const int l0 = ec.l0, l1 = ec.l1, n = l1 - l0;
        const uint8_t* table = f.freqRes[e] ? t.high : t.low;
        const int nb = f.freqRes[e] ? t.nHigh : t.nLow;
        const double scale = pow(2.0, -ec.inExp);  // ours stored -> true
        // est: from our high band.
        double est[64] = {};
        for (int k = kx; k < kEnd; k++) {
            double s = 0;
            for (int l = l0; l < l1; l++) {
                const double v = c.xh[l][k] * scale, vi = c.xhIm[l][k] * scale;
                s += realSet ? 2 * v * v : v * v + vi * vi;
            }
            est[k] = n > 0 ? s / n : 0;
        }
        if (!c.h.interpolFreq)
            for (int b = 0; b < nb; b++) {
                double s = 0;
                for (int k = table[b]; k < table[b + 1]; k++) s += est[k];
                const double avg = s / (table[b + 1] - table[b]);
                for (int k = table[b]; k < table[b + 1]; k++) est[k] = avg;
            }
        // (a mean square under one core sample step holds no digits)
        for (int k = kx; k < kEnd; k++)
            if (est[k] > 1)
                g_worst["est: estimated energy (dB, ours / model)"].Note(Db(Val(ec.cur[k]), est[k]),
                                                                         Where(ch, e, k));
        // gain: from our estimates.
        const bool transient = e == la || e == c.adj.prevTransientMarker;
        uint8_t sineAt[64] = {};
        ModelSineAt(f, t, e, c.adj.prevHarmonic, sineAt);
        double eo[64] = {}, ecur[64] = {}, G[64] = {}, Q[64] = {}, S[64] = {};
        for (int k = kx; k < kEnd; k++) ecur[k] = Val(ec.cur[k]);
        ModelGains(f, t, e, transient, sineAt, ecur, eo, G, Q, S);
        ModelLimitAndBoost(t, c.h.limiterGains, kx, kEnd, transient, eo, ecur, G, Q, S);
        // Only bands that carry at least 1e-5 of the envelope's output count:
        // below that, 16-bit mantissas hold no meaningful digits.
        double envOut = 0;
        for (int k = kx; k < kEnd; k++) envOut += G[k] * ecur[k];
        if (ec.post)
            for (int k = kx; k < kEnd; k++)
                if (G[k] * ecur[k] > 1e-5 * envOut && eo[k] > 0)
                    g_worst["gain: limited, boosted gain (dB, ours / model)"].Note(
                        Db(Val(ec.gPre[k]), G[k]), Where(ch, e, k));
        // alias: from our gains before the step.
        if (ec.post) {
            double ga[64], degree[64];
            for (int k = 0; k < 64; k++) {
                ga[k] = Val(ec.gPre[k]);
                degree[k] = DegreeOf(c.deg[k]);
            }
            int k = ec.lo;
            while (k < ec.hi) {
                int z = k + 1;
                while (z < ec.hi && c.deg[z] != 0 && !ec.sine[z - 1] && !ec.sine[z]) z++;
                if (z - k >= 2) ModelBlendGroup(k, z, degree, ecur, ga);
                k = z;
            }
            for (int j = ec.lo; j < ec.hi; j++)
                if (ga[j] * ecur[j] > 1e-5 * envOut && eo[j] > 0)
                    g_worst["alias: reduced gain (dB, ours / model)"].Note(
                        Db(Val(ec.gPost[j]), ga[j]), Where(ch, e, j));
        }
    }
}

// ------------------------------------------------------ the model's decode
//
// The whole low-power chain from the captured low band and parsed data, in
// double precision and with the model's own state: HF generation, degrees
// of aliasing, estimation, gains, limiter and boost, aliasing reduction,
// the five-tap smoothing of gains and noise levels, noise and sinusoids on
// the real parts, and the real-valued 64-band synthesis
//   v(n) = 1/32 sum_k X(k) cos(pi (k + 1/2)(2n - 64) / 128), n = 0..127,
// windowed with the 640-tap prototype as the standard's synthesis does. The
// noise and sinusoid indices start each frame where our decoder's do (so
// that the noise is the same sequence); everything else is the model's.
// Readings of the standard the model can take instead (environment):
//   LP_NOISE_FULL  the noise at Q_M on the real part, not 3 dB down as our
//                  real set adds it;
//   LP_ALIAS_OFF   no aliasing reduction;
//   LP_ALIAS_AMP   the reduction blends amplitudes (not energies), each band
//                  by the larger degree of its two pairs;
//   LP_EST_HALF    the estimated energy as the mean square of the real parts
//                  (not twice it).

struct ModelChannel {
    bool started = false;
    double prevChirp[5] = {};
    uint8_t prevInvf[5] = {};
    double hist[5][64] = {},
           histQ[5][64] = {};  // this slot's and the four before: gains, noise levels
    double carry[kSbrOverlapSlots][64] = {};  // high band of the next frame's first slots
    double v[1280] = {};
    uint8_t prevHarmonic[64] = {};
    int prevTransientMarker = -1;
};

inline ModelChannel g_model[2];

inline void ModelSynthesis(ModelChannel& mc, const double* x, double* out) {
    static double c[640], cs[64][128];
    if (c[1] == 0) {
        for (int i = 0; i < 640; i++) c[i] = kSbrQmfWindow[i] / 32768.0;
        for (int k = 0; k < 64; k++)
            for (int n = 0; n < 128; n++)
                cs[k][n] = cos(M_PI * (k + 0.5) * (2 * n - 64) / 128) / 32;
    }
    memmove(mc.v + 128, mc.v, (1280 - 128) * sizeof(double));
    for (int n = 0; n < 128; n++) {
        double s = 0;
        for (int k = 0; k < 64; k++) s += x[k] * cs[k][n];
        mc.v[n] = s;
    }
    double w[640];
    for (int i = 0; i < 5; i++)
        for (int n = 0; n < 64; n++) {
            w[128 * i + n] = mc.v[256 * i + n] * c[128 * i + n];
            w[128 * i + 64 + n] = mc.v[256 * i + 192 + n] * c[128 * i + 64 + n];
        }
    for (int n = 0; n < 64; n++) {
        double s = 0;
        for (int i = 0; i < 10; i++) s += w[64 * i + n];
        out[n] = s;
    }
}

// One channel's frame: 2048 output samples into out; the adjusted high
// band of the matrix's slots into yOut.
inline void ModelFrame(const ChanCap& c, ModelChannel& mc, double* out,
                       double (*yOut)[64] = nullptr) {
    const bool noiseFull = g_opt.noiseFull, aliasOff = g_opt.aliasOff, aliasAmp = g_opt.aliasAmp,
               estHalf = g_opt.estHalf;
    const SbrBandTables& t = c.t;
    const SbrChannelFrame& f = c.f;
    const int kx = t.kx, kEnd = t.kx + t.m;
    const double lowScale = c.env.empty() ? 0 : pow(2.0, -(c.env[0].inExp + 2));
    // HF generation.
    Lpc lpc[32];
    double r[32] = {};
    for (int k = 0; k < kx && k < 32; k++) {
        double x[kSbrMatrixSlots + 2];
        for (int l = 0; l < kSbrMatrixSlots + 2; l++) x[l] = c.xl[l][k] * lowScale;
        lpc[k] = LpcModel(x, kSbrMatrixSlots + 2);
        r[k] = lpc[k].r;
    }
    double bw[5] = {};
    for (int i = 0; i < t.nNoise; i++) {
        bw[i] = ChirpModel(c.invf[i], mc.prevInvf[i], mc.prevChirp[i]);
        mc.prevChirp[i] = bw[i];
        mc.prevInvf[i] = c.invf[i];
    }
    double deg[32], degPatched[64] = {};
    DegreeModel(r, kx, deg);
    static double X[kSbrMatrixSlots][64];
    memset(X, 0, sizeof(X));
    int kk = kx;
    for (int p = 0; p < t.numPatches; p++)
        for (int b = 0; b < t.patchCount[p]; b++, kk++) {
            const int src = t.patchSource[p] + b;
            degPatched[kk] = b > 0 ? deg[src] : 0;
            const double w = bw[BandIndex(t.noise, t.nNoise, kk)];
            const double a0 = w * lpc[src].a0, a1 = w * w * lpc[src].a1;
            for (int l = c.first; l < c.end; l++)
                X[l][kk] =
                    (c.xl[l + 2][src] + a0 * c.xl[l + 1][src] + a1 * c.xl[l][src]) * lowScale;
        }
    // Envelopes.
    static double Y[kSbrMatrixSlots][64];
    memset(Y, 0, sizeof(Y));
    for (int l = 0; l < kSbrOverlapSlots; l++)
        for (int k = 0; k < 64; k++) Y[l][k] = mc.carry[l][k];
    int noiseIndex = c.adj.noiseIndex, harmonicIndex = c.adj.harmonicIndex;
    const int la = f.transientEnv;
    for (int e = 0; e < f.numEnv; e++) {
        const int l0 = 2 * f.borders[e], l1 = 2 * f.borders[e + 1], n = l1 - l0;
        const uint8_t* table = f.freqRes[e] ? t.high : t.low;
        const int nb = f.freqRes[e] ? t.nHigh : t.nLow;
        const bool transient = e == la || e == mc.prevTransientMarker;
        double est[64] = {};
        for (int k = kx; k < kEnd; k++) {
            double s = 0;
            for (int l = l0; l < l1; l++) s += (estHalf ? 1 : 2) * X[l][k] * X[l][k];
            est[k] = n > 0 ? s / n : 0;
        }
        if (!c.h.interpolFreq)
            for (int b = 0; b < nb; b++) {
                double s = 0;
                for (int k = table[b]; k < table[b + 1]; k++) s += est[k];
                for (int k = table[b]; k < table[b + 1]; k++)
                    est[k] = s / (table[b + 1] - table[b]);
            }
        uint8_t sineAt[64] = {};
        ModelSineAt(f, t, e, mc.prevHarmonic, sineAt);
        double eo[64] = {}, G[64] = {}, Q[64] = {}, S[64] = {};
        ModelGains(f, t, e, transient, sineAt, est, eo, G, Q, S);
        ModelLimitAndBoost(t, c.h.limiterGains, kx, kEnd, transient, eo, est, G, Q, S);
        // Aliasing reduction over the limiter range.
        if (t.nLimiter >= 1 && !aliasOff) {
            const int lo = std::max((int)t.limiter[0], kx),
                      hi = std::min((int)t.limiter[t.nLimiter], kEnd);
            int k = lo;
            while (k < hi) {
                int z = k + 1;
                while (z < hi && degPatched[z] > 0 && !sineAt[z - 1] && !sineAt[z]) z++;
                if (z - k >= 2 && !aliasAmp) {
                    ModelBlendGroup(k, z, degPatched, est, G);
                } else if (z - k >= 2) {
                    double outE = 0, es = 0;
                    for (int j = k; j < z; j++) {
                        outE += G[j] * est[j];
                        es += est[j];
                    }
                    const double target = sqrt(outE / (kEps + es));
                    double moved = 0;
                    for (int j = k; j < z; j++) {
                        const double d =
                            std::max(degPatched[j], j + 1 < z ? degPatched[j + 1] : 0.0);
                        const double a = sqrt(G[j]) * (1 - d) + target * d;
                        G[j] = a * a;
                        moved += G[j] * est[j];
                    }
                    for (int j = k; j < z; j++) G[j] *= outE / (kEps + moved);
                }
                k = z;
            }
        }
        // Amplitudes, smoothing, assembly.
        static const double kH[5] = {0.33333333333333, 0.30150283239582, 0.21816949906249,
                                     0.11516383427084, 0.03183050093751};
        if (!mc.started) {
            for (int i = 0; i < 5; i++)
                for (int k = kx; k < kEnd; k++) {
                    mc.hist[i][k] = sqrt(G[k]);
                    mc.histQ[i][k] = sqrt(Q[k]);
                }
            mc.started = true;
        }
        const bool smooth = c.h.smoothingMode == 0 && !transient;
        for (int l = l0; l < l1; l++) {
            for (int i = 4; i > 0; i--)
                for (int k = kx; k < kEnd; k++) {
                    mc.hist[i][k] = mc.hist[i - 1][k];
                    mc.histQ[i][k] = mc.histQ[i - 1][k];
                }
            for (int k = kx; k < kEnd; k++) {
                mc.hist[0][k] = sqrt(G[k]);
                mc.histQ[0][k] = sqrt(Q[k]);
            }
            for (int k = kx; k < kEnd; k++) {
                double g = sqrt(G[k]), qn = sqrt(Q[k]);
                if (smooth) {
                    // The slot's gain and the four before it.
                    g = qn = 0;
                    for (int j = 0; j < 5; j++) {
                        g += kH[j] * mc.hist[j][k];
                        qn += kH[j] * mc.histQ[j][k];
                    }
                }
                noiseIndex = (noiseIndex + 1) & 511;
                double y = g * X[l][k];
                if (S[k] == 0) {
                    if (!transient)
                        y += qn * (noiseFull ? 1.0 : sqrt(0.5)) * kSbrNoiseTable[2 * noiseIndex] /
                             2048.0;
                } else {
                    const double sn = sqrt(S[k]);
                    if (harmonicIndex == 0) y += sn;
                    if (harmonicIndex == 2) y -= sn;
                }
                Y[l][k] = y;
                if (g_opt.slotFrame == g_frame && g_opt.slotChannel == c.ch && g_opt.slotBand == k)
                    printf(
                        "    model env %d slot %d band %d: g %.4g q %.4g x %.4g s %.4g noise %d "
                        "smooth %d transient %d\n",
                        e, l, k, g, qn, X[l][k], S[k], noiseIndex, smooth, transient);
            }
            harmonicIndex = (harmonicIndex + 1) & 3;
        }
    }
    for (int b = 0; b < t.nHigh && b < 64; b++) mc.prevHarmonic[b] = f.addHarmonic[b];
    mc.prevTransientMarker = la == f.numEnv ? 0 : -1;
    if (yOut) memcpy(yOut, Y, sizeof(Y));
    for (int l = 0; l < kSbrOverlapSlots; l++)
        for (int k = 0; k < 64; k++) mc.carry[l][k] = Y[kSbrFrameSlots + l][k];
    // Synthesis of slots 0..31: the low band below kx, the high band above.
    for (int l = 0; l < kSbrFrameSlots; l++) {
        double x[64] = {};
        for (int k = 0; k < kx; k++) x[k] = c.xl[l + 2][k] * lowScale;
        for (int k = kx; k < kEnd; k++) x[k] = Y[l][k];
        ModelSynthesis(mc, x, out + 64 * l);
    }
}

// Our adjusted high band against the model's, envelope by envelope: the
// energy of each subband over the envelope's slots (bands that carry at
// least 1e-5 of the envelope's output).
inline void CompareOut(const ChanCap& c, const double (*y)[64]) {
    const SbrChannelFrame& f = c.f;
    const int kx = c.t.kx, kEnd = c.t.kx + c.t.m;
    for (int e = 0; e < f.numEnv && e < (int)c.env.size(); e++) {
        const EnvCap& ec = c.env[(size_t)e];
        double ours[64] = {}, model[64] = {}, total = 0;
        for (int l = ec.l0; l < ec.l1; l++) {
            const SlotCap& s = c.slot[l];
            if (!s.have) continue;
            const double os = pow(2.0, -s.outExp);
            for (int k = kx; k < kEnd; k++) {
                ours[k] += 2 * s.after[k] * os * s.after[k] * os;
                model[k] += 2 * y[l][k] * y[l][k];
            }
        }
        for (int k = kx; k < kEnd; k++) total += model[k];
        if (g_opt.slotFrame >= 0) {
            const int band = g_opt.slotBand;
            if (g_opt.slotFrame == g_frame && g_opt.slotChannel == c.ch && band >= kx &&
                band < kEnd)
                for (int l = ec.l0; l < ec.l1; l++) {
                    const SlotCap& s = c.slot[l];
                    if (!s.have) continue;
                    printf(
                        "    env %d slot %d band %d: ours %.4g model %.4g (gain %.4g noise %.4g "
                        "weight %d transient %d)\n",
                        e, l, band, s.after[band] * pow(2.0, -s.outExp), y[l][band],
                        Val(s.gain[band]), s.noiseLin[band] * pow(2.0, -s.outExp), s.weight,
                        s.transient);
                }
        }
        for (int k = kx; k < kEnd; k++)
            if (model[k] > 1e-5 * total || ours[k] > 1e-5 * total) {
                g_worst["out: adjusted band energy (dB, ours / model)"].Note(Db(ours[k], model[k]),
                                                                             Where(c.ch, e, k));
                if (g_opt.traceFrame == g_frame &&
                    fabs(Db(ours[k], model[k])) > g_opt.traceThreshold)
                    printf("    out band %d: ours %.4g model %.4g of %.4g\n", k, ours[k], model[k],
                           total);
            }
    }
}

// Per channel, frame, envelope and subband: the output energy (twice the
// real part's mean square for the real set), the estimated energy and the
// gain of the last slot.
struct BandOut {
    double out = 0, est = 0, gain = 0, orig = 0, sine = 0, noise = 0;
};
typedef std::map<std::string, BandOut> OutMap;

inline void CollectOut(const ChanCap& c, bool realSet, OutMap* om) {
    const SbrChannelFrame& f = c.f;
    const int kx = c.t.kx, kEnd = c.t.kx + c.t.m;
    for (int e = 0; e < f.numEnv && e < (int)c.env.size(); e++) {
        const EnvCap& ec = c.env[(size_t)e];
        const uint8_t* table = f.freqRes[e] ? c.t.high : c.t.low;
        const int nb = f.freqRes[e] ? c.t.nHigh : c.t.nLow;
        for (int k = kx; k < kEnd; k++) {
            BandOut b;
            int slots = 0;
            for (int l = ec.l0; l < ec.l1; l++) {
                const SlotCap& s = c.slot[l];
                if (!s.have) continue;
                slots++;
                const double os = pow(2.0, -s.outExp);
                const double y = s.after[k] * os, yi = s.afterIm[k] * os;
                b.out += realSet ? 2 * y * y : y * y + yi * yi;
                b.gain = Val(s.gain[k]);
                b.sine = s.sineLin[k] * os;
                b.noise = s.noiseLin[k] * os;
            }
            if (slots) b.out /= slots;
            b.est = Val(ec.cur[k]);
            b.orig = Val(f.env[e][BandIndex(table, nb, k)]);
            (*om)[Where(c.ch, e, k)] = b;
        }
    }
}

inline void Dump(const ChanCap& c, bool realSet) {
    const SbrChannelFrame& f = c.f;
    printf("frame %d ch%d %s: envelopes %d borders", g_frame, c.ch, realSet ? "real" : "complex",
           f.numEnv);
    for (int e = 0; e <= f.numEnv; e++) printf(" %d", f.borders[e]);
    printf(" transient %d invf %d %d addHarmonic", f.transientEnv, c.invf[0], c.invf[1]);
    for (int b = 0; b < c.t.nHigh; b++) printf(" %d", f.addHarmonic[b]);
    printf("\n deg:");
    for (int k = c.t.kx; k < c.t.kx + c.t.m; k++) printf(" %d:%.2f", k, DegreeOf(c.deg[k]));
    printf("\n");
    for (size_t e = 0; e < c.env.size(); e++) {
        const EnvCap& ec = c.env[e];
        printf(" env %zu slots %d..%d\n", e, ec.l0, ec.l1);
        for (int k = c.t.kx; k < c.t.kx + c.t.m; k++) {
            const int b = BandIndex(f.freqRes[e] ? c.t.high : c.t.low,
                                    f.freqRes[e] ? c.t.nHigh : c.t.nLow, k);
            printf("  band %d orig %.3g est %.3g gPre %.3g gPost %.3g sine %d\n", k,
                   Val(f.env[e][b]), Val(ec.cur[k]), Val(ec.gPre[k]), Val(ec.gPost[k]), ec.sine[k]);
        }
    }
    for (int l = 0; l < kSbrMatrixSlots; l++) {
        const SlotCap& s = c.slot[l];
        if (!s.have) continue;
        const double os = pow(2.0, -s.outExp), is = pow(2.0, -s.inExp);
        printf(" slot %2d:", l);
        for (int k = c.t.kx; k < c.t.kx + 6 && k < 64; k++)
            printf(" %8.0f>%8.0f|%7.0f", s.before[k] * is, s.after[k] * os, s.afterIm[k] * os);
        printf("\n");
    }
}

struct Run {
    OutMap out;
    std::vector<int16_t> model[2];
    // Adjusted high band per channel and subband, in stream time (32 slots
    // a frame), true values.
    std::map<long, std::vector<std::pair<double, double>>> timeline[2];
    std::vector<int16_t> pcm[2];
};

inline bool Decode(const char* path, int kernel, bool check, int detail, Run* run) {
    const std::vector<uint8_t> d = ReadAll(path);
    if (d.empty()) return false;
    aac::MemTable tables[AAC_MEM_TABLE_COUNT];
    AacDecGetMemTables(tables);
    for (auto& t : tables) t.pointer = calloc(1, t.size);
    AacDecHandle* h = nullptr;
    AacDecConfig cfg;
    memset(&cfg, 0, sizeof(cfg));
    cfg.sbrKernel = kernel;
    if (AacDecInit("3.2", &h, &cfg, tables) != 0) return false;
    std::vector<int16_t> pcm(8192);
    g = Capture();
    g_frame = 0;
    g_model[0] = ModelChannel();
    g_model[1] = ModelChannel();
    for (auto& fr : Frames(d)) {
        AacDecInput in = {fr.second, fr.second, d.data() + fr.first};
        AacDecOutput out = {0, 16384, pcm.data()};
        g.cap[0].have = g.cap[1].have = false;
        g.cur = -1;
        AacDecDecodeFrame(h, &cfg, &in, &out);
        SbrDecoder* sd = reinterpret_cast<SbrDecoder*>(h->work->sbr);
        // Patched again whenever the decoder sets its kernels up anew: until
        // its first frame is synthesised a mono core looks for parametric
        // stereo and sets up again each frame.
        if (sd->ks.assembleSlot && sd->ks.assembleSlot != WrapAssemble) Patch(sd);
        for (int c = 0; c < 2; c++)
            if (g.cap[c].have && g_opt.dumpFrame == g_frame && g_opt.dumpChannel == c)
                Dump(g.cap[c], kernel == 1);
        for (int c = 0; c < 2; c++)
            if (g.cap[c].have) {
                if (check) CheckFrame(g.cap[c], kernel == 1, detail);
                CollectOut(g.cap[c], kernel == 1, &run->out);
                if (kernel == 1) {
                    double y[2048];
                    static double ym[kSbrMatrixSlots][64];
                    // Where the capture begins after our first frame (that
                    // frame ran before the kernels were patched again), the
                    // model's smoothing and overlap start empty where ours
                    // are not: its first frame is not compared.
                    const bool inStep = g_model[c].started || g.cap[c].adj.first;
                    ModelFrame(g.cap[c], g_model[c], y, ym);
                    if (check && inStep) CompareOut(g.cap[c], ym);
                    for (double v : y) {
                        const double r = floor(v + 0.5);
                        run->model[c].push_back(
                            (int16_t)(r > 32767 ? 32767 : (r < -32768 ? -32768 : r)));
                    }
                }
                const ChanCap& cc = g.cap[c];
                for (int l = 0; l < kSbrMatrixSlots; l++) {
                    const SlotCap& s = cc.slot[l];
                    if (!s.have) continue;
                    const double os = pow(2.0, -s.outExp);
                    std::vector<std::pair<double, double>> v(64);
                    for (int k = 0; k < 64; k++)
                        v[(size_t)k] = {s.after[k] * os, s.afterIm[k] * os};
                    run->timeline[c][32L * g_frame + l] = v;
                }
            }
        g_rate = cfg.sampleRate;
        const int n = out.bytesProduced / 2 / (cfg.channels > 0 ? cfg.channels : 1);
        for (int c = 0; c < cfg.channels && c < 2; c++)
            run->pcm[c].insert(run->pcm[c].end(), pcm.begin() + AAC_PCM_CHANNEL_STRIDE * c,
                               pcm.begin() + AAC_PCM_CHANNEL_STRIDE * c + n);
        g_frame++;
    }
    for (auto& t : tables) free(t.pointer);
    return true;
}

}  // namespace lpmodel
