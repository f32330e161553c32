// The SBR Huffman tables: each is a complete prefix code of 2 LAV + 1
// symbols; FFmpeg reads every code of the balance tables and of the 3.0 dB
// frequency table, one by one, as the value it stands for; and FFmpeg reads
// the envelopes and noise floors sbrsplice codes with them as the decoder
// does: the high-band energy of the QMF band groups frame by frame agrees
// with FFmpeg's decode of the same stream.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "prefix_code_check.h"
#include "aac_test_util.h"
#include "codecs/aac/aac_sbr_hook.h"
#include "codecs/aac/sbr_tables.h"

using namespace aactest;

namespace {

TEST(SbrHuffTables, CompletePrefixCodes) {
    static const int kLav[10] = {60, 60, 24, 24, 31, 31, 12, 12, 31, 12};
    for (int t = 0; t < 10; t++) {
        const SbrHuffTable& h = kSbrHuff[t];
        SCOPED_TRACE("table " + std::to_string(t));
        ASSERT_EQ(h.lav, kLav[t]);
        ASSERT_EQ(h.count, 2 * h.lav + 1);
        ExpectCompletePrefixCode(h.code, h.len, h.count);
    }
}

std::string Dir() { return std::string(DC_TESTDATA) + "/sbr_huff"; }
std::string Splice() { return std::string(DC_BINARY_DIR) + "/tools/sbrsplice/sbrsplice"; }
bool RunShell(const std::string& cmd) { return system(cmd.c_str()) == 0; }

// tools/aac/sbr_probe.py codes each symbol of these tables on its own in a
// probe frame of a channel pair over a silent core (the high band is then
// the noise floor, so the channels' energy ratio in the envelope reads the
// value FFmpeg decoded), followed by a fixed-length value whose reading
// shows that FFmpeg took the code's length as written. A wrong codeword
// reads as another value or shifts that marker.
TEST(SbrHuffTables, FfmpegReadsEveryCode) {
    ASSERT_TRUE(RunShell("command -v python3 >/dev/null && command -v ffmpeg >/dev/null"))
        << "no python3 or no ffmpeg (scripts/install-deps.sh installs them)";
    RunShell("mkdir -p '" + Dir() + "'");
    const std::string out = Dir() + "/probe_verify.txt";
    const bool ok =
        RunShell("TMPDIR='" + Dir() +
                 "' python3 '" DC_SOURCE_DIR "/tools/aac/sbr_probe.py' verify >'" + out + "' 2>&1");
    std::string text;
    for (uint8_t b : ReadFile(out)) text += (char)b;
    EXPECT_TRUE(ok) << text;
    // One line per table: bal_t15 bal_f15 bal_t30 bal_f30 noise_bal_t30 env_f30.
    for (const char* t : {"BalT15: 49 of 49", "BalF15: 49 of 49", "BalT30: 25 of 25",
                          "BalF30: 25 of 25", "NoiseBalT30: 25 of 25", "EnvF30: 63 of 63"})
        EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
}

struct Decoded {
    std::vector<int16_t> ch[2];
    int rate = 0;
    int channels = 0;
};

Decoded DecodeAll(const std::vector<uint8_t>& d) {
    Decoded out;
    Decoder dec;
    // The complex kernel set, as FFmpeg's decoder has; a channel pair
    // would get the real (low-power) one by default.
    dec.cfg.sbrKernel = 2;
    for (auto& f : AdtsFrames(d)) {
        int32_t produced = 0;
        dec.Decode(d.data() + f.first, f.second, &produced);
        const int ch = dec.cfg.channels;
        if (produced <= 0 || ch < 1) continue;
        const int n = produced / 2 / ch;
        for (int c = 0; c < ch; c++)
            out.ch[c].insert(out.ch[c].end(), dec.pcm.begin() + AAC_PCM_CHANNEL_STRIDE * c,
                             dec.pcm.begin() + AAC_PCM_CHANNEL_STRIDE * c + n);
        out.rate = dec.cfg.sampleRate;
        out.channels = ch;
    }
    return out;
}

// Energy of the standard's 64-band complex QMF analysis per 2048-sample
// frame and group of four bands: [frame][group].
std::vector<std::vector<double>> FrameGroupEnergies(const std::vector<int16_t>& pcm) {
    static double cosT[64][128], sinT[64][128];
    static bool init = false;
    if (!init) {
        for (int k = 0; k < 64; k++)
            for (int i = 0; i < 128; i++) {
                const double a = M_PI * (k + 0.5) * (2 * i - 0.5) / 128;
                cosT[k][i] = cos(a);
                sinT[k][i] = sin(a);
            }
        init = true;
    }
    double c[640];
    for (int i = 0; i < 640; i++) c[i] = kSbrQmfWindow[i] / 32768.0;
    std::vector<double> x(640, 0.0);
    std::vector<std::vector<double>> out;
    for (size_t s = 0; (s + 1) * 64 <= pcm.size(); s++) {
        for (int i = 639; i >= 64; i--) x[(size_t)i] = x[(size_t)i - 64];
        for (int i = 0; i < 64; i++) x[(size_t)i] = pcm[s * 64 + 63 - (size_t)i];
        if (s % 32 == 0) out.push_back(std::vector<double>(16, 0.0));
        double u[128];
        for (int i = 0; i < 128; i++) {
            u[i] = 0;
            for (int j = 0; j < 5; j++) u[i] += x[(size_t)(i + 128 * j)] * c[i + 128 * j];
        }
        for (int k = 0; k < 64; k++) {
            double re = 0, im = 0;
            for (int i = 0; i < 128; i++) {
                re += u[i] * cosT[k][i];
                im += u[i] * sinT[k][i];
            }
            out.back()[(size_t)k / 4] += re * re + im * im;
        }
    }
    return out;
}

// Whether 2048-sample frame f (or the analysis window reaching into it)
// holds a sample at full scale.
bool Clipped(const std::vector<int16_t>& pcm, size_t f) {
    const size_t from = f * 2048 >= 640 ? f * 2048 - 640 : 0,
                 to = std::min(pcm.size(), (f + 1) * 2048);
    for (size_t i = from; i < to; i++)
        if (pcm[i] >= 32700 || pcm[i] <= -32700) return true;
    return false;
}

struct HuffCase {
    const char* name;
    int rate;
    int channels;
    int seed;
    const char* args;   // sbrsplice's sweep options
    uint32_t complete;  // tables (bit per table) whose every symbol is coded
};

class SbrHuffAgainstFfmpeg : public ::testing::TestWithParam<HuffCase> {};

constexpr uint32_t kStereo30 = 1u << kSbrHuffEnvT30 | 1u << kSbrHuffEnvF30 | 1u << kSbrHuffBalT30 |
                               1u << kSbrHuffBalF30 | 1u << kSbrHuffNoiseBalT30;
constexpr uint32_t kStereo15 = 1u << kSbrHuffEnvT15 | 1u << kSbrHuffEnvF15 | 1u << kSbrHuffBalT15 |
                               1u << kSbrHuffBalF15 | 1u << kSbrHuffBalF30 |
                               1u << kSbrHuffNoiseBalT30;

// sbrsplice's sweeps code envelopes and noise floors (delta coding in time
// and frequency, 1.5 and 3.0 dB steps, coupled pairs with their balance
// tables; --wide runs through every symbol of the tables named in
// `complete`): FFmpeg decodes them without complaint, and its high band
// (QMF bands 16..63, groups of four, unclipped frames) follows ours frame
// by frame.
TEST_P(SbrHuffAgainstFfmpeg, HighBandEnergiesAgree) {
    const HuffCase& c = GetParam();
    ASSERT_FALSE(ReadFile(Splice()).empty()) << "no sbrsplice at " << Splice();
    RunShell("mkdir -p '" + Dir() + "'");
    const std::string base = Dir() + "/" + c.name, lc = base + ".aac", he = base + "_sbr.aac";
    const std::string raw = base + "_ffmpeg.raw", log = base + "_ffmpeg.log";
    const std::string src = "-f lavfi -i 'anoisesrc=color=pink:amplitude=0.3:seed=11:sample_rate=" +
                            std::to_string(c.rate) + "'";
    ASSERT_TRUE(RunShell("ffmpeg -nostdin -v error -y " + src + " -t 10 -ac " +
                         std::to_string(c.channels) +
                         " -c:a aac -b:a 48k -threads 1 -flags +bitexact -f adts '" + lc + "'"));
    const std::string used = base + "_used.txt";
    ASSERT_TRUE(RunShell("'" + Splice() + "' '" + lc + "' '" + he + "' --seed " +
                         std::to_string(c.seed) + " " + c.args + " >'" + used + "'"));
    // "huffman T: N of M" per table: every symbol of the tables named.
    std::string usedText;
    for (uint8_t b : ReadFile(used)) usedText += (char)b;
    for (int t = 0; t < 10; t++) {
        if (!(c.complete >> t & 1)) continue;
        const std::string want = "huffman " + std::to_string(t) + ": " +
                                 std::to_string(kSbrHuff[t].count) + " of " +
                                 std::to_string(kSbrHuff[t].count);
        EXPECT_NE(usedText.find(want), std::string::npos) << "table " << t << " not swept fully:\n"
                                                          << usedText;
    }
    // FFmpeg gives implicitly signalled mono two channels (for a possible
    // parametric stereo); the first is the decode.
    const std::string pan = c.channels == 1 ? " -af 'pan=mono|c0=c0'" : "";
    ASSERT_TRUE(RunShell("ffmpeg -nostdin -v warning -y -i '" + he + "'" + pan + " -f s16le '" +
                         raw + "' 2>'" + log + "'"));
    // FFmpeg's complaints about the SBR data (bit counts, out-of-range
    // values) mean it read other codes than were written.
    std::string complaints;
    for (uint8_t b : ReadFile(log)) complaints += (char)b;
    int sbrLines = 0;
    for (size_t at = 0, end; at < complaints.size(); at = end + 1) {
        end = complaints.find('\n', at);
        if (end == std::string::npos) end = complaints.size();
        const std::string line = complaints.substr(at, end - at);
        sbrLines += line.find("[aac @") != std::string::npos &&
                    line.find("Estimating duration") == std::string::npos;
    }
    EXPECT_EQ(sbrLines, 0) << complaints.substr(0, 400);

    const Decoded ours = DecodeAll(ReadFile(he));
    ASSERT_EQ(ours.rate, 2 * c.rate);
    ASSERT_EQ(ours.channels, c.channels);
    const std::vector<int16_t> inter = ToSamples(ReadFile(raw), 0);
    std::vector<std::vector<double>> mine[2], theirs[2];
    for (int ch = 0; ch < c.channels; ch++) {
        std::vector<int16_t> ref;
        for (size_t i = (size_t)ch; i < inter.size(); i += (size_t)c.channels)
            ref.push_back(inter[i]);
        mine[ch] = FrameGroupEnergies(ours.ch[ch]);
        theirs[ch] = FrameGroupEnergies(ref);
        for (size_t f = 0; f < mine[ch].size() && f < theirs[ch].size(); f++)
            if (Clipped(ours.ch[ch], f) || Clipped(ref, f))
                mine[ch][f].clear();  // compares the decoders' saturation, not their reading
    }
    const size_t frames = std::min(mine[0].size(), theirs[0].size());
    ASSERT_GT(frames, 100u);
    // Each channel's group energies; in a pair also the left/right ratio
    // per group, which the balance values set in a coupled pair.
    std::vector<double> diffs, ratios;
    for (size_t f = 2; f < frames; f++) {
        for (size_t g = 4; g < 16; g++) {
            bool both = c.channels == 2;
            for (int ch = 0; ch < c.channels; ch++) {
                if (mine[ch][f].empty() || (mine[ch][f][g] < 1e4 && theirs[ch][f][g] < 1e4)) {
                    both = false;
                    continue;  // clipped, or both near silent
                }
                diffs.push_back(fabs(10 * log10((mine[ch][f][g] + 1) / (theirs[ch][f][g] + 1))));
            }
            if (both)
                ratios.push_back(fabs(10 * log10((mine[0][f][g] + 1) / (mine[1][f][g] + 1)) -
                                      10 * log10((theirs[0][f][g] + 1) / (theirs[1][f][g] + 1))));
        }
    }
    ASSERT_GT(diffs.size(), 150u);
    std::sort(diffs.begin(), diffs.end());
    const double median = diffs[diffs.size() / 2], p95 = diffs[diffs.size() * 95 / 100],
                 p99 = diffs[diffs.size() * 99 / 100], worst = diffs.back();
    size_t over3 = 0;
    for (double d : diffs) over3 += d > 3.0;
    printf(
        "%s: %zu frame/group energies, |ours - FFmpeg| median %.2f dB, 95%% %.2f dB, 99%% %.2f dB, "
        "worst %.2f dB, %zu over 3 dB\n",
        c.name, diffs.size(), median, p95, p99, worst, over3);
    // A misread code moves whole SBR bands by steps of 1.5 or 3 dB, and
    // the time deltas after it carry the error on (misreads measured here:
    // medians of 15 to 50 dB). The stray groups of the full-range sweeps
    // (up to 13 dB, single frames, mostly QMF bands 40..43 at extreme
    // envelope contrasts) follow no code.
    EXPECT_LT(median, 0.5);
    EXPECT_LT(p95, 3.0);
    if (c.channels == 2) {
        ASSERT_GT(ratios.size(), 100u);
        std::sort(ratios.begin(), ratios.end());
        const double rMedian = ratios[ratios.size() / 2], rP95 = ratios[ratios.size() * 95 / 100];
        printf("%s: %zu left/right ratios, |ours - FFmpeg| median %.2f dB, 95%% %.2f dB\n", c.name,
               ratios.size(), rMedian, rP95);
        // Both channels' errors add up in the ratio (measured: medians 0.3
        // to 0.6 dB, 95% up to 3.6 dB); a misread balance code moves it by
        // 3 or 6 dB steps, and on through the time deltas after it (with
        // wrong balance codes: medians 1.7 to 12 dB, 95% 18 to 42 dB).
        EXPECT_LT(rMedian, 1.0);
        EXPECT_LT(rP95, 5.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, SbrHuffAgainstFfmpeg,
    ::testing::Values(HuffCase{"mono22_s1", 22050, 1, 1, "", 0},
                      HuffCase{"mono24_s4", 24000, 1, 4, "", 0},
                      HuffCase{"mono22_wide30", 22050, 1, 2, "--wide",
                               1u << kSbrHuffEnvT30 | 1u << kSbrHuffEnvF30},
                      HuffCase{"mono22_wide15", 22050, 1, 6, "--wide",
                               1u << kSbrHuffEnvT15 | 1u << kSbrHuffEnvF15},
                      // Channel pairs, coupled in about half the frames:
                      // seed 2 codes 3.0 dB steps, seed 4 1.5 dB steps
                      // (with 3.0 dB noise balances).
                      HuffCase{"stereo22_s1", 22050, 2, 1, "", 0},
                      HuffCase{"stereo22_wide30", 22050, 2, 2, "--wide", kStereo30},
                      HuffCase{"stereo22_wide15", 22050, 2, 4, "--wide", kStereo15}),
    [](const ::testing::TestParamInfo<HuffCase>& i) { return std::string(i.param.name); });

}  // namespace
