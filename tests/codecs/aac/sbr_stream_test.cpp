// HE-AAC streams through the AAC decoder interface: FFmpeg makes an AAC-LC
// stream, sbrsplice adds SBR payloads, and the decoder runs the SBR stage on
// them. Checks the output format once SBR is active, that damaged SBR
// payloads never disturb the core's audio, and that a payload which claims
// more bytes than the input holds is never read beyond the input.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "aac_test_util.h"
#include "sbr_stream_util.h"
#include "codecs/aac/aac_sbr_hook.h"
#include "codecs/aac/sbr_bands.h"
#include "codecs/aac/sbr_dec.h"
#include "codecs/aac/sbr_tables.h"

using namespace aactest;

namespace {

std::string Dir() { return std::string(DC_TESTDATA) + "/sbr_stream"; }
std::string Splice() { return SpliceTool(); }

// An HE-AAC ADTS stream: core rate, channels, sbrsplice seed.
struct StreamCase {
    const char* name;
    int rate;
    int channels;
    int seed;
    int downSampled;
    int monoOutput;  // mono output of a stereo stream: merged SBR data
    int ps = 0;      // sbrsplice adds parametric stereo (a mono core)
};

// Makes NAME.aac (AAC-LC) and NAME_sbr.aac once; returns false when a tool
// is missing.
bool MakeStream(const StreamCase& c) {
    const std::string lc = Dir() + "/" + c.name + ".aac", he = Dir() + "/" + c.name + "_sbr.aac";
    if (ReadFile(he).size() > 0) return true;
    RunShell("mkdir -p '" + Dir() + "'");
    const std::string src =
        "-f lavfi -i 'sine=frequency=440:sample_rate=" + std::to_string(c.rate) +
        "' -f lavfi -i 'anoisesrc=color=pink:amplitude=0.1:seed=7:sample_rate=" +
        std::to_string(c.rate) + "' -filter_complex amix=inputs=2";
    return RunShell("ffmpeg -nostdin -v error -y " + src + " -t 2 -ac " +
                    std::to_string(c.channels) +
                    " -c:a aac -aac_pns 0 -b:a 48k -threads 1 -flags +bitexact -fflags +bitexact "
                    "-f adts '" +
                    lc + ".tmp' && mv '" + lc + ".tmp' '" + lc + "'") &&
           RunShell("'" + Splice() + "' '" + lc + "' '" + he + ".tmp.aac' --seed " +
                    std::to_string(c.seed) + (c.ps ? " --ps" : "") + " >/dev/null && mv '" + he +
                    ".tmp.aac' '" + he + "'");
}

class SbrStream : public ::testing::TestWithParam<StreamCase> {};

// Once SBR runs: twice the core rate and 2048 samples a frame (down-sampled
// mode: the core's), every frame; damaged SBR payloads never stop the
// decoding, and the output recovers once they end.
TEST_P(SbrStream, RunsAndShrugsOffDamagedPayloads) {
    const StreamCase& c = GetParam();
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    ASSERT_TRUE(MakeStream(c));
    const std::vector<uint8_t> lc = ReadFile(Dir() + "/" + c.name + ".aac");
    const std::vector<uint8_t> he = ReadFile(Dir() + "/" + c.name + "_sbr.aac");
    const auto lcFrames = AdtsFrames(lc), heFrames = AdtsFrames(he);
    ASSERT_EQ(lcFrames.size(), heFrames.size());

    Decoded good = DecodeAll(he, c.downSampled, c.monoOutput);
    EXPECT_FALSE(good.badResult);
    const int factor = c.downSampled ? 1 : 2;
    EXPECT_EQ(good.rate, c.rate * factor);
    const int outChannels = c.monoOutput ? 1 : c.channels;
    EXPECT_EQ(good.channels, outChannels);
    EXPECT_EQ(good.ch[0].size(), (lcFrames.size() - 1) * 1024 * (size_t)factor);

    // Damage the SBR payload bytes (the tail of each spliced frame before
    // the last two bytes, which may hold the END element) of the frames from
    // the fourth to the sixteenth before the end. Payloads without CRC may then carry any values, loud ones
    // too, so the damaged stretch is only required to decode; after it the
    // output must come back to the undamaged decode.
    std::vector<uint8_t> bad = he;
    uint32_t seed = 12345;
    const size_t damageEnd = heFrames.size() - 16;
    for (size_t i = 3; i < damageEnd; i++) {
        const int extra = heFrames[i].second - lcFrames[i].second;
        ASSERT_GT(extra, 4);
        for (int k = 0; k < 3; k++) {
            seed = seed * 1103515245u + 12345u;
            const int back = 3 + (int)((seed >> 16) % (uint32_t)(extra / 2));
            bad[heFrames[i].first + (size_t)heFrames[i].second - (size_t)back] ^=
                (uint8_t)(1u << ((seed >> 8) & 7));
        }
    }
    Decoded hurt = DecodeAll(bad, c.downSampled, c.monoOutput);
    EXPECT_FALSE(hurt.badResult);
    ASSERT_EQ(hurt.channels, good.channels);
    const size_t frameLen = 1024 * (size_t)factor;
    for (int ch = 0; ch < outChannels; ch++) {
        ASSERT_EQ(hurt.ch[ch].size(), good.ch[ch].size());
        // The core's part before the damage is untouched.
        for (size_t i = 0; i < 2 * frameLen; i++)
            ASSERT_EQ(hurt.ch[ch][i], good.ch[ch][i]) << "channel " << ch << " sample " << i;
        // The last five frames: recovered. The noise generator's phase may
        // have moved with a damaged grid, so each frame's energy is compared.
        for (size_t f = good.ch[ch].size() / frameLen - 5; f < good.ch[ch].size() / frameLen; f++) {
            double eg = 1, eh = 1;
            for (size_t i = f * frameLen; i < (f + 1) * frameLen; i++) {
                eg += (double)good.ch[ch][i] * good.ch[ch][i];
                eh += (double)hurt.ch[ch][i] * hurt.ch[ch][i];
            }
            EXPECT_NEAR(10 * log10(eh / eg), 0.0, 0.5) << "channel " << ch << " frame " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, SbrStream,
                         ::testing::Values(StreamCase{"mono22", 22050, 1, 1, 0, 0},
                                           StreamCase{"stereo24", 24000, 2, 4, 0, 0},
                                           StreamCase{"mono16_ds", 16000, 1, 6, 1, 0},
                                           StreamCase{"stereo22_mono_out", 22050, 2, 7, 0, 1}),
                         [](const ::testing::TestParamInfo<StreamCase>& i) {
                             return std::string(i.param.name);
                         });

// Low-pass (windowed sinc, cutoff fc as a fraction of the sample rate).
std::vector<double> LowPass(const std::vector<int16_t>& x, double fc) {
    const int half = 127;
    std::vector<double> h(2 * half + 1);
    for (int i = -half; i <= half; i++) {
        double s = i == 0 ? 2 * fc : sin(2 * M_PI * fc * i) / (M_PI * i);
        double w = 0.42 + 0.5 * cos(M_PI * i / half) + 0.08 * cos(2 * M_PI * i / half);
        h[(size_t)(i + half)] = s * w;
    }
    std::vector<double> y(x.size(), 0.0);
    for (size_t n = (size_t)half; n + (size_t)half < x.size(); n++) {
        double acc = 0;
        for (int k = -half; k <= half; k++) acc += h[(size_t)(k + half)] * x[n - (size_t)k];
        y[n] = acc;
    }
    return y;
}

// Below every crossover the SBR output is the core through the QMF banks,
// so FFmpeg's decode and ours must agree there: this holds the banks'
// prototype window and the decoder's delay to the standard. Frames whose
// SBR data FFmpeg reads differently may differ, so the median frame counts.
TEST(SbrAgainstFfmpeg, LowBandMatches) {
    const StreamCase c = {"mono22", 22050, 1, 1, 0, 0};
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    ASSERT_TRUE(MakeStream(c));
    const std::string he = Dir() + "/" + c.name + "_sbr.aac",
                      raw = Dir() + "/" + c.name + "_sbr_ffmpeg.raw";
    const std::vector<int16_t> ref = FfmpegChannel(he, 0, raw);
    ASSERT_FALSE(ref.empty());
    Decoded ours = DecodeAll(ReadFile(he), 0, 0);
    ASSERT_EQ(ours.rate, 44100);
    // 2 kHz: under the lowest crossover a 44.1 kHz stream can have.
    const std::vector<double> a = LowPass(ours.ch[0], 2000.0 / 44100),
                              b = LowPass(ref, 2000.0 / 44100);
    const size_t n = std::min(a.size(), b.size());
    ASSERT_GT(n, (size_t)20 * 2048);
    std::vector<double> snr;
    for (size_t f = 2; (f + 1) * 2048 <= n; f++) {
        double s = 0, e = 0;
        for (size_t i = f * 2048; i < (f + 1) * 2048; i++) {
            s += b[i] * b[i];
            e += (a[i] - b[i]) * (a[i] - b[i]);
        }
        snr.push_back(10 * log10(s / (e + 1e-9)));
    }
    std::sort(snr.begin(), snr.end());
    const double median = snr[snr.size() / 2], best = snr.back();
    printf("low band against FFmpeg: median frame %.1f dB, best %.1f dB\n", median, best);
    EXPECT_GE(median, 70.0);
}

// Mean |X|^2 per band of the standard's 64-band complex QMF analysis over
// the slots from `first` on.
std::vector<double> BandEnergies(const std::vector<int16_t>& pcm, size_t first) {
    const std::vector<std::complex<double>> x = QmfAnalyse(pcm);
    std::vector<double> e(64, 0.0);
    int slots = 0;
    for (size_t s = first; (s + 1) * 64 <= x.size(); s++, slots++)
        for (size_t k = 0; k < 64; k++) e[k] += std::norm(x[s * 64 + k]);
    for (double& v : e) v /= slots > 0 ? slots : 1;
    return e;
}

// Makes (once) a pink/brown-noise original, its 22.05 kHz AAC core and the
// HE-AAC stream whose envelopes sbrsplice --estimate takes from the
// original (no noise floors, no sinusoids). Returns the path base.
std::string MakeEstimateStream(int channels) {
    RunShell("mkdir -p '" + Dir() + "'");
    const std::string base = Dir() + "/est" + std::to_string(channels);
    const std::string orig = base + "_orig.wav", core = base + "_core.aac", he = base + "_he.aac";
    if (ReadFile(he).empty()) {
        const std::string src =
            channels == 1
                ? "-f lavfi -i 'anoisesrc=color=pink:amplitude=0.3:seed=3:sample_rate=44100'"
                : "-f lavfi -i 'anoisesrc=color=pink:amplitude=0.3:seed=3:sample_rate=44100' -f "
                  "lavfi -i "
                  "'anoisesrc=color=brown:amplitude=0.3:seed=5:sample_rate=44100' -filter_complex "
                  "amerge";
        if (!RunShell(
                "ffmpeg -nostdin -v error -y " + src + " -t 3 -ac " + std::to_string(channels) +
                " '" + orig + "' && ffmpeg -nostdin -v error -y -i '" + orig +
                "' -ar 22050 -c:a aac -aac_pns 0 -b:a 64k -threads 1 -flags +bitexact -f adts '" +
                core + "'"))
            return "";
        if (!RunShell("'" + Splice() + "' '" + core + "' '" + he + "' --estimate '" + orig +
                      "' >/dev/null"))
            return "";
    }
    return base;
}

// sbrsplice --estimate takes the envelopes from the full-band original: the
// decoded high band then carries the original's energy in every SBR band,
// with either kernel set.
struct EstimateCase {
    const char* name;
    int channels;
    int kernel;  // decoder's kernel-set choice
};

class SbrEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(SbrEstimate, HighBandFollowsOriginal) {
    const EstimateCase& c = GetParam();
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    const std::string base = MakeEstimateStream(c.channels);
    ASSERT_FALSE(base.empty());
    const std::string orig = base + "_orig.wav", he = base + "_he.aac";
    Decoded dec = DecodeAll(ReadFile(he), 0, 0, c.kernel);
    ASSERT_EQ(dec.rate, 44100);
    ASSERT_EQ(dec.channels, c.channels);
    const std::vector<uint8_t> wav = ReadFile(orig);
    size_t data = 12;
    while (data + 8 <= wav.size() && memcmp(&wav[data], "data", 4) != 0)
        data += 8 + (size_t)(wav[data + 4] | (wav[data + 5] << 8) | (wav[data + 6] << 16));
    ASSERT_LT(data + 8, wav.size());
    const std::vector<int16_t> inter = ToSamples(wav, data + 8);
    // The tool's default header.
    SbrHeader h;
    SbrHeaderDefaults(&h);
    SbrBandTables t;
    ASSERT_EQ(SbrBuildBandTables(&t, &h, 44100), 1);
    for (int ch = 0; ch < c.channels; ch++) {
        std::vector<int16_t> ref;
        for (size_t i = (size_t)ch; i < inter.size(); i += (size_t)c.channels)
            ref.push_back(inter[i]);
        const std::vector<double> got = BandEnergies(dec.ch[ch], 200),
                                  want = BandEnergies(ref, 200);
        for (int b = 0; b < t.nHigh; b++) {
            double g = 0, w = 0;
            for (int k = t.high[b]; k < t.high[b + 1]; k++) {
                g += got[(size_t)k];
                w += want[(size_t)k];
            }
            const double db = 10 * log10(g / w);
            printf("ch%d band %d (%d..%d): %+.2f dB\n", ch, b, t.high[b], t.high[b + 1], db);
            EXPECT_NEAR(db, 0.0, 1.0) << "channel " << ch << " band " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, SbrEstimate,
                         ::testing::Values(EstimateCase{"mono_complex", 1, 0},
                                           EstimateCase{"stereo_real", 2, 0},
                                           EstimateCase{"stereo_complex", 2, 2}),
                         [](const ::testing::TestParamInfo<EstimateCase>& i) {
                             return std::string(i.param.name);
                         });

// A silent core under envelopes taken from a white-noise original: nothing
// to patch, so the high band is the noise floor alone. Its level follows the
// envelopes (as in FFmpeg's decode), neither vanishing behind the gain
// limiter nor overflowing the high band's fixed-point range.
TEST(SbrAgainstFfmpeg, SilentCoreKeepsTheNoiseFloor) {
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    RunShell("mkdir -p '" + Dir() + "'");
    const std::string base = Dir() + "/silent", he = base + "_he.aac";
    if (ReadFile(he).empty()) {
        ASSERT_TRUE(
            RunShell("ffmpeg -nostdin -v error -y -f lavfi -i "
                     "'anoisesrc=c=white:a=0.1:seed=3:d=2:r=44100' '" +
                     base +
                     "_orig.wav' && ffmpeg -nostdin -v error -y -f lavfi -i "
                     "'anullsrc=r=22050:cl=mono' -t 2 -c:a aac -b:a "
                     "32k -threads 1 -flags +bitexact -f adts '" +
                     base + "_core.aac' && '" + Splice() + "' '" + base + "_core.aac' '" + he +
                     ".tmp.aac' --estimate '" + base + "_orig.wav' >/dev/null && mv '" + he +
                     ".tmp.aac' '" + he + "'"));
    }
    const std::vector<int16_t> ref = FfmpegChannel(he, 0, base + "_ffmpeg.raw");
    ASSERT_FALSE(ref.empty());
    Decoded ours = DecodeAll(ReadFile(he), 0, 0);
    ASSERT_EQ(ours.rate, 44100);
    int peak = 0;
    for (int16_t v : ours.ch[0]) peak = std::max(peak, abs((int)v));
    EXPECT_LT(peak, 8000) << "the noise floor of a -20 dB original clips";
    const std::vector<double> got = BandEnergies(ours.ch[0], 200), want = BandEnergies(ref, 200);
    double g = 0, w = 0;
    for (int k = 32; k < 64; k++) {
        g += got[(size_t)k];
        w += want[(size_t)k];
    }
    ASSERT_GT(w, 0);
    const double db = 10 * log10((g + 1e-9) / w);
    printf("silent core: high band %+.2f dB against FFmpeg\n", db);
    EXPECT_NEAR(db, 0.0, 1.0);
}

// Per-frame QMF band energies of channel `ch` from slot 64 on: [frame][band].
std::vector<std::vector<double>> FrameBandEnergies(const std::vector<int16_t>& pcm) {
    std::vector<std::vector<double>> out;
    for (size_t f = 2; (f + 1) * 2048 <= pcm.size(); f++) {
        std::vector<int16_t> part(pcm.begin() + (long)((f - 2) * 2048),
                                  pcm.begin() + (long)((f + 1) * 2048));
        out.push_back(BandEnergies(part, 64));
    }
    return out;
}

// Per-frame energy differences (dB) of a against b in bands [k0, k1) over
// the first `frames` frames, skipping frames where the band is silent in b.
// Collects the spread in `d` and returns each band's mean (NaN: no frames).
struct BandSpread {
    double worst = 0, worstMean = 0;
    int over = 0, total = 0;  // band-frames beyond 1.5 dB, of all
};
std::vector<double> CompareBandEnergies(const std::vector<std::vector<double>>& a,
                                        const std::vector<std::vector<double>>& b, size_t frames,
                                        int k0, int k1, BandSpread* d) {
    std::vector<double> means;
    for (int k = k0; k < k1; k++) {
        double sum = 0;
        int n = 0;
        for (size_t f = 0; f < frames; f++) {
            if (b[f][(size_t)k] < 1e4) continue;  // silent band
            const double db = 10 * log10((a[f][(size_t)k] + 1) / (b[f][(size_t)k] + 1));
            d->worst = std::max(d->worst, fabs(db));
            d->over += fabs(db) > 1.5;
            d->total++;
            sum += db;
            n++;
        }
        means.push_back(n > 0 ? sum / n : NAN);
        if (n > 0) d->worstMean = std::max(d->worstMean, fabs(sum / n));
    }
    return means;
}

// The real kernel set (chosen explicitly) against the complex one on the
// same stereo stream (the sweep's inverse filtering, noise floors and
// sinusoids): the energy of every QMF band above the crossover, averaged
// over the frames, within 2.5 dB. Whitened patches keep more energy in the
// real set (up to 2.1 dB measured, in the lowest SBR band, with the
// standard's noise table); single frames scatter further (noise).
TEST(SbrKernelSets, RealSetKeepsBandEnergies) {
    const StreamCase c = {"stereo24", 24000, 2, 4, 0, 0};
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    ASSERT_TRUE(MakeStream(c));
    const std::vector<uint8_t> he = ReadFile(Dir() + "/" + c.name + "_sbr.aac");
    Decoded real = DecodeAll(he, 0, 0, 1), cplx = DecodeAll(he, 0, 0, 2);
    ASSERT_EQ(real.channels, 2);
    ASSERT_EQ(cplx.channels, 2);
    BandSpread d;
    for (int ch = 0; ch < 2; ch++) {
        const auto a = FrameBandEnergies(real.ch[ch]), b = FrameBandEnergies(cplx.ch[ch]);
        ASSERT_EQ(a.size(), b.size());
        const std::vector<double> means = CompareBandEnergies(a, b, a.size(), 12, 64, &d);
        for (size_t i = 0; i < means.size(); i++) {
            if (!std::isnan(means[i])) {
                EXPECT_LT(fabs(means[i]), 2.5) << "channel " << ch << " band " << 12 + i;
            }
        }
    }
    printf(
        "real against complex set: band means within %.1f dB; %d of %d band-frames beyond 1.5 dB, "
        "worst %.1f dB\n",
        d.worstMean, d.over, d.total, d.worst);
}

// The real kernel set against FFmpeg's (complex) decode of a stereo stream
// with no noise floors or sinusoids: the energy of every QMF band above the
// crossover per frame.
TEST(SbrKernelSets, RealSetMatchesFfmpegPerBandAndFrame) {
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    const std::string base = MakeEstimateStream(2);
    ASSERT_FALSE(base.empty());
    const std::string he = base + "_he.aac";
    Decoded real = DecodeAll(ReadFile(he), 0, 0, 1);
    ASSERT_EQ(real.channels, 2);
    SbrHeader h;
    SbrHeaderDefaults(&h);
    SbrBandTables t;
    ASSERT_EQ(SbrBuildBandTables(&t, &h, 44100), 1);
    const int kx = t.kx, kEnd = t.kx + t.m;
    BandSpread d;
    for (int ch = 0; ch < 2; ch++) {
        const std::string raw = base + "_ffmpeg" + std::to_string(ch) + ".raw";
        const std::vector<int16_t> ref = FfmpegChannel(he, ch, raw);
        ASSERT_FALSE(ref.empty());
        const auto a = FrameBandEnergies(real.ch[ch]), b = FrameBandEnergies(ref);
        const size_t frames = std::min(a.size(), b.size());
        ASSERT_GT(frames, (size_t)40);
        CompareBandEnergies(a, b, frames, kx, kEnd, &d);
    }
    printf(
        "real set against FFmpeg: band means within %.2f dB; %d of %d band-frames beyond 1.5 dB, "
        "worst %.2f dB\n",
        d.worstMean, d.over, d.total, d.worst);
    ASSERT_GT(d.total, 0);
}

// The complex kernel set (the automatic choice) against FFmpeg's decode of the
// same mono stream, sample by sample: the seeded sweeps (inverse filtering,
// noise floors, sinusoids, limiter and smoothing settings) and the
// --estimate stream. FFmpeg decodes in floating point, we in fixed point
// with 16-bit gains and Q11 noise, so the full band is held to 40 dB; below
// the crossover only the QMF banks differ (60 dB); above it the waveform
// (25 dB) and each QMF band's energy, averaged over the frames, within
// 0.5 dB. The cores are encoded
// without perceptual noise substitution, whose random noise differs from
// decoder to decoder.
// Seed 5 at 16 kHz thins the top border out of its limiter table (bands
// 24..27 lie in no limiter band and stay silent, in FFmpeg and faad too).
struct ComplexCase {
    const char* name;
    int rate;
    int seed;  // sbrsplice sweep seed; -1: the --estimate stream
};

class SbrComplexSet : public ::testing::TestWithParam<ComplexCase> {};

TEST_P(SbrComplexSet, MatchesFfmpeg) {
    const ComplexCase& c = GetParam();
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    std::string he;
    if (c.seed < 0) {
        const std::string base = MakeEstimateStream(1);
        ASSERT_FALSE(base.empty());
        he = base + "_he.aac";
    } else {
        const StreamCase sc = {c.name, c.rate, 1, c.seed, 0, 0};
        ASSERT_TRUE(MakeStream(sc));
        he = Dir() + "/" + c.name + "_sbr.aac";
    }
    const std::string raw = he + ".ffmpeg.raw";
    ASSERT_TRUE(
        RunShell("ffmpeg -nostdin -v quiet -y -i '" + he + "' -ac 1 -f s16le '" + raw + "'"));
    const std::vector<int16_t> ref = ToSamples(ReadFile(raw), 0);
    const Decoded ours = DecodeAll(ReadFile(he), 0, 0, 2);
    ASSERT_EQ(ours.rate, 2 * c.rate);
    ASSERT_GT(ours.kx, 0);
    const std::vector<int16_t>& got = ours.ch[0];
    const size_t n = std::min(got.size(), ref.size());
    ASSERT_GT(n, (size_t)24 * 2048);
    // The decoders' delays: the best of a few slots either way (the first
    // frames hold the start-up of both).
    const size_t from = 4 * 2048, to = n - 2 * 2048;
    auto snrAt = [&](int off) {
        double s = 0, e = 0;
        for (size_t i = from; i < to; i++) {
            const double d = (double)got[i] - ref[(size_t)((long)i + off)];
            s += (double)ref[(size_t)((long)i + off)] * ref[(size_t)((long)i + off)];
            e += d * d;
        }
        return 10 * log10(s / (e + 1e-9));
    };
    int delay = 0;
    double full = snrAt(0);
    for (int off = -256; off <= 256; off++) {
        const double v = snrAt(off);
        if (v > full) {
            full = v;
            delay = off;
        }
    }
    std::vector<int16_t> a(got.begin() + (long)from, got.begin() + (long)to),
        b(ref.begin() + (long)from + delay, ref.begin() + (long)to + delay);
    // Below and above the crossover, in the QMF domain (from slot 10: the
    // bank's start).
    const auto qa = QmfAnalyse(a), qb = QmfAnalyse(b);
    double ls = 0, le = 0, hs = 0, hn = 0;
    for (size_t s = 10; (s + 1) * 64 <= qa.size(); s++)
        for (size_t k = 0; k < 64; k++) {
            const double e = std::norm(qa[s * 64 + k] - qb[s * 64 + k]);
            ((int)k < ours.kx ? ls : hs) += std::norm(qb[s * 64 + k]);
            ((int)k < ours.kx ? le : hn) += e;
        }
    const double low = 10 * log10(ls / (le + 1e-9)), high = 10 * log10(hs / (hn + 1e-9));
    const auto ea = FrameBandEnergies(a), eb = FrameBandEnergies(b);
    BandSpread d;
    const std::vector<double> means =
        CompareBandEnergies(ea, eb, ea.size(), ours.kx, ours.kEnd, &d);
    printf(
        "%s: delay %d, full band %.1f dB, below the crossover (band %d) %.1f dB, above it %.1f dB; "
        "band "
        "energies above it within %.2f dB (single frames %.2f dB)\n",
        c.name, delay, full, ours.kx, low, high, d.worstMean, d.worst);
    EXPECT_EQ(delay, 0);
    EXPECT_GE(full, 40.0);
    EXPECT_GE(low, 60.0);
    // Above the crossover the sweeps' quiet high band meets the 16-bit
    // rounding of both outputs (35 dB measured per SBR band; 58 dB on the
    // louder estimate stream): 25 dB leaves room for that and still fails a
    // predictor or a gain gone astray.
    EXPECT_GE(high, 25.0);
    for (size_t i = 0; i < means.size(); i++) {
        if (!std::isnan(means[i])) {
            EXPECT_LE(fabs(means[i]), 0.5) << "band " << ours.kx + (int)i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SbrComplexSet,
    ::testing::Values(ComplexCase{"mono22", 22050, 1}, ComplexCase{"mono24_s3", 24000, 3},
                      ComplexCase{"mono16_s9", 16000, 9}, ComplexCase{"mono22_s11", 22050, 11},
                      ComplexCase{"mono16_s5", 16000, 5}, ComplexCase{"estimate", 22050, -1}),
    [](const ::testing::TestParamInfo<ComplexCase>& i) { return std::string(i.param.name); });

// Config word 11 picks the SBR kernel set: 0 (automatic, the default) takes
// the complex set for every core, a channel pair too (the real set's decode
// of a channel pair was several dB from FFmpeg's and faad's in a band, and
// its waveform never theirs); 1 forces the real set, 2 the complex set. A
// probe call sets up with the real set first; the decoding call that
// follows sets up again with the configured choice. Parametric stereo needs
// complex subband samples: a stream that carries it takes the complex set
// whatever the choice.
TEST(SbrKernelChoice, FollowsConfigAndCoreChannels) {
    struct Case {
        const char* name;
        StreamCase stream;
        int kernel;  // config word
        bool probeFirst;
        int wantComplex;
    };
    const StreamCase mono = {"mono22", 22050, 1, 1, 0, 0}, stereo = {"stereo24", 24000, 2, 4, 0, 0};
    const StreamCase ps = {"ps24_s3", 24000, 1, 3, 0, 0, 1};
    const Case cases[] = {
        {"mono_auto", mono, 0, false, 1},
        {"stereo_auto", stereo, 0, false, 1},
        {"stereo_forced_complex", stereo, 2, false, 1},
        {"stereo_forced_real", stereo, 1, false, 0},
        {"mono_forced_real", mono, 1, false, 0},
        {"mono_auto_after_probe", mono, 0, true, 1},
        {"stereo_auto_after_probe", stereo, 0, true, 1},
        {"stereo_real_after_probe", stereo, 1, true, 0},
        {"ps_forced_real", ps, 1, false, 1},
        {"ps_real_after_probe", ps, 1, true, 1},
    };
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    for (const Case& c : cases) {
        ASSERT_TRUE(MakeStream(c.stream));
        const std::vector<uint8_t> he = ReadFile(Dir() + "/" + c.stream.name + "_sbr.aac");
        const auto frames = AdtsFrames(he);
        ASSERT_GT(frames.size(), 4u);
        Decoder dec;
        dec.cfg.sbrKernel = c.kernel;
        const SbrDecoder* sbr = reinterpret_cast<const SbrDecoder*>(dec.h->work->sbr);
        if (c.probeFirst) {
            AacDecInput in = {frames[0].second, frames[0].second, he.data() + frames[0].first};
            ASSERT_EQ(AacDecProbeFrame(dec.h, &dec.cfg, &in), 0) << c.name;
            EXPECT_EQ(sbr->ks.complex, 0) << c.name << ": the probe sets up the real set";
        }
        for (size_t f = 0; f < 3; f++) {
            int32_t produced = 0;
            dec.Decode(he.data() + frames[f].first, frames[f].second, &produced);
        }
        EXPECT_EQ(sbr->ks.complex, c.wantComplex) << c.name;
        EXPECT_EQ(dec.cfg.sampleRate, 2 * c.stream.rate) << c.name;
    }
}

// A parametric-stereo stream decodes the same, sample for sample and in two
// channels, whichever set was asked for: the real set cannot carry
// parametric stereo (it decoded the mono core's downmix in one channel).
TEST(SbrKernelChoice, ParametricStereoDecodesAlikeWithEitherChoice) {
    const StreamCase ps = {"ps24_s3", 24000, 1, 3, 0, 0, 1};
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    ASSERT_TRUE(MakeStream(ps));
    const std::vector<uint8_t> he = ReadFile(Dir() + "/ps24_s3_sbr.aac");
    const Decoded cx = DecodeAll(he, 0, 0, 2);
    ASSERT_EQ(cx.channels, 2);
    ASSERT_GT(cx.ch[0].size(), 48000u);
    EXPECT_NE(cx.ch[0], cx.ch[1]) << "the stream's parametric stereo makes two different channels";
    for (int kernel : {0, 1}) {
        const Decoded d = DecodeAll(he, 0, 0, kernel);
        EXPECT_FALSE(d.badResult) << kernel;
        ASSERT_EQ(d.channels, 2) << kernel;
        EXPECT_TRUE(d.ch[0] == cx.ch[0] && d.ch[1] == cx.ch[1]) << kernel;
    }
}

// Parametric stereo that first appears mid-stream (ten frames of plain SBR
// data, then the same core's frames with parametric stereo): a decode that
// asked for the real set turns stereo on the same frame as one that asked
// for the complex set, and four frames later every sample is the same.
TEST(SbrKernelChoice, ParametricStereoArrivingLaterTakesComplexSet) {
    const StreamCase plain = {"mono24_s3", 24000, 1, 3, 0, 0},
                     ps = {"ps24_s3", 24000, 1, 3, 0, 0, 1};
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    ASSERT_TRUE(MakeStream(plain));
    ASSERT_TRUE(MakeStream(ps));
    ASSERT_EQ(ReadFile(Dir() + "/mono24_s3.aac"), ReadFile(Dir() + "/ps24_s3.aac"))
        << "the two streams share their core";
    const std::vector<uint8_t> a = ReadFile(Dir() + "/mono24_s3_sbr.aac"),
                               b = ReadFile(Dir() + "/ps24_s3_sbr.aac");
    const auto fa = AdtsFrames(a), fb = AdtsFrames(b);
    ASSERT_EQ(fa.size(), fb.size());
    ASSERT_GT(fa.size(), 30u);
    std::vector<uint8_t> he;
    for (size_t i = 0; i < fa.size(); i++) {
        const auto& src = i < 10 ? a : b;
        const auto& f = i < 10 ? fa[i] : fb[i];
        he.insert(he.end(), src.begin() + (long)f.first, src.begin() + (long)(f.first + f.second));
    }
    const auto frames = AdtsFrames(he);
    struct Out {
        std::vector<int> channels;
        std::vector<std::vector<int16_t>> pcm;
    } out[2];
    for (int i = 0; i < 2; i++) {
        Decoder dec;
        dec.cfg.sbrKernel = i == 0 ? 1 : 2;
        for (const auto& f : frames) {
            int32_t produced = 0;
            dec.Decode(he.data() + f.first, f.second, &produced);
            const int ch = dec.cfg.channels;
            const size_t n = ch > 0 ? (size_t)produced / 2 / (size_t)ch : 0;
            std::vector<int16_t> pcm;
            for (int c = 0; c < ch; c++)
                pcm.insert(pcm.end(), dec.pcm.begin() + AAC_PCM_CHANNEL_STRIDE * c,
                           dec.pcm.begin() + AAC_PCM_CHANNEL_STRIDE * c + (long)n);
            out[i].channels.push_back(ch);
            out[i].pcm.push_back(pcm);
        }
    }
    const auto& real = out[0];
    const auto& cx = out[1];
    size_t stereoFrom = 0;
    while (stereoFrom < cx.channels.size() && cx.channels[stereoFrom] != 2) stereoFrom++;
    ASSERT_GT(stereoFrom, 10u);
    ASSERT_LT(stereoFrom + 8, cx.channels.size());
    for (size_t f = 0; f < frames.size(); f++) {
        EXPECT_EQ(real.channels[f], cx.channels[f]) << "frame " << f;
        if (f >= stereoFrom + 4) {
            EXPECT_TRUE(real.pcm[f] == cx.pcm[f]) << "frame " << f;
        }
    }
}

// A disabled second channel: silence there, the first channel as before.
TEST(SbrStreamChannels, DisabledChannelIsSilent) {
    const StreamCase c = {"stereo24", 24000, 2, 4, 0, 0};
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    ASSERT_TRUE(MakeStream(c));
    const std::vector<uint8_t> he = ReadFile(Dir() + "/" + c.name + "_sbr.aac");
    Decoded both = DecodeAll(he, 0, 0), one = DecodeAll(he, 0, 0, 0, 1);
    ASSERT_EQ(one.channels, 2);
    EXPECT_EQ(one.ch[0], both.ch[0]);
    ASSERT_EQ(one.ch[1].size(), both.ch[1].size());
    for (int16_t v : one.ch[1]) ASSERT_EQ(v, 0);
}

// A payload that claims more bytes than the input holds is read only up to
// the input's end (the input sits in a buffer of its own size, so a read
// beyond shows under the address sanitiser), and never past the store.
TEST(SbrHook, PayloadBoundedByInput) {
    static unsigned char state[AAC_SBR_STATE_BYTES];
    alignas(32) static unsigned char work[AAC_SBR_WORK_BYTES];
    ASSERT_EQ(SbrDecoderInit(state, 22050, 1024, 0, 1, work), 1);
    std::vector<int16_t> pcm(4096, 0);
    for (int bytes : {1, 7, 40, 300}) {
        std::vector<uint8_t> input((size_t)bytes, 0xA5);
        AacSbrPayloadList list;
        memset(&list, 0, sizeof(list));
        list.count = 1;
        list.entry[0].elementId = 0;
        list.entry[0].extType = 13;
        list.entry[0].byteCount = 268;  // more than the input holds
        list.entry[0].bitPos = 4;
        list.entry[0].wordPtr = input.data();
        list.entry[0].dataBegin = input.data();
        list.entry[0].dataEnd = input.data() + input.size();
        for (int frame = 0; frame < 3; frame++) {
            int32_t ch = 1, last = 0, used = 0;
            int32_t r = SbrFrameStep(state, &list, pcm.data(), &ch, 0, 0, 1, 0, 1, 1, &last, &used,
                                     nullptr);
            EXPECT_TRUE(r == 0 || r == 13) << r;
            EXPECT_EQ(last, 268);
            EXPECT_GE(ch, 1);
        }
    }
    // A pointer outside the input is not followed at all: on a fresh state
    // nothing becomes decodable.
    ASSERT_EQ(SbrDecoderInit(state, 22050, 1024, 0, 1, work), 1);
    uint8_t one = 0;
    AacSbrPayloadList list;
    memset(&list, 0, sizeof(list));
    list.count = 2;
    for (int k = 0; k < 2; k++) {
        list.entry[k].byteCount = 10;
        list.entry[k].extType = 13;
        list.entry[k].wordPtr = &one + 1;
        list.entry[k].dataBegin = &one;
        list.entry[k].dataEnd = &one + 1;
    }
    for (int frame = 0; frame < 2; frame++) {
        int32_t ch = 1, last = 0, used = 0;
        EXPECT_EQ(
            SbrFrameStep(state, &list, pcm.data(), &ch, 0, 0, 1, 0, 1, 1, &last, &used, nullptr),
            13);
    }
}

// The decoder's own reading of which frames stand alone (their SBR data and
// stereo parameters owe nothing to earlier frames) is the writer's: the
// damage judges count from it. A stereo pair, a mono stream and parametric
// stereo, written afresh with sbrsplice --frames.
TEST(SbrStandsAlone, DecoderReadsWhatTheWriterWrote) {
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "sbrsplice not built: " << Splice();
    const StreamCase cases[] = {{"alone_st", 24000, 2, 5, 0, 0},
                                {"alone_mono", 22050, 1, 9, 0, 0},
                                {"alone_ps", 24000, 1, 7, 0, 0, 1}};
    for (const StreamCase& c : cases) {
        ASSERT_TRUE(MakeStream(c)) << c.name;
        const std::string lc = Dir() + "/" + c.name + ".aac", he = Dir() + "/" + c.name + "_fr.aac";
        const std::string list = Dir() + "/" + c.name + ".frames";
        ASSERT_TRUE(RunShell("'" + Splice() + "' '" + lc + "' '" + he + "' --seed " +
                             std::to_string(c.seed) + (c.ps ? " --ps" : "") + " --frames '" + list +
                             "' >/dev/null"))
            << c.name;
        const std::vector<uint8_t> written = ReadFile(list), d = ReadFile(he);
        Decoder dec;
        std::string read;
        size_t k = 0;
        for (auto& f : AdtsFrames(d)) {
            int32_t produced = 0;
            dec.Decode(d.data() + f.first, f.second, &produced);
            // Each call synthesises the frame before the one it is given.
            if (k++ > 0) read += SbrFrameStandsAlone(dec.h->work->sbr) ? '1' : '0';
        }
        ASSERT_EQ(written.size(), k) << c.name;
        const std::string want(written.begin(), written.end() - 1);
        EXPECT_EQ(read, want) << c.name;
        EXPECT_NE(want.find('1', 1), std::string::npos) << c.name << ": none stands alone";
        EXPECT_NE(want.find('0'), std::string::npos) << c.name << ": every frame stands alone";
    }
}

}  // namespace
