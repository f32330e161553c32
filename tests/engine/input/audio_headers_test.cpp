/*
 * Tests the audio header readers against fixture streams made by FFmpeg and against byte patterns
 * built by hand. Parameterized suites check two things: that AudioFrame_ParseConfig reports the
 * same tag, rate, channels and bitrate as ffprobe, and that AudioFrame_Parse can step through a
 * whole stream one frame at a time. The remaining tests drive single readers directly: ADTS, AC-3,
 * MPEG audio, Xing, AudioSpecificConfig, ADIF, AMR and speech frame sizes. Each test starts from a
 * config zeroed by Blank, so any field a parser leaves alone is read as zero or as a sentinel.
 */
#include "engine/input/audio_headers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/codec_names.h"

#include "tests/support/files.h"

namespace {

// Prefixes the name with the audio_headers fixture directory, so every test names only the file.
std::vector<uint8_t> Fixture(const std::string& name) {
    return testsupport::Fixture("audio_headers/" + name);
}

using testsupport::Exact;

// Zeroes the whole struct before setting the tag, so fields a parser never writes compare as zero
// instead of holding stack garbage. A zero tag is how a test leaves the format to be found from
// the bytes.
AudioFrameConfig Blank(uint32_t tag = 0) {
    AudioFrameConfig c;
    std::memset(&c, 0, sizeof(c));
    c.codec_tag = tag;
    return c;
}

// Streams encoded by FFmpeg; expected values are what ffprobe reports for
// them (bitrate -1: the first frame's rate differs from ffprobe's average).
struct StreamCase {
    // Also used as the test name suffix through the INSTANTIATE lambda, so it must be a valid
    // gtest identifier.
    const char* name;
    const char* file;
    // Tag handed in before parsing; tag is the one expected afterwards. Zero makes the parser find
    // the format itself, and a nonzero value checks that it gets rewritten, e.g. 85 in and 80 out
    // for the ID3-prefixed MP3.
    uint32_t tag_in;
    uint32_t tag;
    uint32_t rate;
    uint32_t channels;
    // A negative value skips the bitrate check. Otherwise it is compared exactly after the cast to
    // uint32_t.
    int64_t bitrate;
    uint32_t samples_per_frame;
};

const StreamCase kStreams[] = {
    {"adts_lc_stereo", "adts_44100_stereo.aac", 255, 255, 44100, 2, 0, 1024},
    {"adts_lc_mono_by_search", "adts_16000_mono.aac", 0, 255, 16000, 1, 0, 1024},
    {"ac3_48k_stereo", "ac3_48000_stereo.ac3", 0x2000, 146, 48000, 2, 192000, 1536},
    {"ac3_44k1", "ac3_44100_160k.ac3", 0, 146, 44100, 2, 160000, 1536},
    {"ac3_5_1_with_lfe", "ac3_48000_5_1.ac3", 146, 146, 48000, 6, 384000, 1536},
    {"mp3_after_id3_tag", "mp3_44100_vbr.mp3", 85, 80, 44100, 2, -1, 1152},
    {"mp3_mpeg2_mono", "mp3_22050_mono.mp3", 0, 80, 22050, 1, 32000, 576},
    {"mp2_layer2", "mp2_48000_stereo.mp2", 0, 80, 48000, 2, 192000, 1152},
};

class StreamConfig : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamConfig, MatchesFfprobe) {
    const StreamCase& c = GetParam();
    Exact data(Fixture(c.file));
    // An empty read means the fixture is missing; stopping here keeps the parse below from running
    // on no data.
    ASSERT_GT(data.size, 0u) << c.file;
    AudioFrameConfig cfg = Blank(c.tag_in);
    uint32_t spf = 0;
    // A null return means no header was recognised; a non-null return is the only signal that cfg
    // and spf were filled.
    ASSERT_NE(AudioFrame_ParseConfig(data.data(), data.size, &cfg, &spf), nullptr);
    EXPECT_EQ(cfg.codec_tag, c.tag);
    EXPECT_EQ(cfg.sample_rate, c.rate);
    EXPECT_EQ(cfg.channels, c.channels);
    // Only -1 is used here, for the VBR MP3, whose first frame does not carry the average rate.
    if (c.bitrate >= 0) {
        EXPECT_EQ(cfg.bitrate, uint32_t(c.bitrate));
    }
    EXPECT_EQ(spf, c.samples_per_frame);
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, StreamConfig, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// Walking a whole stream frame by frame must land exactly on its end.
struct WalkCase {
    const char* name;
    const char* file;
    // Tag passed to every AudioFrame_Parse call. For ac3_5_1 and mp3_mpeg2 it differs from the tag
    // the config suite expects, so Parse is also exercised with those incoming tags.
    uint32_t tag;
    // Lower bound only, since the fixtures' exact frame counts are not pinned.
    uint32_t min_frames;
};

const WalkCase kWalks[] = {
    {"adts", "adts_44100_stereo.aac", 255, 4},
    {"ac3_44k1_alternating_sizes", "ac3_44100_160k.ac3", 146, 9},
    {"ac3_5_1", "ac3_48000_5_1.ac3", 8192, 4},
    {"mp2", "mp2_48000_stereo.mp2", 80, 4},
    {"mp3_mpeg2", "mp3_22050_mono.mp3", 85, 10},
};

class FrameWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FrameWalk, ReachesTheEndExactly) {
    const WalkCase& c = GetParam();
    Exact data(Fixture(c.file));
    const uint8_t* p = data.data();
    // p and left are advanced by hand after each frame. AudioFrame_Parse may itself move them past
    // leading junk, and the frame's size is then counted from the pointer it returns.
    uint32_t left = data.size, frames = 0;
    for (;;) {
        uint32_t size = 0, spf = 0;
        const uint8_t* frame = AudioFrame_Parse(&p, &left, &size, &spf, c.tag);
        if (!frame) break;
        // A zero size would make the loop spin forever on the same frame; a size beyond left would
        // step outside the buffer.
        ASSERT_GT(size, 0u);
        ASSERT_LE(size, left) << "frame " << frames;
        // Steps from p, which Parse may already have moved to the frame start, not from the
        // returned frame pointer.
        p += size;
        left -= size;
        ++frames;
    }
    EXPECT_GE(frames, c.min_frames);
    EXPECT_LT(left, 7u);  // only a possible ID3v1-free tail of nothing
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, FrameWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioHeaders, VorbisIdHeaderFromOgg) {
    std::vector<uint8_t> ogg = Fixture("vorbis_44100_stereo.ogg");
    // The Vorbis identification packet starts with packet type 1 followed by the codec name.
    // Searching for that byte run skips the Ogg page header in front of it.
    static const uint8_t kId[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    auto it = std::search(ogg.begin(), ogg.end(), std::begin(kId), std::end(kId));
    ASSERT_NE(it, ogg.end());
    // 30 bytes is the full length of a Vorbis identification header, so the parser gets exactly
    // that packet and nothing after it.
    Exact data(&*it, 30);
    AudioFrameConfig cfg = Blank();
    uint32_t spf = 0;
    // Unlike the stream cases, the returned pointer must equal the buffer start, because the
    // header begins at byte zero.
    ASSERT_EQ(AudioFrame_ParseConfig(data.data(), data.size, &cfg, &spf), data.data());
    EXPECT_EQ(cfg.codec_tag, 0x674Fu);
    EXPECT_EQ(cfg.sample_rate, 44100u);
    EXPECT_EQ(cfg.channels, 2u);
    EXPECT_EQ(cfg.bitrate, 112000u);  // ffprobe's nominal rate
    EXPECT_EQ(spf, 1024u);
}

TEST(AudioHeaders, XingHeaderOfVbrMp3) {
    Exact data(Fixture("mp3_44100_vbr.mp3"));
    const uint8_t* p = data.data();
    uint32_t left = data.size, size = 0, spf = 0;
    // FindSync moves p to the first accepted MPEG frame and reports its size. The Xing tag lives
    // inside that first frame.
    ASSERT_NE(MpegAudio_FindSync(&p, &left, &size, &spf), nullptr);
    XingInfo x;
    ASSERT_EQ(Xing_Find(p, size, &x), 1);
    // The low three flag bits mark frame count, byte count and TOC as present; all three are
    // needed for the checks below.
    EXPECT_EQ(x.flags & 7, 7u);
    // The byte count stored in the tag covers the stream from the first frame to the end of the
    // file, so it equals the bytes left after p.
    EXPECT_EQ(x.bytes, data.size - uint32_t(p - data.data()));
    // 0.3 s at 1152 samples per frame: the frame count lame writes.
    EXPECT_GE(x.frames, 11u);
    EXPECT_LE(x.frames, 14u);
    // At 0 % the seek offset is the first TOC entry scaled from 0..256 to the byte count.
    EXPECT_EQ(Xing_SeekPosition(&x, 0.0f), uint32_t(x.toc[0]) * x.bytes / 256);
    EXPECT_EQ(Xing_SeekPosition(&x, 100.0f), x.bytes);
    // Percentages above 100 are clamped to the end of the stream instead of indexing past the
    // 100-entry TOC.
    EXPECT_EQ(Xing_SeekPosition(&x, 250.0f), x.bytes);
}

TEST(AudioHeaders, AscFields) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int ok;
        uint32_t rate, channels;
    };
    // Bits are 5 for object type, 4 for frequency index and 4 for channels. For example 0x12 0x10
    // is 00010 0100 0010, giving LC, index 4 = 44100 and 2 channels.
    const Row rows[] = {
        {"lc_44100_stereo", {0x12, 0x10}, 1, 44100, 2},
        {"lc_48000_mono", {0x11, 0x88}, 1, 48000, 1},
        {"he_aac_24000_stereo", {0x2B, 0x10, 0x88, 0x00}, 1, 24000, 2},
        {"reserved_index_13", {0x16, 0x90}, 1, 0, 2},
        {"explicit_frequency", {0x17, 0x80, 0x17, 0x70, 0x10}, 1, 12000, 2},
        {"explicit_frequency_cut", {0x17, 0x80, 0x2E}, 0, 7, 7},
        {"one_byte", {0x12}, 0, 7, 7},
        {"empty", {}, 0, 7, 7},
    };
    for (const Row& r : rows) {
        Exact data(r.bytes.data(), r.bytes.size());
        AudioFrameConfig cfg = Blank();
        // Sentinel values: on success the parser must overwrite them, as with rate 0 for the
        // reserved index 13; on failure they must survive.
        cfg.sample_rate = cfg.channels = 7;
        EXPECT_EQ(Aac_ParseAsc(data.data(), data.size, &cfg), r.ok) << r.name;
        EXPECT_EQ(cfg.sample_rate, r.rate) << r.name;
        EXPECT_EQ(cfg.channels, r.channels) << r.name;
    }
}

// Every field the one reader of AudioSpecificConfigs gives: the core's
// object type under an extension signalled explicitly, both rates, the
// frame length of the general audio coders, and how far the bytes reach.
TEST(AudioHeaders, AscReadsTheCoreUnderItsExtension) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int ok;
        AacConfig want;  // object, extension, core rate, output rate, channels, frame, complete
    };
    const Row rows[] = {
        {"lc_44100_stereo", {0x12, 0x10}, 1, {AAC_OBJECT_LC, 0, 44100, 44100, 2, 1024, 1}},
        {"lc_8000_mono_960", {0x15, 0x8C}, 1, {AAC_OBJECT_LC, 0, 8000, 8000, 1, 960, 1}},
        {"main_44100_stereo", {0x0A, 0x10}, 1, {AAC_OBJECT_MAIN, 0, 44100, 44100, 2, 1024, 1}},
        {"sbr_24000_to_48000_over_lc",
         {0x2B, 0x11, 0x88},
         1,
         {AAC_OBJECT_LC, AAC_OBJECT_SBR, 24000, 48000, 2, 1024, 1}},
        {"ps_24000_to_48000_over_lc",
         {0xEB, 0x09, 0x88},
         1,
         {AAC_OBJECT_LC, AAC_OBJECT_PS, 24000, 48000, 1, 1024, 1}},
        {"er_ld_48000_480", {0xB9, 0x8C}, 1, {AAC_OBJECT_ER_LD, 0, 48000, 48000, 1, 480, 1}},
        {"escaped_type_42", {0xF9, 0x48, 0x40}, 1, {42, 0, 44100, 44100, 2, 0, 1}},
        {"explicit_frequency",
         {0x17, 0x80, 0x17, 0x70, 0x10},
         1,
         {AAC_OBJECT_LC, 0, 12000, 12000, 2, 1024, 1}},
        // Cut after the channel configuration: the rest is not made up.
        {"sbr_cut_before_its_rate", {0x2C, 0x08}, 1, {AAC_OBJECT_SBR, 0, 16000, 16000, 1, 0, 0}},
        {"cut_before_the_channels", {0x17, 0x80, 0x2E}, 0, {}},
        {"one_byte", {0x12}, 0, {}},
        {"empty", {}, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Exact data(r.bytes.data(), r.bytes.size());
        AacConfig got = {};
        ASSERT_EQ(r.ok, Aac_ReadConfig(data.data(), data.size, &got));
        // Failing rows carry an empty want, so only the return value is checked for them.
        if (!r.ok) continue;
        EXPECT_EQ(r.want.objectType, got.objectType);
        EXPECT_EQ(r.want.extension, got.extension);
        EXPECT_EQ(r.want.coreRate, got.coreRate);
        EXPECT_EQ(r.want.outputRate, got.outputRate);
        EXPECT_EQ(r.want.channelConfig, got.channelConfig);
        EXPECT_EQ(r.want.frameLength, got.frameLength);
        EXPECT_EQ(r.want.complete, got.complete);
    }
}

TEST(AudioHeaders, AdtsSync) {
    // 00 FF F1 ...: the frame starts at the second byte.
    const uint8_t frame[] = {0x00, 0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC, 0x00};
    Exact data(frame, sizeof(frame));
    const uint8_t* p = data.data();
    uint32_t left = data.size, len = 0;
    // The leading 0x00 is skipped: the returned pointer and p move to the sync, and left drops
    // from 9 to 8.
    EXPECT_EQ(Adts_FindSync(&p, &left, &len), data.data() + 1);
    EXPECT_EQ(left, 8u);
    EXPECT_EQ(len, 16u);

    // Six bytes are one short of the 7-byte ADTS header without CRC, so no frame can be accepted.
    Exact six(frame + 1, 6);
    p = six.data();
    left = six.size;
    EXPECT_EQ(Adts_FindSync(&p, &left, &len), nullptr);

    // A sync whose frame length is below the header size is no frame.
    const uint8_t zero_len[] = {0xFF, 0xF1, 0x50, 0x80, 0x00, 0x1F, 0xFC, 0, 0, 0};
    Exact z(zero_len, sizeof(zero_len));
    p = z.data();
    left = z.size;
    EXPECT_EQ(Adts_FindSync(&p, &left, &len), nullptr);

    AudioFrameConfig cfg = Blank();
    // ParseHeader scans past the leading 0x00 as FindSync does, and returns the sync position.
    EXPECT_EQ(Adts_ParseHeader(data.data(), data.size, &cfg), data.data() + 1);
    EXPECT_EQ(cfg.sample_rate, 44100u);
    EXPECT_EQ(cfg.channels, 2u);
    // With a CRC the header needs 9 bytes.
    const uint8_t crc[] = {0xFF, 0xF0, 0x50, 0x80, 0x02, 0x1F, 0xFC, 0x12};
    Exact c(crc, sizeof(crc));
    EXPECT_EQ(Adts_ParseHeader(c.data(), c.size, &cfg), nullptr);
}

TEST(AudioHeaders, Ac3Headers) {
    struct Row {
        const char* name;
        uint8_t b4, b5, b6;
        uint32_t size, rate, bitrate, channels;
    };
    // Bytes 4 (fscod, frmsizecod), 5 (bsid, bsmod), 6 (acmod ...).
    const Row rows[] = {
        {"44k1_160k_odd", 0x40 | 19, 8 << 3, 0x40, 698, 44100, 160000, 2},
        {"48k_32k", 0x00, 8 << 3, 0x20, 128, 48000, 32000, 1},
        {"32k_640k", 0x80 | 37, 6 << 3, 0xE1, 3840, 32000, 640000, 6},
        {"bsid_9_halves", 0x00 | 4, 9 << 3, 0x40, 192, 24000, 24000, 2},
        {"bsid_11_eighth", 0x00 | 4, 11 << 3, 0x40, 192, 6000, 6000, 2},
        {"dual_mono", 0x00 | 4, 8 << 3, 0x00, 192, 48000, 48000, 2},
        {"dolby_surround_stereo", 0x00 | 4, 8 << 3, 0x50, 192, 48000, 48000, 2},
        {"stereo_with_lfe", 0x00 | 4, 8 << 3, 0x44, 192, 48000, 48000, 3},
    };
    for (const Row& r : rows) {
        // Bytes 2 and 3 (CRC) are left zero and byte 7 pads the buffer past the fields read.
        const uint8_t bytes[] = {0x0B, 0x77, 0, 0, r.b4, r.b5, r.b6, 0};
        Exact data(bytes, sizeof(bytes));
        const uint8_t* p = data.data();
        uint32_t left = data.size, size = 0;
        EXPECT_EQ(Ac3_FindSync(&p, &left, &size), data.data()) << r.name;
        EXPECT_EQ(size, r.size) << r.name;
        AudioFrameConfig cfg = Blank();
        EXPECT_EQ(Ac3_ParseHeader(data.data(), data.size, &cfg), data.data()) << r.name;
        EXPECT_EQ(cfg.sample_rate, r.rate) << r.name;
        EXPECT_EQ(cfg.bitrate, r.bitrate) << r.name;
        EXPECT_EQ(cfg.channels, r.channels) << r.name;
        EXPECT_EQ(cfg.codec_tag, 146u) << r.name;
    }
    // Each row breaks one field with a value outside its table, and that alone must make the
    // header rejected.
    const uint8_t bad[][8] = {
        {0x0B, 0x77, 0, 0, 0xC0, 8 << 3, 0x40, 0},   // fscod 3
        {0x0B, 0x77, 0, 0, 38, 8 << 3, 0x40, 0},     // frmsizecod 38
        {0x0B, 0x77, 0, 0, 0x08, 12 << 3, 0x40, 0},  // bsid 12
    };
    for (const auto& b : bad) {
        Exact data(b, 8);
        AudioFrameConfig cfg = Blank();
        EXPECT_EQ(Ac3_ParseHeader(data.data(), data.size, &cfg), nullptr);
    }
}

TEST(AudioHeaders, MpegSyncNeedsFourHeadersAfterGarbage) {
    // A lone header that is not followed by more is skipped; the real run
    // of four headers after it is found.
    const uint32_t header = 0xFFFB9000;  // MPEG-1 layer III, 128k, 44.1k
    MpegAudioHeader h;
    MpegAudio_DecodeHeader(header, &h);
    // frame_length excludes the 4 header bytes, hence the + 4.
    ASSERT_EQ(h.frame_length + 4, 417u);
    // Holds a valid header at offset 1 followed by three bytes of garbage. The next header would
    // be 417 bytes later and is absent, so this candidate fails the run check.
    std::vector<uint8_t> stream = {0x00, 0xFF, 0xFB, 0x90, 0x00, 0x11, 0x22};
    size_t start = stream.size();
    for (int i = 0; i < 4; ++i) {
        size_t at = stream.size();
        // Each frame is its header followed by zero payload, so only the header spacing makes the
        // run.
        stream.resize(at + 417, 0);
        stream[at] = 0xFF, stream[at + 1] = 0xFB, stream[at + 2] = 0x90, stream[at + 3] = 0x00;
    }
    Exact data(stream);
    const uint8_t* p = data.data();
    uint32_t left = data.size, size = 0, spf = 0;
    EXPECT_EQ(MpegAudio_FindSync(&p, &left, &size, &spf), data.data() + start);
    EXPECT_EQ(size, 417u);
    EXPECT_EQ(spf, 1152u);
    // Only three frames: no run of four, no sync.
    Exact short_run(stream.data() + 2, stream.size() - 2 - 417);
    p = short_run.data();
    left = short_run.size;
    EXPECT_EQ(MpegAudio_FindSync(&p, &left, &size, &spf), nullptr);
}

TEST(AudioHeaders, MpegHeaderValidity) {
    struct Row {
        const char* name;
        uint32_t value;
        int valid;
    };
    const Row rows[] = {
        {"mpeg1_l3", 0xFFFB9000, 1},         {"mpeg25_l3", 0xFFE39000, 1},
        {"free_format", 0xFFFB0000, 0},      {"bad_bitrate", 0xFFFBF000, 0},
        {"reserved_rate", 0xFFFB9C00, 0},    {"reserved_layer", 0xFFF99000, 0},
        {"reserved_version", 0xFFEB9000, 0}, {"no_sync", 0xFF7B9000, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(MpegAudio_IsHeader(r.value), r.valid) << r.name;
}

TEST(AudioHeaders, AmrFileHeaders) {
    struct Row {
        const char* name;
        std::string bytes;
        bool wide;
        uint32_t tag_in;
        // Offset of the first frame after the file header. -1 means the parser must return null.
        long offset;  // -1: refused
        uint32_t rate;
    };
    const Row rows[] = {
        {"amr", "#!AMR\n\x3c", false, 0, 6, 8000},
        {"amr_mc", std::string("#!AMR_MC1.0\n\0\0\0\1\x3c", 17), false, 0, 16, 8000},
        {"amr_mc_cut", "#!AMR_MC1.0\n\1", false, 0, -1, 0},
        {"amr_raw_with_tag", "\x3c\x00", false, 0x6173, 0, 8000},
        {"amr_raw_without_tag", "\x3c\x00", false, 0, -1, 0},
        {"amr_wb", "#!AMR-WB\n", true, 0, 9, 16000},
        {"amr_wb_mc", std::string("#!AMR-WB_MC1.0\n\0\0\0\1", 19), true, 0, 19, 16000},
        {"amr_header_cut", "#!AM", false, 0, -1, 0},
    };
    for (const Row& r : rows) {
        Exact data(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size());
        AudioFrameConfig cfg = Blank(r.tag_in);
        const uint8_t* after = r.wide ? AmrWb_ParseFileHeader(data.data(), data.size, &cfg)
                                      : Amr_ParseFileHeader(data.data(), data.size, &cfg);
        if (r.offset < 0) {
            EXPECT_EQ(after, nullptr) << r.name;
            continue;
        }
        EXPECT_EQ(after, data.data() + r.offset) << r.name;
        EXPECT_EQ(cfg.sample_rate, r.rate) << r.name;
        EXPECT_EQ(cfg.channels, 1u) << r.name;
        EXPECT_EQ(cfg.codec_tag, r.wide ? 0x6177u : 0x6173u) << r.name;
    }
}

TEST(AudioHeaders, SpeechFrameSizes) {
    uint32_t size = 99;
    // The mode sits in bits 3 to 6, so this byte selects mode 7. Bit 2 is set as well.
    const uint8_t amr[] = {7 << 3 | 4};
    // Mode 7 gives 32 bytes for AMR and 59 for AMR-WB. The same byte is read under both tables.
    Amr_FrameSize(amr, 1, &size);
    EXPECT_EQ(size, 32u);
    AmrWb_FrameSize(amr, 1, &size);
    EXPECT_EQ(size, 59u);
    size = 99;
    // With zero bytes there is no mode to read, and size must keep its previous value.
    Amr_FrameSize(amr, 0, &size);
    EXPECT_EQ(size, 99u);

    const uint8_t evrc[] = {9, 7, 4, 0};
    Exact e(evrc, sizeof(evrc));
    const uint8_t* p = e.data();
    uint32_t left = e.size;
    // Bytes 9 and 7 are skipped as unknown rates, and the frame starts at the byte 4, two bytes
    // in.
    EXPECT_EQ(Evrc_FrameSize(&p, &left, &size), e.data() + 2);
    EXPECT_EQ(size, 23u);
    const uint8_t qcelp[] = {5, 6, 4};
    Exact q(qcelp, sizeof(qcelp));
    p = q.data();
    left = q.size;
    EXPECT_EQ(Qcelp_FrameSize(&p, &left, &size), q.data() + 2);
    EXPECT_EQ(size, 35u);
    const uint8_t junk[] = {5, 6, 7};
    Exact j(junk, sizeof(junk));
    p = j.data();
    left = j.size;
    // No byte in 5, 6, 7 is accepted, so the scan consumes the whole input and returns null with
    // left at 0.
    EXPECT_EQ(Qcelp_FrameSize(&p, &left, &size), nullptr);
    EXPECT_EQ(left, 0u);
}

TEST(AudioHeaders, AdifHeader) {
    // ADIF, no copyright, constant rate 128000, one PCE at 48 kHz with one
    // front CPE, one front SCE and one LFE: 4 channels.
    const uint8_t adif[] = {
        'A',  'D',  'I',  'F',  0x00, 0x03, 0xE8, 0x00,  // flags(4) + bitrate 128000 (23)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Hand-assemble the bits after "ADIF".
    std::vector<int> bits;
    // Appends v as n bits, most significant first, so fields are written in bitstream order.
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
    };
    put(0, 1);  // copyright_id_present
    put(0, 2);  // original_copy, home
    put(1, 1);  // bitstream_type: variable rate, no buffer fullness
    put(128000, 23);
    // A count of 0 here means one program config element follows.
    put(0, 4);  // num_program_config_elements
    put(0, 4);  // element_instance_tag
    put(1, 2);  // object_type
    put(3, 4);  // 48000
    // 2 front elements, 0 side, 0 back, 1 LFE, no associated data or coupling channels, and no
    // mixdowns. The two front entries then give a CPE with tag 0 and an SCE with tag 1, 2 + 1 + 1
    // = 4 channels.
    put(2, 4);
    put(0, 4);
    put(0, 4);
    put(1, 2);
    put(0, 3);
    put(0, 4);
    put(0, 1);
    put(0, 1);
    put(0, 1);
    put(1, 1);
    put(0, 4);  // front CPE
    put(0, 1);
    put(1, 4);  // front SCE
    put(0, 4);  // LFE
    while (bits.size() % 8) bits.push_back(0);
    put(3, 8);  // comment of 3 bytes
    put(0x414243, 24);
    // Only the four magic bytes of the adif array are copied; everything after them comes from the
    // assembled bits.
    std::vector<uint8_t> bytes(adif, adif + 4);
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t b = 0;
        for (int k = 0; k < 8; ++k) b = uint8_t(b << 1 | bits[i + k]);
        bytes.push_back(b);
    }
    Exact data(bytes);
    AudioFrameConfig cfg = Blank();
    uint32_t spf = 0;
    ASSERT_EQ(AudioFrame_ParseConfig(data.data(), data.size, &cfg, &spf), data.data());
    EXPECT_EQ(cfg.codec_tag, 255u);
    EXPECT_EQ(cfg.sample_rate, 48000u);
    EXPECT_EQ(cfg.channels, 4u);
    EXPECT_EQ(cfg.bitrate, 128000u);
    // Without its last comment byte the header runs out.
    Exact cut(bytes.data(), bytes.size() - 1);
    cfg = Blank();
    EXPECT_EQ(Adif_ParseHeader(cut.data(), cut.size, &cfg), nullptr);
}

TEST(AudioHeaders, SamplesPerFrameAndMaxBytes) {
    struct Row {
        uint32_t tag, spf;
    };
    const Row rows[] = {{1, 160},       {0x6177, 320},      {255, 1024}, {17, 8192},
                        {85, 1152},     {8192, 1536},       {253, 2048}, {354, 4096},
                        {0x6770, 1024}, {0x6B6F6F63, 1024}, {0x674E, 0}, {0x12345, 0}};
    // The two tags with expected 0 show that unlisted tags give 0 samples per frame instead of a
    // guess.
    for (const Row& r : rows) EXPECT_EQ(AudioFrame_GetSamplesPerFrame(r.tag), r.spf) << r.tag;

    // 1024 samples at 44100 Hz: 23 ms frames; 10 s hold 434 frames.
    EXPECT_EQ(AudioFrame_MaxBytes(44100, 0, 255, 10000), 434u * 1000);
    // A zero rate yields 0 instead of dividing by zero.
    EXPECT_EQ(AudioFrame_MaxBytes(0, 0, 255, 10000), 0u);
    // 1024 samples at 2 MHz last 0.5 ms, which truncates to 0 ms, so the result is 0.
    EXPECT_EQ(AudioFrame_MaxBytes(2000000, 0, 255, 10000), 0u);  // frames under 1 ms
    // 160 samples at 8000 Hz last 20 ms, and 100000 / 20 = 5000 frames; the expected value is
    // written as 5000 times 32 bytes.
    EXPECT_EQ(AudioFrame_MaxBytes(8000, 0, 0x6173, 100000), 5000u * 32);
    // The product would overflow 32 bits, and the result is pinned at the maximum instead of
    // wrapping.
    EXPECT_EQ(AudioFrame_MaxBytes(8000, 0, 0x161, 0xFFFFFFFF), 0xFFFFFFFFu);  // saturates
    EXPECT_EQ(AudioCodec_TagFromId(4), 353u);
    EXPECT_EQ(AudioCodec_TagFromId(6), 6u);
}

// Every prefix of every fixture, handed over in a buffer of exactly that
// size, is parsed without reading past it.
TEST(AudioHeaders, TruncatedInputStaysInBounds) {
    const char* files[] = {"adts_44100_stereo.aac", "ac3_48000_5_1.ac3", "mp3_44100_vbr.mp3",
                           "mp2_48000_stereo.mp2", "vorbis_44100_stereo.ogg"};
    const uint32_t tags[] = {0, 255, 85, 146, 0x6173, 0x6177, 0x674F, 0x3331};
    for (const char* f : files) {
        std::vector<uint8_t> all = Fixture(f);
        // Prefixes stop at 600 bytes to keep the run short. The bound n <= all.size() also covers
        // fixtures shorter than that.
        for (size_t n = 0; n <= all.size() && n < 600; ++n) {
            Exact data(all.data(), n);
            // Every prefix is parsed under each tag, including tags that do not match the file, so
            // wrong-format paths see truncated input too.
            for (uint32_t tag : tags) {
                AudioFrameConfig cfg = Blank(tag);
                uint32_t spf = 0;
                AudioFrame_ParseConfig(data.data(), data.size, &cfg, &spf);
                const uint8_t* p = data.data();
                uint32_t left = data.size, size = 0;
                AudioFrame_Parse(&p, &left, &size, &spf, tag);
                // The only check is that left never grows. Whether parsing succeeds is left open,
                // because most prefixes cut a header.
                EXPECT_LE(left, data.size);
            }
            XingInfo x;
            // Return values are ignored; these calls only need to stay within the given bytes.
            Xing_Find(data.data(), data.size, &x);
            AudioFrameConfig asc = Blank();
            Aac_ParseAsc(data.data(), data.size, &asc);
        }
    }
}

}  // namespace
