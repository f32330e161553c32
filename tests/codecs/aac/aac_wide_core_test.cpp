// The wide core output of SBR streams: the filterbank's 32-bit form against
// the standard's inverse MDCT, windows and overlap-add in double precision,
// over every pair of window sequence and shape in a row; and a whole stream
// decoded through it against FFmpeg's floating-point decode. The 16-bit form
// runs beside it on the same input: its error (rounding at the 16-bit
// floor) shows the bound tells the two apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "aac_test_util.h"
#include "codecs/aac/aac_internal.h"

namespace {

// ---- Reference: ISO/IEC 14496-3 filterbank in double precision ----

double BesselI0(double x) {
    double s = 1, t = 1;
    for (int k = 1; t > 1e-30 * s; k++) {
        t *= (x / 2 / k) * (x / 2 / k);
        s += t;
    }
    return s;
}

// Rising half (n / 2 values) of the window of length n: sine or KBD.
std::vector<double> RisingHalf(int n, int kbd) {
    const int half = n / 2;
    std::vector<double> w(half);
    if (!kbd) {
        for (int i = 0; i < half; i++) w[i] = std::sin(M_PI * (i + 0.5) / n);
        return w;
    }
    const double alpha = n == 2048 ? 4 : 6;
    std::vector<double> k(half + 1);
    double total = 0;
    for (int j = 0; j <= half; j++) {
        const double r = 2.0 * j / half - 1;
        k[j] = BesselI0(M_PI * alpha * std::sqrt(1 - r * r));
        total += k[j];
    }
    double acc = 0;
    for (int i = 0; i < half; i++) {
        acc += k[i];
        w[i] = std::sqrt(acc / total);
    }
    return w;
}

// x[i] = 2/n sum_k spec[k] cos(2 pi / n (i + n0)(k + 1/2)), n0 = (n/2 + 1)/2.
std::vector<double> Imdct(const std::vector<double>& spec, int n) {
    std::vector<double> cosTab(4 * n);  // cos(pi m / (2 n))
    for (int m = 0; m < 4 * n; m++) cosTab[m] = std::cos(M_PI * m / (2.0 * n));
    std::vector<double> x(n);
    for (int i = 0; i < n; i++) {
        double s = 0;
        const long a = 2 * i + n / 2 + 1;  // 2 (i + n0)
        for (int k = 0; k < n / 2; k++) s += spec[k] * cosTab[(a * (2 * k + 1)) % (4 * n)];
        x[i] = s * 2 / n;
    }
    return x;
}

struct RefFilterbank {
    std::vector<double> kept = std::vector<double>(1024, 0.0);
    int prevShape = 0;
    // spec: 1024 values (eight windows of 128 for EIGHT_SHORT), in samples.
    std::vector<double> Frame(const std::vector<double>& spec, int seq, int shape) {
        const std::vector<double> lp = RisingHalf(2048, prevShape), lc = RisingHalf(2048, shape);
        const std::vector<double> sp = RisingHalf(256, prevShape), sc = RisingHalf(256, shape);
        std::vector<double> z(2048, 0.0);
        if (seq == AAC_EIGHT_SHORT) {
            for (int j = 0; j < 8; j++) {
                std::vector<double> s(spec.begin() + 128 * j, spec.begin() + 128 * j + 128);
                std::vector<double> x = Imdct(s, 256);
                for (int i = 0; i < 256; i++) {
                    const double w = i < 128 ? (j == 0 ? sp : sc)[i] : sc[255 - i];
                    z[448 + 128 * j + i] += x[i] * w;
                }
            }
        } else {
            std::vector<double> x = Imdct(spec, 2048);
            for (int i = 0; i < 2048; i++) {
                double w;
                if (seq == AAC_LONG_STOP && i < 1024)
                    w = i < 448 ? 0 : (i < 576 ? sp[i - 448] : 1);
                else if (i < 1024)
                    w = lp[i];
                else if (seq == AAC_LONG_START)
                    w = i < 1472 ? 1 : (i < 1600 ? sc[127 - (i - 1472)] : 0);
                else
                    w = lc[2047 - i];
                z[i] = x[i] * w;
            }
        }
        std::vector<double> out(1024);
        for (int i = 0; i < 1024; i++) out[i] = z[i] + kept[i];
        kept.assign(z.begin() + 1024, z.end());
        prevShape = shape;
        return out;
    }
};

// Signal to error power in dB.
struct Snr {
    double sig = 0, err = 0;
    void Add(double ref, double got) {
        sig += ref * ref;
        err += (got - ref) * (got - ref);
    }
    double Db() const { return err > 0 ? 10 * std::log10(sig / err) : 300; }
};

// A frame's spectrum: random mantissas below 2^30 in the lower 40% of each
// window, nothing above (the empty high band SBR fills), at a block
// exponent that puts the output near -20 dB full scale.
void RandomSpectrum(AacChannel* c, int seq, std::mt19937* rng) {
    std::uniform_int_distribution<int32_t> mant(-(1 << 30), 1 << 30);
    const int windows = seq == AAC_EIGHT_SHORT ? 8 : 1;
    const int len = 1024 / windows;
    for (int w = 0; w < windows; w++) {
        const int used = len * 2 / 5;
        for (int k = 0; k < len; k++) c->spectrum[w * len + k] = k < used ? mant(*rng) : 0;
        // output RMS = 2^(e - 31) x 2^30 / sqrt(3) x sqrt(used / 2) x 2 / (2 len)
        const double target = 3000;
        const double e = std::log2(target * len / (std::sqrt(used / 6.0) / 2));
        c->blockExp[w] = (int16_t)std::lround(e);
    }
    for (int w = windows; w < 8; w++) c->blockExp[w] = 0;
}

// The sequence, shape pairs visited in a row: every pair of (sequence,
// shape) as one frame after another (Martin's prefer-largest walk over the
// eight states gives each of the 64 ordered pairs once).
std::vector<int> EveryTransition() {
    std::vector<int> walk = {0};
    std::vector<char> used(64, 0);
    for (;;) {
        int next = -1;
        for (int s = 7; s >= 0 && next < 0; s--)
            if (!used[walk.back() * 8 + s]) next = s;
        if (next < 0) break;
        used[walk.back() * 8 + next] = 1;
        walk.push_back(next);
    }
    return walk;
}

// A random channel of the given sequence and shape into ch, and the
// reference filterbank's output for it.
std::vector<double> NextFrame(int seq, int shape, std::mt19937* rng, RefFilterbank* ref,
                              AacChannel* ch) {
    memset(ch, 0, sizeof(*ch));
    ch->windowSequence = (uint8_t)seq;
    ch->windowShape = (uint8_t)shape;
    RandomSpectrum(ch, seq, rng);
    std::vector<double> spec(1024);
    const int len = seq == AAC_EIGHT_SHORT ? 128 : 1024;
    for (int k = 0; k < 1024; k++)
        spec[k] = std::ldexp((double)ch->spectrum[k], ch->blockExp[k / len] - 31);
    return ref->Frame(spec, seq, shape);
}

// The wide form on ch (copied), checked against its 16-bit rounding.
Snr WideFrame(const AacChannel& ch, AacFilterbankState* fb, const std::vector<double>& want) {
    static AacChannel c;
    c = ch;
    std::vector<int32_t> work(2048), wide(1024);
    std::vector<int16_t> pcm(1024);
    AacFilterbankWide(&c, fb, wide.data(), pcm.data(), work.data());
    Snr snr;
    int roundingOff = 0;
    for (int n = 0; n < 1024; n++) {
        snr.Add(want[n], wide[n] / 256.0);
        roundingOff += pcm[n] != AacSat16(std::lround(wide[n] / 256.0 + 1e-9));
    }
    EXPECT_EQ(roundingOff, 0);
    return snr;
}

Snr NarrowFrame(const AacChannel& ch, AacFilterbankState* fb, const std::vector<double>& want) {
    static AacChannel c;
    c = ch;
    std::vector<int32_t> work(2048);
    std::vector<int16_t> pcm(1024);
    AacFilterbank(&c, fb, pcm.data(), work.data());
    Snr snr;
    for (int n = 0; n < 1024; n++) snr.Add(want[n], pcm[n]);
    return snr;
}

TEST(AacWideCore, FilterbankAgainstDoublePrecisionOverEveryTransition) {
    const std::vector<int> walk = EveryTransition();
    std::vector<char> seen(64, 0);
    for (size_t i = 1; i < walk.size(); i++) seen[walk[i - 1] * 8 + walk[i]] = 1;
    for (int p = 0; p < 64; p++) EXPECT_TRUE(seen[p]) << "transition " << p / 8 << " -> " << p % 8;

    std::mt19937 rng(3);
    static AacChannel ch;
    AacFilterbankState narrowFb = {}, wideFb = {};
    RefFilterbank ref;
    Snr narrowAll, wideAll;
    double narrowWorst = 300, wideWorst = 300;
    for (size_t f = 0; f < walk.size(); f++) {
        const int seq = walk[f] >> 1, shape = walk[f] & 1;
        const std::vector<double> want = NextFrame(seq, shape, &rng, &ref, &ch);
        const Snr narrow = NarrowFrame(ch, &narrowFb, want), wide = WideFrame(ch, &wideFb, want);
        narrowAll.sig += narrow.sig;
        narrowAll.err += narrow.err;
        wideAll.sig += wide.sig;
        wideAll.err += wide.err;
        narrowWorst = std::min(narrowWorst, narrow.Db());
        wideWorst = std::min(wideWorst, wide.Db());
        EXPECT_GE(wide.Db(), 120) << "frame " << f << ": sequence " << seq << " shape " << shape
                                  << " after " << (f ? walk[f - 1] >> 1 : 0) << " shape "
                                  << (f ? walk[f - 1] & 1 : 0);
    }
    printf(
        "filterbank SNR against double precision, %zu frames: 16-bit %.1f dB (worst frame "
        "%.1f), wide %.1f dB (worst frame %.1f)\n",
        walk.size(), narrowAll.Db(), narrowWorst, wideAll.Db(), wideWorst);
    // The stimulus is hard enough: the 16-bit core falls well short of the bound.
    EXPECT_LT(narrowWorst, 100);
}

// A channel that turns wide (its first SBR frame) after any sequence of the
// 16-bit core: the overlap carries over at 16-bit precision, then the frames
// are wide. A lost overlap would leave the switching frame near 0 dB.
TEST(AacWideCore, SwitchFromSixteenBitsCarriesTheOverlap) {
    // Two 16-bit frames, then two wide ones, each a legal sequence after the other.
    const int runs[4][4] = {
        {AAC_ONLY_LONG, AAC_ONLY_LONG, AAC_ONLY_LONG, AAC_ONLY_LONG},
        {AAC_ONLY_LONG, AAC_LONG_START, AAC_EIGHT_SHORT, AAC_LONG_STOP},
        {AAC_LONG_START, AAC_EIGHT_SHORT, AAC_LONG_STOP, AAC_ONLY_LONG},
        {AAC_EIGHT_SHORT, AAC_LONG_STOP, AAC_ONLY_LONG, AAC_ONLY_LONG},
    };
    std::mt19937 rng(17);
    static AacChannel ch;
    for (const auto& run : runs) {
        for (int shape = 0; shape < 2; shape++) {
            AacFilterbankState fb = {};
            RefFilterbank ref;
            double snr[4];
            for (int f = 0; f < 4; f++) {
                const int sh = f == 2 ? 1 - shape : shape;
                const std::vector<double> want = NextFrame(run[f], sh, &rng, &ref, &ch);
                snr[f] = (f < 2 ? NarrowFrame(ch, &fb, want) : WideFrame(ch, &fb, want)).Db();
            }
            EXPECT_GE(snr[2], 70) << "after sequence " << run[1] << ", shape " << shape;
            EXPECT_GE(snr[3], 120) << "after sequence " << run[1] << ", shape " << shape;
        }
    }
}

// ---- A whole stream against FFmpeg ----

// FFmpeg's float decode of path at sample scale (x 32768), all frames.
std::vector<double> FfmpegFloat(const std::string& path) {
    const std::string raw = path + ".f32";
    const std::string cmd = "ffmpeg -nostdin -v quiet -y -i '" + path + "' -f f32le '" + raw + "'";
    if (system(cmd.c_str()) != 0) return {};
    std::vector<uint8_t> d = aactest::ReadFile(raw);
    std::vector<double> v(d.size() / 4);
    for (size_t i = 0; i < v.size(); i++) {
        float f;
        memcpy(&f, d.data() + 4 * i, 4);
        v[i] = f * 32768.0;
    }
    return v;
}

// SNR of got against ref at the best whole-frame offset (-2..2): over all
// samples, and the median of the frames'.
struct StreamSnr {
    double all = -300, medianFrame = -300;
};
StreamSnr BestSnr(const std::vector<double>& got, const std::vector<double>& ref) {
    StreamSnr best;
    for (int off = -2; off <= 2; off++) {
        const long o = off * 1024L;
        const size_t ig = o < 0 ? (size_t)-o : 0, ir = o > 0 ? (size_t)o : 0;
        if (ig >= got.size() || ir >= ref.size()) continue;
        const size_t n = std::min(got.size() - ig, ref.size() - ir);
        Snr all;
        std::vector<double> frames;
        for (size_t f = 0; f + 1024 <= n; f += 1024) {
            Snr s;
            for (size_t i = f; i < f + 1024; i++) s.Add(ref[ir + i], got[ig + i]);
            all.sig += s.sig;
            all.err += s.err;
            frames.push_back(s.Db());
        }
        if (all.Db() <= best.all) continue;
        best.all = all.Db();
        std::sort(frames.begin(), frames.end());
        best.medianFrame = frames.empty() ? -300 : frames[frames.size() / 2];
    }
    return best;
}

// The AAC-LC core of an HE-AAC stream (two chirps at 48 kHz, coded at 24
// kHz; without noise substitution, whose noise no two decoders share), decoded as the 16-bit core and as the wide one (switched on as SBR
// data would), against FFmpeg's floating-point decode.
TEST(AacWideCore, StreamAgainstFfmpegFloat) {
    const std::string dir = aactest::StreamDir();
    const std::string core = dir + "/wide_core_24k.aac";
    if (aactest::ReadFile(core).empty()) {
        const std::string cmd =
            "mkdir -p '" + dir +
            "' && ffmpeg -nostdin -v quiet -y -f lavfi -i "
            "\"aevalsrc='0.4*sin(2*PI*(200+1500*t)*t)+0.2*sin(2*PI*(3000-300*t)*t)':s=48000:d=5\" "
            "-ac 1 -ar 24000 -c:a aac -b:a 48k -aac_pns 0 -f adts '" +
            core + ".tmp' && mv '" + core + ".tmp' '" + core + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    const std::vector<double> ref = FfmpegFloat(core);
    ASSERT_GT(ref.size(), 48000u);
    const std::vector<uint8_t> data = aactest::ReadFile(core);
    std::vector<double> narrow, wide;
    for (int useWide = 0; useWide < 2; useWide++) {
        aactest::Decoder dec;
        dec.h->state->coreWide = (uint8_t)useWide;
        for (auto& f : aactest::AdtsFrames(data)) {
            int32_t produced = 0;
            ASSERT_EQ(dec.Decode(data.data() + f.first, f.second, &produced), 0);
            if (produced <= 0) continue;
            ASSERT_EQ(dec.h->state->pcmWideValid, useWide);
            for (int n = 0; n < 1024; n++) {
                if (useWide)
                    wide.push_back(dec.h->state->pcmWide[n] / 256.0);
                else
                    narrow.push_back(dec.pcm[n]);
            }
        }
        ASSERT_EQ(dec.Stats().noiseBands, 0u);  // no random noise: a waveform comparison
    }
    const StreamSnr narrowSnr = BestSnr(narrow, ref), wideSnr = BestSnr(wide, ref);
    printf(
        "against FFmpeg's float decode: 16-bit core %.1f dB (median frame %.1f), wide core "
        "%.1f dB (median frame %.1f)\n",
        narrowSnr.all, narrowSnr.medianFrame, wideSnr.all, wideSnr.medianFrame);
    // Overall, frames with TNS (16-bit filter coefficients) hold the wide
    // core near 107 dB; the others reach 130 dB. The 16-bit core clips where
    // the decode exceeds full scale, and reaches 84 dB at best.
    EXPECT_GE(wideSnr.all, 100);
    EXPECT_GE(wideSnr.medianFrame, 120);
    EXPECT_LT(narrowSnr.medianFrame, 100);

    // With SBR payloads spliced in, the decoder itself turns wide from the
    // first frame on and stays wide through a lost frame (concealed).
    const std::string he = core + ".sbr.aac";
    const std::string splice = std::string(DC_BINARY_DIR) + "/tools/sbrsplice/sbrsplice";
    ASSERT_FALSE(aactest::ReadFile(splice).empty()) << "no sbrsplice at " << splice;
    const std::string spliceCmd = "'" + splice + "' '" + core + "' '" + he +
                                  ".tmp.aac' --seed 7 >/dev/null && mv '" + he + ".tmp.aac' '" +
                                  he + "'";
    if (aactest::ReadFile(he).empty()) {
        ASSERT_EQ(system(spliceCmd.c_str()), 0);
    }
    const std::vector<uint8_t> heData = aactest::ReadFile(he);
    aactest::Decoder heDec;
    int frame = 0;
    for (auto& f : aactest::AdtsFrames(heData)) {
        int32_t produced = 0;
        heDec.Decode(heData.data() + f.first, f.second, &produced, frame == 20);
        EXPECT_EQ(heDec.h->state->pcmWideValid, 1) << "frame " << frame;
        frame++;
    }
    EXPECT_GT(frame, 100);
}

}  // namespace
