// HE-AAC v2 against FFmpeg's decode of the same streams. The streams are
// made so that nothing but parametric stereo can tell the two decoders
// apart: the AAC-LC core is encoded without noise substitution (each
// decoder draws its own random noise there) and sbrsplice --quiet-noise
// sets the SBR noise floor at its quietest, with no inverse filtering and no
// added sinusoids. The stereo configurations are those FFmpeg decodes as
// the standard does (10 and 20 stereo bands, no IPD/OPD): with 34-band data
// FFmpeg switches its hybrid filterbank to 34 bands, which this decoder
// maps to 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tools/tool_helpers.h"
#include "wav_pcm.h"
#include "tools/sbrsplice/fft.h"

using namespace tooltest;

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/ps_ffmpeg";
std::string Bin(const char* rel) { return std::string(DC_BINARY_DIR) + rel; }

using Pcm = WavPcm;

// The first and last 4096 samples are left out: the decoders' start-up
// and the end of the stream.
const size_t kEdge = 4096;

double Snr(const std::vector<double>& ours, const std::vector<double>& ref, long shift) {
    double se = 0, sp = 0;
    for (size_t i = kEdge; i + kEdge < ref.size(); i++) {
        const long j = (long)i + shift;
        if (j < 0 || (size_t)j >= ours.size()) continue;
        se += (ours[(size_t)j] - ref[i]) * (ours[(size_t)j] - ref[i]);
        sp += ref[i] * ref[i];
    }
    return se > 0 ? 10 * std::log10(sp / se) : 200;
}

// Both decoders delay the output alike; the search only guards against a
// change of either.
long Align(const std::vector<double>& ours, const std::vector<double>& ref) {
    long best = 0;
    double bestSnr = -1e9;
    for (long s = -256; s <= 256; s++) {
        const double v = Snr(ours, ref, s);
        if (v > bestSnr) {
            bestSnr = v;
            best = s;
        }
    }
    return best;
}

// Energy of one channel in each of the 20 stereo bands over `length`
// samples: 2048-point windowed spectra, bins grouped by the stereo bands'
// edges in QMF bands (the three lowest QMF bands split as the hybrid
// filterbank splits them).
std::vector<double> StereoBandEnergies(const std::vector<double>& x, long shift, size_t length) {
    static const double kEdges[21] = {0, 0.25, 0.5, 0.75, 1,  1.5, 2,  2.5, 3,  4, 5,
                                      6, 7,    8,   9,    11, 14,  18, 23,  35, 64};
    const size_t n = 2048;
    const double binsPerQmf = (double)n / 128;  // a QMF band is rate / 128 wide
    std::vector<double> e(20, 0.0);
    for (size_t start = kEdge; start + n + kEdge < length; start += n / 2) {
        std::vector<std::complex<double>> v(n);
        for (size_t i = 0; i < n; i++) {
            const long j = (long)(start + i) + shift;
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / n);
            v[i] = j >= 0 && (size_t)j < x.size() ? x[(size_t)j] * w : 0.0;
        }
        Fft(v);
        for (int b = 0; b < 20; b++) {
            const size_t k0 = (size_t)std::lround(kEdges[b] * binsPerQmf);
            const size_t k1 = std::min((size_t)std::lround(kEdges[b + 1] * binsPerQmf), n / 2);
            for (size_t k = k0; k < k1; k++) e[(size_t)b] += std::norm(v[k]);
        }
    }
    return e;
}

struct Compared {
    bool ok = false;
    double snr[2] = {0, 0};
    double sumSnr = 0;
    double worstBandDiff = 0;  // dB, of the left-right level difference
    int worstBand = 0;
};

Compared Compare(const std::string& name, int levelBands) {
    Compared r;
    Pcm ours = ReadWav(kDir + "/" + name + "_ours.wav"),
        ff = ReadWav(kDir + "/" + name + "_ff.wav");
    if (ours.ch.size() != 2 || ff.ch.size() != 2 || ff.ch[0].size() < 4 * kEdge) return r;
    const long shift = Align(ours.ch[0], ff.ch[0]);
    for (int c = 0; c < 2; c++) r.snr[c] = Snr(ours.ch[(size_t)c], ff.ch[(size_t)c], shift);
    std::vector<double> so(ours.ch[0].size()), sf(ff.ch[0].size());
    for (size_t i = 0; i < so.size(); i++) so[i] = ours.ch[0][i] + ours.ch[1][i];
    for (size_t i = 0; i < sf.size(); i++) sf[i] = ff.ch[0][i] + ff.ch[1][i];
    r.sumSnr = Snr(so, sf, shift);
    // The same stretch of both: one decoder may give a frame more at the end.
    const size_t length = std::min(ours.ch[0].size(), ff.ch[0].size());
    std::vector<double> ol = StereoBandEnergies(ours.ch[0], shift, length);
    std::vector<double> orr = StereoBandEnergies(ours.ch[1], shift, length);
    std::vector<double> fl = StereoBandEnergies(ff.ch[0], 0, length);
    std::vector<double> fr = StereoBandEnergies(ff.ch[1], 0, length);
    for (int b = 0; b < levelBands; b++) {
        const double floor = 1e-3;
        const double d = 10 * std::log10((ol[(size_t)b] + floor) / (orr[(size_t)b] + floor)) -
                         10 * std::log10((fl[(size_t)b] + floor) / (fr[(size_t)b] + floor));
        if (std::fabs(d) > std::fabs(r.worstBandDiff)) {
            r.worstBandDiff = d;
            r.worstBand = b;
        }
    }
    r.ok = true;
    return r;
}

// One stream: a name, the mono core it is made from and sbrsplice's
// options after the input and output.
struct Stream {
    const char* name;
    const char* core;
    const char* options;
    bool neutralOrDecorrelated;  // IID 0 with ICC 0 or ICC 7
    int levelBands;              // stereo bands whose level difference is held
    double minChannelSnr;        // dB, each channel against FFmpeg's
};

const Stream kStreams[] = {
    {"iid0_icc0", "noise", "--ps --ps-const 0,0 --estimate ORIG_MIX", true, 20, 50},
    // ICC 7 (rho -1): left is the decorrelated signal, right its negation.
    {"iid0_icc7", "noise", "--ps --ps-const 0,7 --estimate ORIG_MIX", true, 20, 50},
    {"estimated_mix", "noise", "--ps --estimate ORIG_MIX", false, 20, 50},
    {"estimated_apart", "noise", "--ps --estimate ORIG_APART", false, 20, 50},
    // Noise bursts and tone pips, each channel on its own rhythm: the
    // transient reduction at work, alone (ICC 7) and with estimated
    // parameters.
    {"bursts_icc7", "bursts", "--ps --ps-const 0,7 --estimate ORIG_BURSTS", true, 20, 50},
    {"bursts_estimated", "bursts", "--ps --estimate ORIG_BURSTS", false, 20, 50},
    // Swept parameters: every index value, coded over time and frequency,
    // one to four envelopes a frame.
    {"sweep_10band_fine", "noise", "--ps --seed 3", false, 20, 50},
    {"sweep_20band_ext", "noise", "--ps --seed 4", false, 20, 50},
    {"sweep_20band", "noise", "--ps --seed 7", false, 20, 50},
    {"sweep_fine_held", "noise", "--ps --seed 10", false, 20, 50},
    {"sweep_variable_borders", "noise", "--ps --seed 21", false, 20, 50},
    {"sweep_variable_20band", "noise", "--ps --seed 25", false, 20, 50},
    // An SBR header whose high band sits at very different exponents from
    // slot to slot. On this header the SBR layer alone (HE-AAC v1) puts the
    // high band 4 to 6 dB off FFmpeg's, so the stereo bands are held up to
    // the core's range (stereo band 14, QMF band 11).
    {"sweep_wide_exponents", "noise", "--ps --seed 1", false, 15, 30},
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

class PsAgainstFfmpeg : public ::testing::TestWithParam<Stream> {
protected:
    static void SetUpTestSuite() {
        if (Shell("which ffmpeg").code != 0) return;
        Shell("mkdir -p " + Quote(kDir));
        const std::string d = kDir + "/";
        const std::string ff = "ffmpeg -nostdin -v error -y ";
        // Two pink noises: apart (independent channels, rho about 0) and mixed
        // (the right channel partly the left's: level and correlation differ
        // from band to band).
        if (!Exists(d + "apart.wav"))
            Shell(ff +
                  "-f lavfi -i anoisesrc=color=pink:amplitude=0.3:seed=3:sample_rate=48000 -f "
                  "lavfi -i "
                  "anoisesrc=color=pink:amplitude=0.3:seed=5:sample_rate=48000 -filter_complex "
                  "amerge -t 3 "
                  "-c:a pcm_s16le " +
                  Quote(d + "apart.wav"));
        if (!Exists(d + "mix.wav"))
            Shell(ff + "-i " + Quote(d + "apart.wav") +
                  " -af 'pan=stereo|c0=c0|c1=0.6*c0+0.5*c1' -c:a pcm_s16le " +
                  Quote(d + "mix.wav"));
        if (!Exists(d + "bursts.wav"))
            Shell(ff +
                  "-f lavfi -i 'aevalsrc=0.5*(random(0)-0.5)*lt(mod(t\\,0.25)\\,0.03)+"
                  "0.3*sin(2*PI*700*t)*lt(mod(t+0.1\\,0.5)\\,0.05)|0.4*(random(1)-0.5)*lt(mod(t+0."
                  "07\\,0.25)\\,0.02)+"
                  "0.2*sin(2*PI*2500*t):s=48000:d=3' -c:a pcm_s16le " +
                  Quote(d + "bursts.wav"));
        // No noise substitution: each decoder would draw its own noise.
        for (const char* core : {"noise", "bursts"}) {
            const std::string mono = d + core + "_mono.aac";
            if (!Exists(mono))
                Shell(ff + "-i " + Quote(d + (strcmp(core, "noise") ? "bursts.wav" : "apart.wav")) +
                      " -ac 1 -ar 24000 -c:a aac -aac_pns 0 -b:a 32k -threads 1 -flags +bitexact "
                      "-f adts " +
                      Quote(mono));
        }
        for (const Stream& s : kStreams) {
            const std::string base = d + s.name;
            if (Exists(base + "_ff.wav")) continue;
            std::string opts = Replace(s.options, "ORIG_MIX", Quote(d + "mix.wav"));
            opts = Replace(opts, "ORIG_APART", Quote(d + "apart.wav"));
            opts = Replace(opts, "ORIG_BURSTS", Quote(d + "bursts.wav"));
            Shell(Quote(Bin("/tools/sbrsplice/sbrsplice")) + " " + Quote(d + s.core + "_mono.aac") +
                  " " + Quote(base + ".aac") + " " + opts + " --quiet-noise");
            Shell(Quote(Bin("/tools/aacdec/aacdec")) + " " + Quote(base + ".aac") + " " +
                  Quote(base + "_ours.wav"));
            Shell(ff + "-i " + Quote(base + ".aac") + " -c:a pcm_s16le " + Quote(base + "_ff.wav"));
        }
    }
};

TEST_P(PsAgainstFfmpeg, MatchesPerChannelSumAndStereoBand) {
    ASSERT_EQ(0, Shell("which ffmpeg").code) << "no ffmpeg (scripts/install-deps.sh installs it)";
    const Stream& s = GetParam();
    const Compared r = Compare(s.name, s.levelBands);
    ASSERT_TRUE(r.ok) << s.name << ": a decode is missing or not stereo";
    printf("%-24s left %5.1f dB  right %5.1f dB  L+R %5.1f dB  worst band %2d: %+.2f dB\n", s.name,
           r.snr[0], r.snr[1], r.sumSnr, r.worstBand, r.worstBandDiff);
    // Where the SBR layers agree the two decodes agree to about 60 dB on
    // each channel (the rounding of the 16-bit mixing coefficients), so 50 dB
    // is held there: it catches, for one, mixing coefficients that step one
    // slot late (about 33 dB). IID 0 with ICC 0 tests the hybrid filterbank
    // under neutral mixing, ICC 7 the decorrelator alone.
    EXPECT_GE(r.snr[0], s.minChannelSnr) << s.name;
    EXPECT_GE(r.snr[1], s.minChannelSnr) << s.name;
    // The sum carries the mono signal whatever the stereo image (with ICC 7
    // it is silence); the image itself is held per stereo band.
    if (!s.neutralOrDecorrelated) {
        EXPECT_GE(r.sumSnr, 30.0) << s.name;
    }
    EXPECT_LE(std::fabs(r.worstBandDiff), 0.5) << s.name << " stereo band " << r.worstBand;
}

INSTANTIATE_TEST_SUITE_P(Streams, PsAgainstFfmpeg, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<Stream>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
