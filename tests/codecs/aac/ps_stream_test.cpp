// HE-AAC v2 streams made by sbrsplice --ps through the whole decoder: with
// IID 0 and ICC 0 both channels are the mono HE-AAC signal and FFmpeg's
// decode, IID estimated from a stereo original sets each band's level
// difference as in the original, the swept streams (every IID and ICC value,
// coded over frequency and time) read without error in FFmpeg, and an MP4
// clip with a v2 stream comes out of the engine's audio adapter as tag 253
// stereo with 2048 samples per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "engine/decode/audio_decoder.h"
#include "engine/output/audio_renderer.h"
#include "engine/media_info.h"
#include "engine/player_result.h"
#include "engine/input/source.h"
#include "tests/tools/tool_helpers.h"
#include "wav_pcm.h"

using namespace tooltest;

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/ps_stream";
std::string Bin(const char* rel) { return std::string(DC_BINARY_DIR) + rel; }

void Ff(const std::string& args) { Shell("ffmpeg -nostdin -v error -y " + args); }

using Pcm = WavPcm;

// SNR of a against the reference b (dB), best over small alignments.
double Snr(const std::vector<double>& a, const std::vector<double>& b, int maxShift = 2048) {
    double best = -100;
    for (int s = -maxShift; s <= maxShift; s += 1) {
        double se = 0, sp = 0;
        for (size_t i = 4096; i + 4096 < b.size(); i++) {
            const long j = (long)i + s;
            if (j < 0 || (size_t)j >= a.size()) continue;
            se += (a[(size_t)j] - b[i]) * (a[(size_t)j] - b[i]);
            sp += b[i] * b[i];
        }
        if (sp > 0 && se > 0) best = std::max(best, 10 * std::log10(sp / se));
        if (se == 0 && sp > 0) return 200;
    }
    return best;
}

double Level(const std::vector<double>& x, double hz, int rate) {
    std::complex<double> acc(0, 0);
    const size_t n = (size_t)rate;
    for (size_t i = 0; i < n && i + 8192 < x.size(); i++)
        acc += x[i + 8192] * std::polar(1.0, -2 * M_PI * hz * (double)i / rate);
    return 20 * std::log10(std::abs(acc) + 1e-9);
}

class PsStream : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Shell("mkdir -p " + Quote(kDir));
        const std::string d = kDir + "/";
        if (!Exists(d + "orig.wav"))
            Ff("-f lavfi -i "
               "\"aevalsrc=0.4*sin(2*PI*1000*t)+0.04*sin(2*PI*3000*t)+0.1*sin(2*PI*440*t)|"
               "0.04*sin(2*PI*1000*t)+0.4*sin(2*PI*3000*t)+0.1*sin(2*PI*440*t):s=48000:d=2\" -c:a "
               "pcm_s16le " +
               Quote(d + "orig.wav"));
        if (!Exists(d + "mono.aac"))
            Ff("-i " + Quote(d + "orig.wav") +
               " -ac 1 -ar 24000 -c:a aac -b:a 32k -threads 1 -flags +bitexact -f adts " +
               Quote(d + "mono.aac"));
        if (!Exists(d + "mono.mp4"))
            Ff("-i " + Quote(d + "orig.wav") +
               " -ac 1 -ar 24000 -c:a aac -b:a 32k -threads 1 -flags +bitexact " +
               Quote(d + "mono.mp4"));
        const std::string splice = Quote(Bin("/tools/sbrsplice/sbrsplice")) + " ";
        Shell(splice + Quote(d + "mono.aac") + " " + Quote(d + "neutral.aac") + " --ps --seed 0");
        Shell(splice + Quote(d + "mono.aac") + " " + Quote(d + "sbr.aac") + " --seed 0");
        Shell(splice + Quote(d + "mono.aac") + " " + Quote(d + "estimated.aac") +
              " --ps --estimate " + Quote(d + "orig.wav"));
        Shell(splice + Quote(d + "mono.mp4") + " " + Quote(d + "v2.mp4") + " --ps --seed 3");
        // A core of digital silence under SBR and parametric stereo data:
        // the high band is all there is to hear.
        if (!Exists(d + "silence.aac"))
            Ff("-f lavfi -i anullsrc=r=24000:cl=mono -t 3 -c:a aac -b:a 32k -threads 1 -flags "
               "+bitexact -f adts " +
               Quote(d + "silence.aac"));
        Shell(splice + Quote(d + "silence.aac") + " " + Quote(d + "silence_v2.aac") +
              " --ps --seed 3");
        const std::string dec = Quote(Bin("/tools/aacdec/aacdec")) + " ";
        for (const char* n : {"neutral", "sbr", "estimated", "silence_v2"})
            Shell(dec + Quote(d + n + ".aac") + " " + Quote(d + n + "_ours.wav"));
        for (const char* n : {"neutral", "sbr", "silence_v2"})
            Ff("-i " + Quote(d + n + ".aac") + " -c:a pcm_s16le " + Quote(d + n + "_ff.wav"));
        if (!Exists(d + "noise.aac"))
            Ff("-f lavfi -i \"anoisesrc=c=white:a=0.25:seed=7:d=2:r=24000\" -ac 1 -c:a aac -b:a "
               "32k -threads 1 "
               "-flags +bitexact -f adts " +
               Quote(d + "noise.aac"));
        for (int seed = 1; seed <= 35; seed++) {
            const std::string n = d + "sweep" + std::to_string(seed);
            Shell(splice + Quote(d + "noise.aac") + " " + Quote(n + ".aac") + " --ps --seed " +
                  std::to_string(seed));
        }
    }
};

TEST_F(PsStream, NeutralParametersGiveTheMonoSignal) {
    Pcm v2 = ReadWav(kDir + "/neutral_ours.wav"), mono = ReadWav(kDir + "/sbr_ours.wav");
    ASSERT_EQ(v2.ch.size(), 2u);
    ASSERT_EQ(mono.ch.size(), 1u);
    // The PS path runs the low band through the hybrid filters and one
    // block exponent: close to, not exactly, the mono path.
    for (int c = 0; c < 2; c++)
        EXPECT_GE(Snr(v2.ch[(size_t)c], mono.ch[0], 0), 35.0) << "channel " << c;
    // Against FFmpeg: the PS criterion (35 dB) sits on top of the SBR
    // layer's own agreement, our HE-AAC v1 decode of the same SBR data
    // against FFmpeg's, which must hold first.
    Pcm ffMono = ReadWav(kDir + "/sbr_ff.wav"), ffV2 = ReadWav(kDir + "/neutral_ff.wav");
    ASSERT_EQ(ffV2.ch.size(), 2u);
    const double sbrAgreement = Snr(mono.ch[0], ffMono.ch[0]);
    ASSERT_GE(sbrAgreement, 36.0) << "the SBR layer does not match FFmpeg";
    for (int c = 0; c < 2; c++)
        EXPECT_GE(Snr(v2.ch[(size_t)c], ffV2.ch[(size_t)c]), 35.0) << "channel " << c;
}

TEST_F(PsStream, EstimatedParametersSetEachBandsLevelDifference) {
    Pcm v2 = ReadWav(kDir + "/estimated_ours.wav");
    ASSERT_EQ(v2.ch.size(), 2u);
    ASSERT_EQ(v2.rate, 48000);
    struct Case {
        double hz, want;  // the original's 20 dB, quantised to the nearest IID step (18 dB)
    } cases[] = {{1000, 18}, {3000, -18}, {440, 0}};
    for (const Case& c : cases) {
        const double diff = Level(v2.ch[0], c.hz, 48000) - Level(v2.ch[1], c.hz, 48000);
        EXPECT_NEAR(diff, c.want, 0.5) << c.hz << " Hz";
    }
}

// The loudest 4096-sample block of a channel (RMS, in 16-bit steps).
double LoudestBlock(const std::vector<double>& x) {
    double loudest = 0;
    for (size_t i = 0; i + 4096 <= x.size(); i += 4096) {
        double e = 0;
        for (size_t k = i; k < i + 4096; k++) e += x[k] * x[k];
        loudest = std::max(loudest, std::sqrt(e / 4096));
    }
    return loudest;
}

TEST_F(PsStream, ASilentCoreKeepsTheHighBandAtItsLevel) {
    // While the core is silent nothing renormalises the low band, and the
    // stereo step lowers its exponent by a bit each frame: the high band
    // made at that exponent must still come out at its own level, as in
    // FFmpeg's decode (a few steps here), not double frame after frame up
    // to full scale.
    Pcm ours = ReadWav(kDir + "/silence_v2_ours.wav"), ff = ReadWav(kDir + "/silence_v2_ff.wav");
    ASSERT_EQ(ours.ch.size(), 2u);
    ASSERT_EQ(ff.ch.size(), 2u);
    for (int c = 0; c < 2; c++) {
        const double a = LoudestBlock(ours.ch[(size_t)c]), b = LoudestBlock(ff.ch[(size_t)c]);
        ASSERT_GT(b, 0.0) << "FFmpeg's decode is silent";
        // Within 6 dB, and a few steps for levels this low.
        EXPECT_LE(a, 2 * b + 8) << "channel " << c;
        EXPECT_GE(2 * a + 8, b) << "channel " << c;
    }
}

TEST_F(PsStream, FfmpegReadsEverySweptPayload) {
    // Every IID and ICC value over frequency and time, all band and border
    // configurations: a wrong codeword shows as an illegal index or a PS
    // payload read to a different length.
    for (int seed = 1; seed <= 35; seed++) {
        const std::string n = kDir + "/sweep" + std::to_string(seed) + ".aac";
        ASSERT_TRUE(Exists(n)) << n;
        RunResult r = Shell("ffmpeg -nostdin -v error -i " + Quote(n) + " -f s16le -y /dev/null");
        EXPECT_EQ(r.code, 0) << "seed " << seed;
        EXPECT_EQ(r.out, "") << "seed " << seed;
    }
}

TEST_F(PsStream, EngineAdapterGivesTag253Stereo) {
    std::vector<uint8_t> clip = ReadBytes(kDir + "/v2.mp4");
    ASSERT_FALSE(clip.empty());
    SourceOpenWords words{};
    words.url = reinterpret_cast<const char16_t*>(clip.data());
    words.size = (uint32_t)clip.size();
    MediaSource* src = nullptr;
    ASSERT_EQ(Source_Open(&src, &words), 0);
    MediaInfo info{};
    ASSERT_EQ(Source_GetInfo(src, &info), 0);
    ASSERT_GE(info.audioCount, 1u);
    AudioTrackInfo track = info.audio[0];
    static uint8_t buf[1 << 16];
    MediaSample s{};
    s.data = buf;
    s.capacity = sizeof buf;
    s.type = TRACK_TYPE_AUDIO;
    ASSERT_EQ(Source_ReadSample(src, &s), 0);
    AudioDecoder* dec = nullptr;
    ASSERT_EQ(AudioDecoder_Create(&dec, &s, &track), 0);
    EXPECT_EQ(track.codec, 253u);
    EXPECT_EQ(track.channels, 2u);
    EXPECT_EQ(track.samplesPerFrame, 2048u);
    std::vector<int16_t> l(8192), r(8192);
    int frames = 0;
    for (int i = 0; i < 10; i++) {
        if (i > 0) {
            s = MediaSample{};
            s.data = buf;
            s.capacity = sizeof buf;
            s.type = TRACK_TYPE_AUDIO;
            if (Source_ReadSample(src, &s) != 0) break;
        }
        PcmBlock b{};
        b.left = l.data();
        b.right = r.data();
        b.room = 8192;
        if (AudioDecoder_Decode(dec, &s, &b) == 0) {
            EXPECT_EQ(b.count, 2048u);
            frames++;
        }
    }
    EXPECT_GE(frames, 8);
    AudioDecoder_Destroy(dec);
    Source_Close(src);
}

}  // namespace
