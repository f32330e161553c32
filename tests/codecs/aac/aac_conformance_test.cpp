// Streams from FFmpeg's aac encoder decoded by aacdec (through the AAC
// adapter) against FFmpeg's own decode.
#include <gtest/gtest.h>

#include <complex>

#include "tests/codecs/aac/aac_test_util.h"

using namespace aactest;

namespace {

struct Case {
    const char* name;
    const char* ext;
    int channels;
    int rate;
};

// PNS off. The listed tools are checked to occur in each stream below.
const Case kCases[] = {
    {"mono48", "aac", 1, 48000},      {"stereo44", "aac", 2, 44100},
    {"stereo32", "aac", 2, 32000},    {"mono24", "aac", 1, 24000},
    {"stereo22", "aac", 2, 22050},    {"mono16", "aac", 1, 16000},
    {"stereo12", "aac", 2, 12000},    {"mono11", "aac", 1, 11025},
    {"mono8", "aac", 1, 8000},        {"stereo8", "aac", 2, 8000},
    {"ms48", "aac", 2, 48000},        {"is48", "aac", 2, 48000},
    {"tns44", "aac", 2, 44100},       {"short48", "aac", 1, 48000},
    {"mp4mono48", "m4a", 1, 48000},   {"mp4stereo44", "m4a", 2, 44100},
    {"mp4stereo16", "m4a", 2, 16000},
};

// Decodes with the aacdec tool; returns the samples and the printed line.
std::vector<int16_t> RunAacdec(const std::string& input, std::string* line) {
    std::string wav = std::string(DC_BINARY_DIR) + "/aac_conf_" + std::to_string(rand()) + ".wav";
    std::string cmd =
        std::string(DC_BINARY_DIR) + "/tools/aacdec/aacdec '" + input + "' '" + wav + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[256] = {0};
    if (fgets(buf, sizeof(buf), p)) *line = buf;
    pclose(p);
    std::vector<int16_t> s = ToSamples(ReadFile(wav), 44);
    remove(wav.c_str());
    return s;
}

class AacConformance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureStreams())
            << "tests/codecs/aac/make_streams.sh could not make the streams with ffmpeg";
    }
};

TEST_F(AacConformance, PcmMatchesFfmpeg) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string line;
        std::vector<int16_t> ours = RunAacdec(StreamDir() + "/" + c.name + "." + c.ext, &line);
        std::vector<int16_t> ref = ToSamples(ReadFile(StreamDir() + "/" + c.name + ".s16"), 0);
        ASSERT_GT(ours.size(), 10000u);
        char expect[64];
        snprintf(expect, sizeof(expect), "rate=%d channels=%d ", c.rate, c.channels);
        EXPECT_EQ(line.find(expect), 0u) << line;
        int offset = 99;
        double psnr = BestPsnr(ours, ref, c.channels, &offset);
        // The 16-bit overlap buffer and the 16-bit output rounding leave about
        // one step of error (measured 94 dB on every stream); 85 dB keeps a
        // margin above the 80 dB goal and catches any wrong table entry.
        EXPECT_GE(psnr, 85.0);
        // Our output starts with the stream's first frame, as FFmpeg's does.
        EXPECT_EQ(offset, 0);
        printf("%-12s PSNR %.2f dB\n", c.name, psnr);
    }
}

// The streams exercise the tools they are named for.
TEST_F(AacConformance, StreamsUseTheirTools) {
    struct Need {
        const char* name;
        bool shortWin, ms, is, tns, pns;
    };
    const Need needs[] = {
        {"ms48", false, true, false, false, false},  {"is48", false, false, true, false, false},
        {"tns44", true, false, false, true, false},  {"short48", true, false, false, false, false},
        {"pns48", false, false, false, false, true}, {"pns22", false, false, false, false, true},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(n.name);
        std::vector<uint8_t> d = ReadFile(StreamDir() + "/" + n.name + ".aac");
        Decoder dec;
        int32_t produced;
        for (auto& f : AdtsFrames(d))
            EXPECT_EQ(dec.Decode(d.data() + f.first, f.second, &produced), 0);
        const AacStats& st = dec.Stats();
        EXPECT_GT(st.frames, 50u);
        if (n.shortWin) {
            EXPECT_GT(st.shortWindows, 0u);
        }
        if (n.ms) {
            EXPECT_GT(st.msBands, 0u);
        }
        if (n.is) {
            EXPECT_GT(st.intensityBands, 0u);
        }
        if (n.tns) {
            EXPECT_GT(st.tnsFilters, 0u);
        }
        if (n.pns) {
            EXPECT_GT(st.noiseBands, 0u);
        }
    }
}

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * M_PI / (double)len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn = 1;
            for (size_t k = 0; k < len / 2; k++, wn *= w) {
                auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Noise substitution draws different noise in every decoder, so the bands
// are compared by energy: per 2048-sample frame and band of 1 kHz or more,
// the level against FFmpeg's decode. Each decoder scales its noise to the
// transmitted band energy exactly, but a Hann frame spans parts of three
// codec frames of unrelated noise, so single bands scatter by about 0.4 dB
// (measured: 87 % and 94 % of bands within 0.5 dB); the mean must sit within
// 0.2 dB and four in five bands within
// 0.5 dB, which a wrong noise scale (1.5 dB per energy step) fails at once.
TEST_F(AacConformance, NoiseBandEnergiesMatchFfmpeg) {
    const Case pns[] = {{"pns48", "aac", 2, 48000}, {"pns22", "aac", 1, 22050}};
    for (const Case& c : pns) {
        SCOPED_TRACE(c.name);
        std::string line;
        std::vector<int16_t> ours = RunAacdec(StreamDir() + "/" + c.name + ".aac", &line);
        std::vector<int16_t> ref = ToSamples(ReadFile(StreamDir() + "/" + c.name + ".s16"), 0);
        const int n = 2048;
        const double edges[] = {1000, 2000,  3000,  4000,  5500, 7000,
                                9000, 11000, 14000, 17000, 20000};
        std::vector<double> diffs;
        for (int ch = 0; ch < c.channels; ch++) {
            for (size_t fr = 2; (fr + 2) * n * c.channels <= std::min(ours.size(), ref.size());
                 fr++) {
                std::vector<std::complex<double>> a(n), b(n);
                for (int i = 0; i < n; i++) {
                    double w = 0.5 - 0.5 * cos(2 * M_PI * (i + 0.5) / n);
                    a[i] = w * ours[(fr * n + i) * c.channels + ch];
                    b[i] = w * ref[(fr * n + i) * c.channels + ch];
                }
                Fft(a);
                Fft(b);
                for (size_t e = 0; e + 1 < sizeof(edges) / sizeof(edges[0]); e++) {
                    if (edges[e + 1] >= c.rate / 2.0) break;
                    int lo = (int)(edges[e] * n / c.rate), hi = (int)(edges[e + 1] * n / c.rate);
                    double ea = 0, eb = 0;
                    for (int k = lo; k < hi; k++) {
                        ea += std::norm(a[k]);
                        eb += std::norm(b[k]);
                    }
                    if (eb < (hi - lo) * (double)n * n * 1e-2) continue;  // silent band
                    diffs.push_back(10 * log10((ea + 1e-9) / (eb + 1e-9)));
                }
            }
        }
        ASSERT_GT(diffs.size(), 100u);
        double mean = 0;
        size_t within = 0;
        for (double d : diffs) {
            mean += d;
            within += fabs(d) <= 0.5;
        }
        mean /= (double)diffs.size();
        EXPECT_LT(fabs(mean), 0.2);
        EXPECT_GE((double)within / (double)diffs.size(), 0.8);
        printf("%-8s noise bands: mean %.3f dB, %.1f%% within 0.5 dB\n", c.name, mean,
               100.0 * (double)within / (double)diffs.size());
    }
}

}  // namespace
