// A clip with stereo HE-AAC sound (a channel pair with SBR), read by the
// source and the MP4 reader and played through the Player_ interface: the
// sound that reaches the audio output is the AAC decoder's own default
// decode of the same stream, sample for sample. Whether that decode is right
// is the decoder's tests' matter (against FFmpeg and faad); here the engine
// must not take another path (a kernel set, a rate or channel count of its
// own, a lost or repeated frame).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/aac/aac_dec.h"
#include "tests/support/aac_stream_decode.h"
#include "spine_fakes.h"
#include "spine_fixture.h"
#include "tests/support/files.h"

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/heaac-clip";

// The decoder's default decode (automatic kernel choice, full-rate SBR,
// both channels) of an ADTS stream, interleaved.
std::vector<int16_t> DefaultDecode(const std::vector<uint8_t>& s, int* rate, int* channels) {
    const testsupport::AacStreamDecode d = testsupport::DecodeAdtsStream(s);
    *rate = d.rate;
    *channels = d.channels;
    std::vector<int16_t> out;
    for (size_t i = 0; d.channels > 0 && i < d.ch[0].size(); i++)
        for (int k = 0; k < d.channels && k < 2; k++) out.push_back(d.ch[k][i]);
    return out;
}

// The sim device's operations, with every block written kept (interleaved).
struct Capture {
    std::mutex lock;
    std::vector<int16_t> samples;
    static Capture*& Current() {
        static Capture* c = nullptr;
        return c;
    }
    static const AudioOutputDevice* Ops() {
        static AudioOutputDevice ops = [] {
            AudioOutputDevice o = *SimAudioDevice::Ops();
            static auto write = o.Write;
            o.Write = [](AudioRenderer* r, const int16_t* a, const int16_t* b, uint32_t n) {
                Capture* c = Current();
                const uint32_t ch = r->outChannels;
                {
                    std::lock_guard<std::mutex> g(c->lock);
                    for (uint32_t i = 0; i < n; i++)
                        for (uint32_t k = 0; k < ch; k++)
                            c->samples.push_back(ch == 2 && b ? (k ? b[i] : a[i]) : a[i * ch + k]);
                }
                return write(r, a, b, n);
            };
            return o;
        }();
        return &ops;
    }
};

class HeAacClipTest : public SpineTest {
protected:
    static void SetUpTestSuite() {
        const std::string cmd = std::string(DC_SOURCE_DIR) +
                                "/tests/engine/data/make_heaac_clip.sh '" + kDir + "' '" +
                                DC_BINARY_DIR + "' 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str()))
            << "tests/engine/data/make_heaac_clip.sh could not make the clip (it needs ffmpeg and "
               "the sbrsplice and mkclip tools of this build)";
    }
    void SetUp() override {
        SpineTest::SetUp();
        Capture::Current() = &capture;
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, Capture::Ops());
    }
    Capture capture;
};

TEST_F(HeAacClipTest, PlaysTheDecodersDefaultDecode) {
    int rate = 0, channels = 0;
    const std::vector<int16_t> ref =
        DefaultDecode(testsupport::ReadFileBytes(kDir + "/stereo_he.aac"), &rate, &channels);
    ASSERT_EQ(48000, rate) << "the stream is not decoded as HE-AAC";
    ASSERT_EQ(2, channels);
    ASSERT_GT(ref.size(), size_t(2 * 48000 * 3));

    const std::string path = kDir + "/stereo_he.mp4";
    const std::u16string wide(path.begin(), path.end());
    name = wide.c_str();
    obs.name = name;
    sim::Speed() = 2;
    PaceWithVideo(3900);
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 30000))
        << "state " << State() << " position " << Position();
    {
        std::lock_guard<std::mutex> g(obs.lock);
        EXPECT_EQ(1, obs.opened);
        EXPECT_EQ(0, obs.ended);
        EXPECT_TRUE(obs.errors.empty());
    }
    ASSERT_NE(nullptr, audio.renderer);
    EXPECT_EQ(48000u, audio.renderer->outRate);
    EXPECT_EQ(2u, audio.renderer->outChannels.load());

    // Bit for bit: one decoder, one stream, the default path on both sides,
    // and the renderer changes no sample at the normal speed and the
    // decoder's own rate. Where the played sound starts in the decode is
    // the engine's choice (a trimmed priming frame, say); from there every
    // sample must follow, up to the end of the stream (after it, the rewind
    // to the start writes the first blocks again).
    std::vector<int16_t> got;
    {
        std::lock_guard<std::mutex> g(capture.lock);
        got = capture.samples;
    }
    ASSERT_GT(got.size(), size_t(4096));
    size_t start = SIZE_MAX;
    for (size_t at = 0; at + 4096 <= ref.size() && start == SIZE_MAX; at += 2)
        if (std::equal(got.begin(), got.begin() + 4096, ref.begin() + long(at))) start = at;
    ASSERT_NE(SIZE_MAX, start) << "the first played samples are nowhere in the decode";
    EXPECT_LE(start, size_t(2 * 2048)) << "more than one frame of sound left out at the start";
    size_t same = 0;
    while (start + same < ref.size() && same < got.size() && got[same] == ref[start + same]) same++;
    const size_t end = ref.size() - start;
    EXPECT_EQ(end, same) << "the played sound leaves the decode at sample " << same / 2 << " of "
                         << end / 2 << " (played " << got.size() / 2 << ")";
}

}  // namespace
