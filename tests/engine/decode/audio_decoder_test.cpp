// Audio decoder wrapper with the AAC and PCM adapters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"
#include "engine/input/source.h"
#include "engine/output/audio_renderer.h"
#include "engine/player_result.h"
#include "tests/codecs/aac/aac_test_util.h"
#include "tests/codecs/aac/aac_writer.h"

using namespace aactest;

namespace {

struct Area {
    std::vector<int16_t> l = std::vector<int16_t>(8192), r = std::vector<int16_t>(8192);
    PcmBlock Make(uint32_t room) {
        PcmBlock b = {};
        b.left = l.data();
        b.right = r.data();
        b.room = room;
        return b;
    }
};

AudioTrackInfo Track(uint32_t codec, uint32_t rate, uint32_t ch, uint32_t bits = 16) {
    AudioTrackInfo t;
    memset(&t, 0, sizeof(t));
    t.codec = codec;
    t.sampleRate = rate;
    t.channels = ch;
    t.bitsPerSample = bits;
    return t;
}

TEST(AudioDecoder, UnsupportedTag) {
    AudioTrackInfo t = Track(85, 44100, 2);
    std::vector<uint8_t> d(100);
    MediaSample s = {d.data(), 100, 100, 0, 0, 0, TRACK_TYPE_AUDIO, 0};
    AudioDecoder* dec = (AudioDecoder*)1;
    EXPECT_EQ(AudioDecoder_Create(&dec, &s, &t), PLAYER_E_UNSUPPORTED_AUDIO_CODEC);
    EXPECT_EQ(dec, nullptr);
}

TEST(AudioDecoder, PcmPackets) {
    struct Row {
        const char* name;
        uint32_t bits, ch, bytes, room;
        uint32_t count;
        int32_t result;
    } rows[] = {
        {"16-bit stereo 4000 bytes", 16, 2, 4000, 4096, 1000, 0},
        {"16-bit mono, more than the room", 16, 1, 4000, 1500, 1500, PLAYER_E_PACKET_PENDING},
        {"8-bit stereo", 8, 2, 400, 4096, 200, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AudioTrackInfo t = Track(1, 8000, row.ch, row.bits);
        std::vector<uint8_t> d(row.bytes, 0x80);
        MediaSample s = {d.data(), row.bytes, row.bytes, 1000, 0, 0, TRACK_TYPE_AUDIO, 0};
        AudioDecoder* dec = nullptr;
        ASSERT_EQ(AudioDecoder_Create(&dec, &s, &t), 0);
        EXPECT_EQ(t.samplesPerFrame, 160u);
        Area a;
        PcmBlock b = a.Make(row.room);
        EXPECT_EQ(AudioDecoder_Decode(dec, &s, &b), row.result);
        EXPECT_EQ(b.count, row.count);
        EXPECT_EQ(b.timeMs, 1000u);
        if (row.bits == 8) {
            EXPECT_EQ(a.l[0], 0);  // 0x80 is the 8-bit zero
        }
        AudioDecoder_Destroy(dec);
    }
}

TEST(AudioDecoder, AdtsPacketsFrameByFrame) {
    ASSERT_TRUE(EnsureStreams()) << "tests/codecs/aac/make_streams.sh failed";
    std::vector<uint8_t> d = ReadFile(StreamDir() + "/mono48.aac");
    ASSERT_FALSE(d.empty()) << "no " << StreamDir() << "/mono48.aac";
    auto frames = AdtsFrames(d);
    ASSERT_GT(frames.size(), 20u);
    // one packet of ten frames
    uint32_t len = (uint32_t)(frames[10].first - frames[0].first);
    MediaSample s = {d.data(), len, len, 500, 0, 0, TRACK_TYPE_AUDIO, 0};
    AudioTrackInfo t = Track(255, 0, 0);
    AudioDecoder* dec = nullptr;
    ASSERT_EQ(AudioDecoder_Create(&dec, &s, &t), 0);
    EXPECT_EQ(t.sampleRate, 48000u);
    EXPECT_EQ(t.channels, 1u);
    EXPECT_EQ(t.samplesPerFrame, 1024u);
    EXPECT_EQ(t.pcmBufferSamples, (48000u / (1024 * 20) + 1) * 1024);
    Area a;
    // room for four frames: the first call decodes five (the first gives no
    // PCM) and keeps the packet
    PcmBlock b = a.Make(4096);
    EXPECT_EQ(AudioDecoder_Decode(dec, &s, &b), PLAYER_E_PACKET_PENDING);
    EXPECT_EQ(b.count, 4096u);
    EXPECT_EQ(b.timeMs, 500u);
    PcmBlock b2 = a.Make(8192);
    EXPECT_EQ(AudioDecoder_Decode(dec, &s, &b2), 0);
    EXPECT_EQ(b2.count, 5u * 1024);
    EXPECT_EQ(b2.timeMs, 500u + 4096u * 1000 / 48000);
    EXPECT_EQ(s.length, 0u);
    AudioDecoder_Destroy(dec);
}

TEST(AudioDecoder, RawAccessUnitsUseTheWholePacket) {
    // a raw access unit followed by junk: the packet is one access unit
    SceOptions o;
    std::vector<uint8_t> adts = SilentFrame(4);
    std::vector<uint8_t> raw(adts.begin() + 7, adts.end());
    raw.push_back(0xAA);
    AudioTrackInfo t = Track(255, 0, 0);
    t.config[0] = 0x12;  // AAC LC, 44100 Hz, 2 channels... one channel here:
    t.config[1] = 0x08;
    t.configLength = 2;
    MediaSample s = {
        raw.data(), (uint32_t)raw.size(), (uint32_t)raw.size(), 0, 0, 0, TRACK_TYPE_AUDIO, 0};
    AudioDecoder* dec = nullptr;
    ASSERT_EQ(AudioDecoder_Create(&dec, &s, &t), 0);
    EXPECT_EQ(t.sampleRate, 44100u);
    EXPECT_EQ(t.channels, 1u);
    Area a;
    for (int i = 0; i < 3; i++) {
        MediaSample p = {raw.data(),
                         (uint32_t)raw.size(),
                         (uint32_t)raw.size(),
                         (uint32_t)(i * 23),
                         0,
                         0,
                         TRACK_TYPE_AUDIO,
                         0};
        PcmBlock b = a.Make(4096);
        int32_t r = AudioDecoder_Decode(dec, &p, &b);
        EXPECT_EQ(p.length, 0u);
        if (i == 0) {
            EXPECT_EQ(r, PLAYER_E_AUDIO_DECODE);  // the decoder's one frame of delay
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(b.count, 1024u);
        }
    }
    AudioDecoder_Destroy(dec);
}

// An HE-AAC v2 stream (FFmpeg's AAC-LC with SBR and parametric stereo
// spliced in by sbrsplice), made once per build tree.
std::vector<uint8_t> PsStream() {
    const std::string dir = std::string(DC_TESTDATA) + "/audio_decoder_ps";
    const std::string lc = dir + "/mono.aac", v2 = dir + "/v2.aac";
    if (ReadFile(v2).empty()) {
        std::string cmd = "mkdir -p '" + dir +
                          "' && ffmpeg -nostdin -v error -y -f lavfi -i "
                          "'sine=frequency=440:sample_rate=24000:duration=2' -ac 1 -c:a aac "
                          "-b:a 32k -threads 1 -flags +bitexact -f adts '" +
                          lc + "' && '" + DC_BINARY_DIR + "/tools/sbrsplice/sbrsplice' '" + lc +
                          "' '" + v2 + "' --ps --seed 5 --quiet-noise > /dev/null";
        if (std::system(cmd.c_str()) != 0) return {};
    }
    return ReadFile(v2);
}

// Decodes frames [from, to) of an ADTS stream, one packet each, and returns
// the left plane's samples.
std::vector<int16_t> DecodeFrames(AudioDecoder* dec, std::vector<uint8_t>& d,
                                  const std::vector<std::pair<size_t, int32_t>>& frames,
                                  size_t from, size_t to) {
    std::vector<int16_t> out;
    Area a;
    for (size_t i = from; i < to; ++i) {
        MediaSample p = {d.data() + frames[i].first,
                         (uint32_t)frames[i].second,
                         (uint32_t)frames[i].second,
                         (uint32_t)(i * 85),
                         0,
                         0,
                         TRACK_TYPE_AUDIO,
                         0};
        PcmBlock b = a.Make(8192);
        AudioDecoder_Decode(dec, &p, &b);
        out.insert(out.end(), a.l.begin(), a.l.begin() + b.count);
    }
    return out;
}

TEST(AudioDecoder, ResetReinitialisesAParametricStereoDecoder) {
    std::vector<uint8_t> d = PsStream();
    auto frames = AdtsFrames(d);
    ASSERT_GE(frames.size(), 40u) << "no HE-AAC v2 stream";
    // One decoder through the first 20 frames, then reset.
    AudioTrackInfo t = Track(255, 0, 0);
    MediaSample first = {
        d.data(), (uint32_t)frames[0].second, (uint32_t)frames[0].second, 0, 0, 0, TRACK_TYPE_AUDIO,
        0};
    AudioDecoder* dec = nullptr;
    ASSERT_EQ(0, AudioDecoder_Create(&dec, &first, &t));
    EXPECT_EQ(253u, t.codec);
    EXPECT_EQ(48000u, t.sampleRate);
    EXPECT_EQ(2u, t.channels);
    EXPECT_EQ(2048u, t.samplesPerFrame);
    ASSERT_FALSE(DecodeFrames(dec, d, frames, 0, 20).empty());
    EXPECT_EQ(1, AudioDecoder_Reset(dec));
    std::vector<uint8_t> copy = d;
    std::vector<int16_t> afterReset = DecodeFrames(dec, copy, frames, 20, 40);
    EXPECT_EQ(48000u, dec->outputRate);
    EXPECT_EQ(2u, dec->channels);
    // A fresh decoder from frame 20 gives the same samples: the reset left
    // nothing of the earlier frames and set the core up at the halved rate
    // and channel count again.
    AudioTrackInfo t2 = Track(255, 0, 0);
    MediaSample at20 = {d.data() + frames[20].first,
                        (uint32_t)frames[20].second,
                        (uint32_t)frames[20].second,
                        0,
                        0,
                        0,
                        TRACK_TYPE_AUDIO,
                        0};
    AudioDecoder* fresh = nullptr;
    ASSERT_EQ(0, AudioDecoder_Create(&fresh, &at20, &t2));
    // (Its record may say 254: frame 20 need not carry the stereo header.)
    std::vector<int16_t> fromFresh = DecodeFrames(fresh, d, frames, 20, 40);
    ASSERT_FALSE(fromFresh.empty());
    EXPECT_EQ(fromFresh, afterReset);
    AudioDecoder_Destroy(fresh);
    AudioDecoder_Destroy(dec);
}

// ---- sound the decoder does not play, refused at its set-up

// FFmpeg-made sound (tests/engine/data/make_sound_clips.sh, the
// testdata_sound setup): AAC Main with prediction and AAC LTP (whose first
// frames pass the decoder's probe and later frames come out silent or
// broken), 5.1 and 4.0 AAC-LC (more channels than the output has), and
// the control, AAC-LC stereo.
struct RefusedCase {
    const char* name;
    bool plays;
};
const RefusedCase kRefused[] = {
    {"aac_lc", true},   {"aac_main", false}, {"aac_ltp", false},
    {"aac_5_1", false}, {"aac_4_0", false},
};
const std::string kSound = std::string(DC_TESTDATA) + "/sound/refused/";
const char kNoSound[] =
    " (the testdata_sound setup makes it: tests/engine/data/make_sound_clips.sh)";

// As an ADTS stream, the first frame's header tells the object type and
// the channels.
TEST(AudioDecoder, RefusesAdtsSoundItDoesNotPlay) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> d = ReadFile(kSound + c.name + ".adts");
        ASSERT_FALSE(d.empty()) << "no " << kSound << c.name << ".adts" << kNoSound;
        auto frames = AdtsFrames(d);
        ASSERT_GT(frames.size(), 4u);
        const uint32_t len = (uint32_t)(frames[2].first - frames[0].first);
        MediaSample s = {d.data(), len, len, 0, 0, 0, TRACK_TYPE_AUDIO, 0};
        AudioTrackInfo t = Track(255, 0, 0);
        AudioDecoder* dec = nullptr;
        EXPECT_EQ(c.plays ? 0 : PLAYER_E_UNSUPPORTED_AUDIO_CODEC,
                  AudioDecoder_Create(&dec, &s, &t));
        EXPECT_EQ(c.plays, dec != nullptr);
        AudioDecoder_Destroy(dec);
    }
}

// In an MP4 clip, the track's AudioSpecificConfig tells them, read by the
// source as the player reads it.
TEST(AudioDecoder, RefusesMp4SoundItDoesNotPlay) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        const std::string path = kSound + c.name + "_alone.mp4";
        ASSERT_FALSE(ReadFile(path).empty()) << "no " << path << kNoSound;
        const std::u16string wide(path.begin(), path.end());
        SourceOpenWords w = {wide.c_str(), nullptr, 0, nullptr};
        MediaSource* src = nullptr;
        ASSERT_GE(Source_Open(&src, &w), 0);
        MediaInfo info;
        memset(&info, 0, sizeof(info));
        ASSERT_GE(Source_GetInfo(src, &info), 0);
        ASSERT_EQ(1u, info.audioCount);
        ASSERT_GT(info.audio[0].configLength, 0u);
        std::vector<uint8_t> buf(1 << 16);
        MediaSample s = {buf.data(), 0, (uint32_t)buf.size(), 0, 0, 0, TRACK_TYPE_AUDIO, 0};
        ASSERT_GE(Source_ReadSample(src, &s), 0);
        AudioTrackInfo t = info.audio[0];
        AudioDecoder* dec = nullptr;
        EXPECT_EQ(c.plays ? 0 : PLAYER_E_UNSUPPORTED_AUDIO_CODEC,
                  AudioDecoder_Create(&dec, &s, &t));
        EXPECT_EQ(c.plays, dec != nullptr);
        AudioDecoder_Destroy(dec);
        Source_Close(src);
    }
}

// The configuration alone decides, whatever the first frame holds: AAC LC
// with SBR or parametric stereo signalled in it plays; another core under
// the SBR signal is refused.
TEST(AudioDecoder, TheConfigurationsObjectTypeDecides) {
    std::vector<uint8_t> adts = SilentFrame(4);
    std::vector<uint8_t> raw(adts.begin() + 7, adts.end());
    struct Row {
        const char* name;
        std::vector<uint8_t> config;
        int32_t result;
    } rows[] = {
        // object type 2, 44100 Hz, 1 channel
        {"lc", {0x12, 0x08}, 0},
        // object type 1 (Main)
        {"main", {0x0A, 0x08}, PLAYER_E_UNSUPPORTED_AUDIO_CODEC},
        // object type 4 (LTP)
        {"ltp", {0x22, 0x08}, PLAYER_E_UNSUPPORTED_AUDIO_CODEC},
        // object type 2 with channel configuration 3
        {"three_channels", {0x12, 0x18}, PLAYER_E_UNSUPPORTED_AUDIO_CODEC},
        // object type 5 (SBR), 22050 Hz, 1 channel, extension 44100 Hz,
        // core object type 2
        {"sbr_over_lc", {0x2B, 0x8A, 0x08, 0x00}, 0},
        // the same over object type 1
        {"sbr_over_main", {0x2B, 0x8A, 0x04, 0x00}, PLAYER_E_UNSUPPORTED_AUDIO_CODEC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AudioTrackInfo t = Track(255, 0, 0);
        memcpy(t.config, row.config.data(), row.config.size());
        t.configLength = (uint32_t)row.config.size();
        std::vector<uint8_t> p = raw;
        MediaSample s = {
            p.data(), (uint32_t)p.size(), (uint32_t)p.size(), 0, 0, 0, TRACK_TYPE_AUDIO, 0};
        AudioDecoder* dec = nullptr;
        const int32_t r = AudioDecoder_Create(&dec, &s, &t);
        if (row.result == 0) {
            EXPECT_NE(PLAYER_E_UNSUPPORTED_AUDIO_CODEC, r);
        } else {
            EXPECT_EQ(row.result, r);
        }
        AudioDecoder_Destroy(dec);
    }
}

}  // namespace

// Packets that give no sound, through an adapter of this test's own: a
// packet of 'R' bytes is refused (as a damaged frame is), one of 'F' bytes
// is taken but its frame fails to decode, one of 'Q' bytes
// is taken without a frame (as a decoder's first frame after its set-up),
// any other gives one 16-bit mono sample of 1000 per two bytes.
PlayerResult ScriptedDecode(AudioDecoder* dec, MediaSample* packet, PcmBlock* area) {
    uint32_t bytes = packet->length;
    const uint8_t kind = packet->data[0];
    if (kind == 'R') {
        dec->restDropped = 1;
    } else if (kind == 'F') {
        dec->frameLost = 1;
    } else if (kind != 'Q') {
        area->count = bytes / 2 < area->room ? bytes / 2 : area->room;
        for (uint32_t i = 0; i < area->count; ++i) area->left[i] = 1000;
        dec->frameProduced = 1;
        bytes = 2 * area->count;  // the rest is given next
    }
    packet->data += bytes;
    packet->length -= bytes;
    return (PlayerResult)bytes;
}

TEST(AudioDecoder, SilenceStandsInForLostPackets) {
    struct Packet {
        char kind;
        uint32_t timeMs;
    };
    struct Row {
        const char* name;
        bool perPacketTime;
        bool soundFrom;               // the owner asks for silence in place of loss
        uint32_t fromMs;              // where the sound is due from
        int lost;                     // packets were dropped before the first one
        std::vector<Packet> packets;  // 'S': 100 ms of sound
        // What the areas give, in order: silence (' ') or sound ('S') from
        // a time to the next.
        std::vector<std::pair<char, uint32_t>> expect;
        uint32_t endMs;
    } rows[] = {
        {"refused at the start",
         true,
         true,
         0,
         0,
         {{'R', 0}, {'R', 100}, {'S', 200}, {'S', 300}},
         {{' ', 0}, {'S', 200}},
         400},
        {"failed at the start",
         true,
         true,
         0,
         0,
         {{'F', 0}, {'F', 100}, {'S', 200}},
         {{' ', 0}, {'S', 200}},
         300},
        {"dropped before the decoder was made",
         true,
         true,
         0,
         1,
         {{'S', 500}, {'S', 600}},
         {{' ', 0}, {'S', 500}},
         700},
        {"the decoder's first frame gives nothing: no loss",
         true,
         true,
         0,
         0,
         {{'Q', 0}, {'S', 100}},
         {{'S', 100}},
         200},
        {"refused around a seek's target",
         true,
         true,
         2000,
         0,
         {{'R', 1950}, {'R', 2050}, {'S', 2300}},
         {{' ', 2000}, {'S', 2300}},
         2400},
        {"refused in the middle",
         true,
         true,
         0,
         0,
         {{'S', 0}, {'R', 100}, {'R', 200}, {'S', 300}},
         {{'S', 0}, {' ', 100}, {'S', 300}},
         400},
        {"refused in the middle, times counted from the first packet",
         false,
         true,
         0,
         0,
         {{'S', 0}, {'R', 100}, {'S', 200}},
         {{'S', 0}, {' ', 100}, {'S', 200}},
         300},
        {"not asked for", true, false, 0, 0, {{'R', 0}, {'S', 200}}, {{'S', 200}}, 300},
    };
    const uint32_t kRate = 8000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AudioTrackInfo t = Track(1, kRate, 1);
        t.perPacketTime = row.perPacketTime;
        std::vector<uint8_t> first(1600, 'S');
        MediaSample s = {first.data(), 1600, 1600, 0, 0, 0, TRACK_TYPE_AUDIO, 0};
        AudioDecoder* dec = nullptr;
        ASSERT_EQ(AudioDecoder_Create(&dec, &s, &t), 0);
        dec->ops.decode = ScriptedDecode;
        if (row.soundFrom) AudioDecoder_SoundFrom(dec, row.fromMs, row.lost);
        // The areas, as the audio path takes them: a pending packet is
        // given again.
        std::vector<std::pair<char, uint32_t>> runs;
        uint32_t endMs = 0, samples = 0;
        Area a;
        for (const Packet& p : row.packets) {
            std::vector<uint8_t> bytes(1600, uint8_t(p.kind));
            MediaSample m = {bytes.data(), 1600, 1600, p.timeMs, 0, 0, TRACK_TYPE_AUDIO, 0};
            for (int k = 0; k < 100 && m.length; ++k) {
                PcmBlock b = a.Make(700);  // less than a packet's sound
                const int32_t r = AudioDecoder_Decode(dec, &m, &b);
                if (b.count) {
                    const char kind = a.l[0] ? 'S' : ' ';
                    uint32_t odd = 0;
                    for (uint32_t i = 0; i < b.count; ++i) odd += a.l[i] != a.l[0];
                    EXPECT_EQ(0u, odd) << "sound and silence in one area at " << b.timeMs;
                    if (runs.empty() || runs.back().first != kind) {
                        runs.push_back({kind, b.timeMs});
                    } else {
                        // Each area follows on from the one before.
                        EXPECT_NEAR(double(endMs), double(b.timeMs), 1.0) << kind;
                    }
                    endMs = b.timeMs + b.count * 1000 / kRate;
                    samples += b.count;
                }
                if (r != PLAYER_E_PACKET_PENDING) break;
            }
        }
        EXPECT_EQ(row.expect.size(), runs.size());
        for (size_t i = 0; i < runs.size() && i < row.expect.size(); ++i) {
            EXPECT_EQ(row.expect[i].first, runs[i].first) << "run " << i;
            EXPECT_NEAR(double(row.expect[i].second), double(runs[i].second), 1.0) << "run " << i;
        }
        // No sample more or less than the time the areas cover.
        EXPECT_NEAR(double(row.endMs - row.expect[0].second), samples * 1000.0 / kRate, 1.0);
        AudioDecoder_Destroy(dec);
    }
}
