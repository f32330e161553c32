// sbrsplice: spliced streams stay valid ADTS, every payload reads back as
// planned (the tool checks that itself and fails otherwise), the SBR element
// sits right after the channel element of each frame whatever fill the core
// encoder wrote, our decoder and FFmpeg both see it, and bad inputs get clear
// errors.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "codecs/aac/aac_dec.h"
#include "tests/support/aac_stream_decode.h"
#include "tool_helpers.h"

using namespace tooltest;

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/sbrsplice";
std::string Tool() { return std::string(DC_BINARY_DIR) + "/tools/sbrsplice/sbrsplice"; }

struct Input {
    const char* name;
    const char* lavfi;
    int channels;
};

const Input kInputs[] = {
    {"mono16.aac", "sine=frequency=440:sample_rate=16000", 1},
    {"mono22.aac", "sine=frequency=300:sample_rate=22050", 1},
    {"stereo24.aac", "sine=frequency=500:sample_rate=24000", 2},
    {"mono48.aac", "sine=frequency=500:sample_rate=48000", 1},
};

class SbrspliceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Shell("mkdir -p " + Quote(kDir));
        for (const Input& in : kInputs) {
            std::string path = kDir + "/" + in.name;
            if (Exists(path)) continue;
            Shell("ffmpeg -nostdin -v error -y -f lavfi -i " + std::string(in.lavfi) +
                  " -t 1 -ac " + std::to_string(in.channels) +
                  " -c:a aac -b:a 32k -threads 1 -flags +bitexact -fflags +bitexact -f adts " +
                  Quote(path + ".tmp") + " && mv " + Quote(path + ".tmp") + " " + Quote(path));
        }
    }
};

// Walks ADTS frames; returns the count, or -1 when a length is off.
int CountFrames(const std::vector<uint8_t>& v) {
    size_t pos = 0;
    int n = 0;
    while (pos + 7 <= v.size()) {
        if (v[pos] != 0xFF || (v[pos + 1] & 0xF0) != 0xF0) return -1;
        int len = ((v[pos + 3] & 3) << 11) | (v[pos + 4] << 3) | (v[pos + 5] >> 5);
        if (len < 7) return -1;
        pos += (size_t)len;
        n++;
    }
    return pos == v.size() ? n : -1;
}

TEST_F(SbrspliceTest, SweepsProduceValidHeAacStreams) {
    for (int i = 0; i < 3; i++) {
        const Input& in = kInputs[i];
        std::string src = kDir + "/" + in.name;
        ASSERT_TRUE(Exists(src)) << src;
        int frames = CountFrames(ReadBytes(src));
        ASSERT_GT(frames, 0);
        for (int seed = 0; seed < 6; seed++) {
            std::string dst = kDir + "/out_" + std::to_string(seed) + "_" + in.name;
            RunResult r = Shell(Quote(Tool()) + " " + Quote(src) + " " + Quote(dst) + " --seed " +
                                std::to_string(seed));
            ASSERT_EQ(r.code, 0) << in.name << " seed " << seed << ": " << r.out;
            std::vector<uint8_t> out = ReadBytes(dst);
            EXPECT_EQ(CountFrames(out), frames) << in.name << " seed " << seed;
            EXPECT_GT(out.size(), ReadBytes(src).size());
            if (seed == 0) {
                RunResult p = Shell("ffprobe -v error -show_entries stream=profile,sample_rate " +
                                    Quote(dst));
                EXPECT_NE(p.out.find("HE-AAC"), std::string::npos) << p.out;
            }
        }
    }
}

// MP4: the audio samples grow, the sample tables follow, the video track
// is untouched and the stream is signalled as HE-AAC at twice the rate.
TEST_F(SbrspliceTest, Mp4KeepsOtherTracksAndSignalsSbr) {
    std::string src = kDir + "/av22.mp4";
    if (!Exists(src))
        Shell(
            "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050 -f lavfi "
            "-i testsrc2=size=64x48:rate=10 -t 1 -c:a aac -b:a 32k -c:v mpeg4 -threads 1 -flags "
            "+bitexact -fflags +bitexact " +
            Quote(src + ".tmp.mp4") + " && mv " + Quote(src + ".tmp.mp4") + " " + Quote(src));
    ASSERT_TRUE(Exists(src));
    std::string dst = kDir + "/av22_out.mp4";
    RunResult r = Shell(Quote(Tool()) + " " + Quote(src) + " " + Quote(dst) + " --seed 4");
    ASSERT_EQ(r.code, 0) << r.out;
    RunResult p = Shell(
        "ffprobe -v error -select_streams a -show_entries stream=profile,sample_rate,nb_frames " +
        Quote(dst));
    EXPECT_NE(p.out.find("HE-AAC"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("sample_rate=44100"), std::string::npos) << p.out;
    auto VideoMd5 = [&](const std::string& f) {
        return Shell("ffmpeg -nostdin -v quiet -i " + Quote(f) + " -map 0:v -f framemd5 -").out;
    };
    EXPECT_EQ(VideoMd5(src), VideoMd5(dst));
}

// ---- where the SBR element goes, on cores of two encoders

// Raw data blocks of an ADTS stream (CRC-less, one block a frame).
std::vector<std::vector<uint8_t>> AdtsBlocks(const std::vector<uint8_t>& v) {
    std::vector<std::vector<uint8_t>> b;
    size_t pos = 0;
    while (pos + 7 <= v.size()) {
        const size_t len = ((v[pos + 3] & 3u) << 11) | (v[pos + 4] << 3u) | (v[pos + 5] >> 5u);
        if (len < 7 || pos + len > v.size()) return {};
        b.emplace_back(v.begin() + long(pos + 7), v.begin() + long(pos + len));
        pos += len;
    }
    return b;
}

struct Bits {
    const std::vector<uint8_t>& d;
    int At(size_t i) const { return i / 8 < d.size() ? (d[i / 8] >> (7 - i % 8)) & 1 : 0; }
    uint32_t Get(size_t from, int n) const {
        uint32_t v = 0;
        for (int k = 0; k < n; k++) v = v << 1 | uint32_t(At(from + size_t(k)));
        return v;
    }
    size_t Size() const { return d.size() * 8; }
    // One past the last set bit: the end of ID_END (111), byte padding after it.
    size_t End() const {
        size_t n = Size();
        while (n > 0 && !At(n - 1)) n--;
        return n;
    }
};

// A fill element at bit `at`: its length in bits and its first payload
// nibble (the extension type), or length 0 when no fill element is there.
struct Fill {
    size_t bits = 0;
    uint32_t type = 0;
};
Fill FillAt(const Bits& b, size_t at) {
    Fill f;
    if (at + 7 > b.Size() || b.Get(at, 3) != 6) return f;
    size_t head = 7;
    uint32_t count = b.Get(at + 3, 4);
    if (count == 15) {
        count += b.Get(at + 7, 8) - 1;
        head += 8;
    }
    f.bits = head + 8 * count;
    f.type = count > 0 ? b.Get(at + head, 4) : 0;
    return f;
}

// How one spliced block was made from its core block: where the SBR fill
// element went in (the end of the core block's leading elements, in bits),
// and how many fill elements of the core's own follow it before ID_END.
// `where` is npos when the spliced block is not the core block with one SBR
// fill element inserted at an element boundary followed only by fill
// elements and ID_END.
struct Insertion {
    size_t where = std::string::npos;
    int coreFillsAfter = 0;
};
Insertion FindInsertion(const std::vector<uint8_t>& core, const std::vector<uint8_t>& spliced) {
    const Bits in{core}, out{spliced};
    size_t same = 0;
    while (same < in.Size() && same < out.Size() && in.At(same) == out.At(same)) same++;
    const size_t inEnd = in.End();
    Insertion r;
    // The inserted element may begin with the bits the core has there.
    for (size_t p = same + 1; p-- > (same > 16 ? same - 16 : 0);) {
        const Fill sbr = FillAt(out, p);
        if (!sbr.bits || (sbr.type != 13 && sbr.type != 14) || p > inEnd) continue;
        bool rest = out.End() == inEnd + sbr.bits;
        for (size_t i = p; rest && i < inEnd; i++) rest = in.At(i) == out.At(i + sbr.bits);
        if (!rest) continue;
        // Only the core's fill elements and ID_END after it.
        int fills = 0;
        size_t at = p;
        for (Fill f; (f = FillAt(in, at)).bits; at += f.bits) fills++;
        if (at + 3 != inEnd || in.Get(at, 3) != 7) continue;
        r.where = p;
        r.coreFillsAfter = fills;
        return r;
    }
    return r;
}

// Our decode of an ADTS stream with the complex kernel set (which set the
// automatic choice takes is the SBR tests' matter; here only whether the
// SBR data is found).
testsupport::AacStreamDecode DecodeOurs(const std::vector<uint8_t>& stream) {
    return testsupport::DecodeAdtsStream(stream, 2);
}

// FFmpeg's decode of one channel.
std::vector<int16_t> FfmpegChannel(const std::string& path, int ch) {
    RunResult r = Shell("ffmpeg -nostdin -v error -i " + Quote(path) + " -af 'pan=mono|c0=c" +
                        std::to_string(ch) + "' -f s16le - 2>/dev/null");
    std::vector<int16_t> v(r.out.size() / 2);
    for (size_t i = 0; i < v.size(); i++)
        v[i] = int16_t(uint8_t(r.out[2 * i]) | uint8_t(r.out[2 * i + 1]) << 8);
    return v;
}

// The lowest SNR (dB) of a against b over 2048-sample stretches, at the
// offset (within 64 samples of none, or of one frame either way) where the
// whole of a follows b best. The first two and the last stretches are left
// out (the decoders' start-up and end); so are stretches whose signal is 40
// dB under the loudest, where the measure means nothing.
double WorstStretchSnr(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    const long n = long(std::min(a.size(), b.size())), len = 2048;
    auto snr = [&](long off, long from, long to, double* sig) {
        double s = 0, e = 0;
        for (long i = std::max(from, -off); i < to && i + off < n; i++) {
            const double r = b[size_t(i + off)], d = a[size_t(i)] - r;
            s += r * r;
            e += d * d;
        }
        if (sig) *sig = s;
        return 10 * log10((s + 1) / (e + 1));
    };
    long best = 0;
    double bestSnr = -1e9;
    for (long centre : {0L, -len, len})
        for (long off = centre - 64; off <= centre + 64; off++) {
            const double v = snr(off, 2 * len, n - 2 * len, nullptr);
            if (v > bestSnr) bestSnr = v, best = off;
        }
    std::vector<double> level, value;
    for (long s = 2 * len; s + 2 * len <= n; s += len) {
        double sig = 0;
        value.push_back(snr(best, s, s + len, &sig));
        level.push_back(sig);
    }
    if (level.empty()) return -1e9;
    const double loudest = *std::max_element(level.begin(), level.end());
    double worst = 1e9;
    for (size_t i = 0; i < value.size(); i++)
        if (level[i] >= loudest * 1e-4) worst = std::min(worst, value[i]);
    return worst;
}

struct LayoutCase {
    const char* name;
    const char* encoder;  // "ff": FFmpeg's aac; "vo": GStreamer's voaacenc
    int coreChannels;
    bool ps;
    bool coreFillEveryFrame;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class SbrspliceLayoutTest : public SbrspliceTest,
                            public ::testing::WithParamInterface<LayoutCase> {};

// The SBR fill element follows the channel element directly, ahead of the
// fill elements the core encoder wrote (voaacenc writes one into every
// frame; FFmpeg's bit-exact output none), where our decoder, FFmpeg and faad
// look for it; both decoders see it in every frame.
TEST_P(SbrspliceLayoutTest, SbrFollowsTheChannelElement) {
    const LayoutCase& c = GetParam();
    const std::string base = kDir + "/layout_" + c.name;
    // A loud stereo original at 48 kHz: a sawtooth sweep on the left, a
    // sine sweep on the right.
    const std::string orig = kDir + "/layout_original.wav";
    if (!Exists(orig))
        Shell(
            "ffmpeg -nostdin -v error -y -f lavfi -i "
            "\"aevalsrc='0.6*(2*(150*t+783*t*t-floor(150*t+783*t*t+0.5)))|0.5*sin(2*PI*(400*t+"
            "2867*t*t))':s=48000:d=1.5\" " +
            Quote(orig + ".tmp.wav") + " && mv " + Quote(orig + ".tmp.wav") + " " + Quote(orig));
    ASSERT_TRUE(Exists(orig)) << "ffmpeg could not make " << orig;
    const std::string pcm = base + "_core.wav", core = base + "_core.aac", out = base + ".aac";
    const std::string bitrate = std::to_string(48000 * c.coreChannels);
    ASSERT_EQ(0, Shell("ffmpeg -nostdin -v error -y -i " + Quote(orig) + " -ar 24000 -ac " +
                       std::to_string(c.coreChannels) + " " + Quote(pcm))
                     .code);
    const std::string encode =
        std::string(c.encoder) == "vo"
            ? "gst-launch-1.0 -q filesrc location=" + Quote(pcm) +
                  " ! wavparse ! voaacenc bitrate=" + bitrate +
                  " ! audio/mpeg,stream-format=adts ! filesink location=" + Quote(core)
            : "ffmpeg -nostdin -v error -y -i " + Quote(pcm) + " -c:a aac -aac_pns 0 -b:a " +
                  bitrate + " -threads 1 -flags +bitexact -f adts " + Quote(core);
    RunResult e = Shell(encode);
    ASSERT_EQ(0, e.code) << c.encoder << " could not encode (gst-launch-1.0 and voaacenc come "
                         << "with gstreamer1.0-tools and gstreamer1.0-plugins-bad): " << e.out;
    RunResult r = Shell(Quote(Tool()) + " " + Quote(core) + " " + Quote(out) + " --seed 5" +
                        (c.ps ? " --ps" : "") + " --estimate " + Quote(orig));
    ASSERT_EQ(0, r.code) << r.out;

    const auto in = AdtsBlocks(ReadBytes(core)), spliced = AdtsBlocks(ReadBytes(out));
    ASSERT_FALSE(in.empty());
    ASSERT_EQ(in.size(), spliced.size());
    for (size_t f = 0; f < in.size(); f++) {
        const Insertion at = FindInsertion(in[f], spliced[f]);
        ASSERT_NE(std::string::npos, at.where) << "frame " << f << ": no SBR fill element "
                                               << "inserted at an element boundary";
        if (c.coreFillEveryFrame)
            EXPECT_GE(at.coreFillsAfter, 1) << "frame " << f << ": a core fill element before it";
        else
            EXPECT_EQ(0, at.coreFillsAfter) << "frame " << f;
    }

    const testsupport::AacStreamDecode ours = DecodeOurs(ReadBytes(out));
    EXPECT_EQ(1, ours.sbr);
    EXPECT_EQ(48000, ours.rate);
    ASSERT_EQ(c.coreChannels == 2 || c.ps ? 2 : 1, ours.channels);
    RunResult p = Shell("ffprobe -v error -show_entries stream=profile,sample_rate " + Quote(out));
    EXPECT_NE(p.out.find("HE-AAC"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("sample_rate=48000"), std::string::npos) << p.out;
    // Where both decoders find the SBR data of every frame they agree within
    // 36-72 dB over every stretch of these streams (the least on the
    // parametric stereo's second channel); a frame whose SBR data one of
    // them missed has no high band, or a stale one, there (with the SBR data
    // after voaacenc's fill elements, ours found none: -3 dB).
    for (int ch = 0; ch < ours.channels; ch++) {
        const double worst = WorstStretchSnr(ours.ch[ch], FfmpegChannel(out, ch));
        EXPECT_GE(worst, 30.0) << "channel " << ch << ": our decode against FFmpeg's";
    }
    // faad takes it too (it stops at SBR data after other fill elements).
    RunResult fa = Shell("faad -o " + Quote(base + ".faad.wav") + " " + Quote(out));
    EXPECT_EQ(0, fa.code);
    EXPECT_EQ(std::string::npos, fa.out.find("Error")) << fa.out;
}

const LayoutCase kLayoutCases[] = {
    {"ffmpeg_mono", "ff", 1, false, false},    {"ffmpeg_stereo", "ff", 2, false, false},
    {"ffmpeg_ps", "ff", 1, true, false},       {"voaacenc_mono", "vo", 1, false, true},
    {"voaacenc_stereo", "vo", 2, false, true}, {"voaacenc_ps", "vo", 1, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cores, SbrspliceLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(SbrspliceTest, RefusesUnsuitableInput) {
    struct Case {
        const char* name;
        std::string args;
        const char* message;
    } cases[] = {
        {"core_rate_48000", Quote(kDir + "/mono48.aac") + " " + Quote(kDir + "/x.aac"),
         "core rate"},
        {"missing_file", Quote(kDir + "/nope.aac") + " " + Quote(kDir + "/x.aac"), "cannot open"},
        {"unknown_option", Quote(kDir + "/mono22.aac") + " " + Quote(kDir + "/x.aac") + " --bogus",
         "unknown option"},
    };
    for (const Case& c : cases) {
        RunResult r = Shell(Quote(Tool()) + " " + c.args);
        EXPECT_NE(r.code, 0) << c.name;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    }
}

}  // namespace
