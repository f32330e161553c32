// Video decoder wrapper with its MPEG-4 and raw YUV adapters.
#include "engine/decode/video_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/decode/mp4v_adapter.h"
#include "tests/codecs/video/bitwriter.h"
#include "tests/support/files.h"

namespace {

VideoTrackInfo Track(uint32_t fourcc, uint32_t w, uint32_t h, const std::vector<uint8_t>& config,
                     uint32_t rate = 30000) {
    VideoTrackInfo t = {};
    t.codec = fourcc;
    t.width = w;
    t.height = h;
    t.frameRate = rate;
    t.bitsPerPixel = 12;
    if (!config.empty())
        memcpy(t.config, config.data(),
               config.size() < sizeof t.config ? config.size() : sizeof t.config);
    t.configLength = uint32_t(config.size());
    return t;
}

MediaSample Sample(std::vector<uint8_t>& bytes, uint32_t time) {
    MediaSample s = {};
    s.data = bytes.data();
    s.length = uint32_t(bytes.size());
    s.capacity = s.length;
    s.time = time;
    s.type = TRACK_TYPE_VIDEO;
    return s;
}

std::vector<uint8_t> VolBytes() {
    BitWriter w;
    WriteVol(&w, VolOptions());
    return w.bytes();
}

std::vector<uint8_t> NotCoded(int type, int inc) {
    BitWriter w;
    WriteNotCodedVop(&w, type, 0, inc, 5);
    return w.bytes();
}

TEST(VideoDecoderWrapper, CreateChoosesAdapter) {
    struct Row {
        const char* name;
        uint32_t fourcc;
        PlayerResult result;
    } rows[] = {
        {"MP4V", VideoFourCC('M', 'P', '4', 'V'), 0},
        {"XVID", VideoFourCC('X', 'V', 'I', 'D'), 0},
        {"AVC1 unsupported", VideoFourCC('A', 'V', 'C', '1'), PLAYER_E_UNSUPPORTED_VIDEO_CODEC},
        {"YUY2", VideoFourCC('Y', 'U', 'Y', '2'), 0},
        {"raw 0", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VideoTrackInfo t = Track(r.fourcc, 176, 144, VolBytes());
        VideoDecoder* d = nullptr;
        EXPECT_EQ(VideoDecoder_Create(&d, nullptr, &t, 1), r.result);
        EXPECT_EQ(d != nullptr, r.result == 0);
        if (d) {
            EXPECT_EQ(t.width, 176u);
            EXPECT_EQ(t.height, 144u);
            VideoDecoder_Destroy(d);
        }
    }
    // A VOL whose size the track record does not know, and a broken one.
    VideoTrackInfo unknown = Track(VideoFourCC('M', 'P', '4', 'V'), 0, 0, VolBytes());
    VideoDecoder* d = nullptr;
    ASSERT_EQ(VideoDecoder_Create(&d, nullptr, &unknown, 1), 0);
    EXPECT_EQ(unknown.width, 176u);
    EXPECT_EQ(unknown.outputFourCC, VideoFourCC('I', '4', '2', '0'));
    VideoDecoder_Destroy(d);
    VideoTrackInfo tooSmall = Track(VideoFourCC('M', 'P', '4', 'V'), 64, 64, VolBytes());
    EXPECT_EQ(VideoDecoder_Create(&d, nullptr, &tooSmall, 1), PLAYER_E_VIDEO_DECODER_INIT);
}

TEST(VideoDecoderWrapper, KeyFrameGateAfterFlush) {
    VideoTrackInfo t = Track(VideoFourCC('M', 'P', '4', 'V'), 176, 144, VolBytes());
    VideoDecoder* d = nullptr;
    ASSERT_EQ(VideoDecoder_Create(&d, nullptr, &t, 1), 0);
    std::vector<uint8_t> p = NotCoded(1, 1), i = NotCoded(0, 2), p2 = NotCoded(1, 3);
    MediaSample sp = Sample(p, 40);
    EXPECT_EQ(VideoDecoder_Decode(d, &sp), PLAYER_E_FRAME_LATE);
    EXPECT_EQ(sp.length, 0u);
    MediaSample si = Sample(i, 80);
    EXPECT_EQ(VideoDecoder_Decode(d, &si), 0);
    DecodedFrame f = {};
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &si, &f), 0);
    EXPECT_EQ(f.y, nullptr);  // the first packet after a flush gives no picture
    MediaSample sp2 = Sample(p2, 120);
    EXPECT_EQ(VideoDecoder_Decode(d, &sp2), 0);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &sp2, &f), 0);
    ASSERT_NE(f.y, nullptr);
    EXPECT_EQ(f.time, 80u);  // the picture leaving carries the previous packet's time
    EXPECT_EQ(f.stride, 176u);
    MediaSample empty = {};
    EXPECT_EQ(VideoDecoder_Decode(d, &empty), PLAYER_E_FRAME_LATE);
    VideoDecoder_Flush(d);
    std::vector<uint8_t> p3 = NotCoded(1, 4);
    MediaSample sp3 = Sample(p3, 160);
    EXPECT_EQ(VideoDecoder_Decode(d, &sp3), PLAYER_E_FRAME_LATE);
    VideoDecoder_Destroy(d);
}

// Outside a packed stream (whose user data marks it: a P-picture and the
// B-picture shown before it share an access unit there) a sample is one
// picture, and what follows it (the start codes a damaged sector brings,
// say) is dropped, at every frame rate.
TEST(VideoDecoderWrapper, TwoPicturesInOnePacket) {
    for (uint32_t rate : {25000u, 0u}) {
        SCOPED_TRACE(rate);
        VideoTrackInfo t = Track(VideoFourCC('M', 'P', '4', 'V'), 176, 144, VolBytes(), rate);
        VideoDecoder* d = nullptr;
        ASSERT_EQ(VideoDecoder_Create(&d, nullptr, &t, 1), 0);
        std::vector<uint8_t> both = NotCoded(0, 0);
        std::vector<uint8_t> second = NotCoded(1, 1);
        both.insert(both.end(), second.begin(), second.end());
        MediaSample s = Sample(both, 1000);
        DecodedFrame f = {};
        EXPECT_EQ(VideoDecoder_DecodePacket(d, &s, &f), 0);
        EXPECT_EQ(s.length, 0u);
        EXPECT_EQ(s.time, 1000u);
        VideoDecoder_Destroy(d);
    }
}

// A sample whose picture a damaged sector took gives no picture; the
// picture held back keeps its own time, and comes out at the next sample.
TEST(VideoDecoderWrapper, SampleWithoutAPictureStart) {
    VideoTrackInfo t = Track(VideoFourCC('M', 'P', '4', 'V'), 176, 144, VolBytes());
    VideoDecoder* d = nullptr;
    ASSERT_EQ(VideoDecoder_Create(&d, nullptr, &t, 1), 0);
    std::vector<uint8_t> i = NotCoded(0, 0), p1 = NotCoded(1, 1), p3 = NotCoded(1, 3);
    std::vector<uint8_t> lost = {0x5A, 0x17, 0x00, 0x42, 0xFF, 0xFF, 0x00, 0x00, 0x37, 0x81};
    DecodedFrame f = {};
    MediaSample si = Sample(i, 0), s1 = Sample(p1, 40), s2 = Sample(lost, 80), s3 = Sample(p3, 120);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &si, &f), 0);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &s1, &f), 0);
    ASSERT_NE(f.y, nullptr);
    EXPECT_EQ(f.time, 0u);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &s2, &f), 0);
    EXPECT_EQ(f.y, nullptr);
    EXPECT_EQ(s2.length, 0u);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &s3, &f), 0);
    ASSERT_NE(f.y, nullptr);
    EXPECT_EQ(f.time, 40u);  // the picture of the sample at 40 ms, at its time
    VideoDecoder_Destroy(d);
}

TEST(VideoDecoderWrapper, DecodesAStream) {
    const std::string path = std::string(DC_TESTDATA) + "/video/mpeg4_ip_short.m4v";
    std::vector<uint8_t> s;
    ASSERT_TRUE(testsupport::ReadFileBytes(path, &s))
        << "no " << path << " (tests/codecs/video/make_streams.sh makes it)";
    std::vector<size_t> vops;
    for (size_t i = 0; i + 3 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == 0xB6) vops.push_back(i);
    ASSERT_GT(vops.size(), 10u);
    std::vector<uint8_t> config(s.begin(), s.begin() + long(vops[0]));
    VideoTrackInfo t = Track(VideoFourCC('M', 'P', '4', 'V'), 352, 288, config);
    VideoDecoder* d = nullptr;
    ASSERT_EQ(VideoDecoder_Create(&d, nullptr, &t, 1), 0);
    int pictures = 0;
    uint32_t last = 0;
    for (size_t k = 0; k < vops.size(); ++k) {
        size_t end = k + 1 < vops.size() ? vops[k + 1] : s.size();
        std::vector<uint8_t> unit(s.begin() + long(vops[k]), s.begin() + long(end));
        MediaSample m = Sample(unit, uint32_t(k * 40));
        if (VideoDecoder_Decode(d, &m) != 0) continue;
        PlayerResult r;
        do {
            DecodedFrame f = {};
            r = VideoDecoder_DecodePacket(d, &m, &f);
            if (f.y) {
                ++pictures;
                EXPECT_GE(f.time, last);
                last = f.time;
            }
        } while (r == PLAYER_E_PACKET_PENDING);
    }
    EXPECT_EQ(pictures, int(vops.size()) - 1);
    VideoDecoder_Destroy(d);
}

TEST(VideoDecoderWrapper, RawYuv) {
    const int w = 8, h = 4;
    VideoTrackInfo t = Track(VideoFourCC('Y', 'U', 'Y', '2'), w, h, {});
    VideoDecoder* d = nullptr;
    ASSERT_EQ(VideoDecoder_Create(&d, nullptr, &t, 1), 0);
    EXPECT_EQ(t.outputFourCC, VideoFourCC('I', '4', '2', '0'));
    std::vector<uint8_t> yuy2(size_t(2 * w * h));
    for (size_t i = 0; i < yuy2.size(); ++i) yuy2[i] = uint8_t(i);
    MediaSample m = Sample(yuy2, 500);
    DecodedFrame f = {};
    EXPECT_EQ(VideoDecoder_Decode(d, &m), 0);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &m, &f), 0);
    ASSERT_NE(f.y, nullptr);
    EXPECT_EQ(f.y[1], yuy2[2]);
    EXPECT_EQ(f.u[0], yuy2[1]);
    EXPECT_EQ(f.v - f.u, w * h / 4);
    EXPECT_EQ(f.time, 500u);
    EXPECT_EQ(f.stride, uint32_t(w));
    // A sample shorter than a picture is dropped, not read past its end.
    std::vector<uint8_t> shortSample(10);
    MediaSample ms = Sample(shortSample, 540);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &ms, &f), PLAYER_E_STREAM_SYNTAX);
    VideoDecoder_Destroy(d);
    // YV12 keeps its FourCC and is used in place.
    VideoTrackInfo yv = Track(VideoFourCC('Y', 'V', '1', '2'), w, h, {});
    ASSERT_EQ(VideoDecoder_Create(&d, nullptr, &yv, 1), 0);
    EXPECT_EQ(yv.outputFourCC, VideoFourCC('Y', 'V', '1', '2'));
    std::vector<uint8_t> planar(size_t(w * h * 3 / 2), 7);
    MediaSample mp = Sample(planar, 0);
    EXPECT_EQ(VideoDecoder_DecodePacket(d, &mp, &f), 0);
    EXPECT_EQ(f.y, planar.data());
    VideoDecoder_Destroy(d);
}

TEST(VideoDecoderWrapper, FrameDuration) {
    EXPECT_EQ(VideoDecoder_FrameDuration(30000), 33u);
    EXPECT_EQ(VideoDecoder_FrameDuration(29970), 33u);
    EXPECT_EQ(VideoDecoder_FrameDuration(25000), 40u);
    EXPECT_EQ(VideoDecoder_FrameDuration(0), 0u);
}

}  // namespace

// ---- whole streams: the end, seeks, padded samples

namespace drain {

struct Stream {
    std::vector<std::vector<uint8_t>> units;  // access units in decode order
    std::vector<int> types;                   // each unit's picture type: 0 I, 1 P, 2 B, 3 S
    std::vector<uint8_t> config;
    std::vector<std::vector<uint8_t>> lumaRef;  // FFmpeg's decode, display order
};

constexpr uint32_t kW = 176, kH = 144, kFrameMs = 40;

// A stream and FFmpeg's decode of it, as make_drain_streams.sh leaves them;
// empty when they are missing.
Stream Make(const char* name, bool h263) {
    Stream s;
    const std::string path =
        std::string(DC_TESTDATA) + "/video_drain/" + name + (h263 ? ".h263" : ".m4v");
    std::vector<uint8_t> b, ref;
    if (!testsupport::ReadFileBytes(path, &b) ||
        !testsupport::ReadFileBytes(std::string(DC_TESTDATA) + "/video_drain/" + name + ".ref.yuv",
                                    &ref))
        return s;
    // MPEG-4: each VOP begins a unit, with the headers FFmpeg repeats before
    // key frames, as in an MP4 sample; H.263: each picture start code (byte
    // aligned, group number 0), its picture's type as FFmpeg reads it.
    std::vector<size_t> starts;
    bool inHeaders = false;
    size_t firstVop = 0;
    std::vector<uint8_t> types;
    if (h263 && !testsupport::ReadFileBytes(
                    std::string(DC_TESTDATA) + "/video_drain/" + name + ".types", &types))
        return s;
    for (uint8_t t : types)
        if (t == 'I' || t == 'P') s.types.push_back(t == 'I' ? 0 : 1);
    for (size_t i = 0; i + 4 < b.size(); ++i) {
        if (b[i] != 0 || b[i + 1] != 0) continue;
        if (h263) {
            if ((b[i + 2] & 0xFC) == 0x80) starts.push_back(i);
            continue;
        }
        if (b[i + 2] != 1) continue;
        if (!inHeaders) starts.push_back(i);
        inHeaders = b[i + 3] != 0xB6;
        if (!inHeaders) s.types.push_back(b[i + 4] >> 6);
        if (!inHeaders && !firstVop) firstVop = i;
    }
    if (starts.empty()) return s;
    if (!h263) s.config.assign(b.begin(), b.begin() + long(firstVop));
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t from = starts[k], to = k + 1 < starts.size() ? starts[k + 1] : b.size();
        s.units.emplace_back(b.begin() + long(from), b.begin() + long(to));
    }
    const size_t frame = kW * kH * 3 / 2;
    for (size_t at = 0; at + frame <= ref.size(); at += frame)
        s.lumaRef.emplace_back(ref.begin() + long(at), ref.begin() + long(at + kW * kH));
    return s;
}

struct Shown {
    uint32_t time;
    double distance;  // mean luma difference from FFmpeg's picture for that time
    double psnr;      // luma PSNR against it, dB
};

Shown Compare(const DecodedFrame& f, const std::vector<std::vector<uint8_t>>& refs) {
    const size_t i = f.time / kFrameMs;
    if (i >= refs.size()) return {f.time, 1e9, 0};
    double sum = 0, se = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const int d = int(f.y[y * f.stride + x]) - int(refs[i][y * kW + x]);
            sum += std::abs(d);
            se += d * d;
        }
    const double n = kW * kH;
    return {f.time, sum / n, se ? 10 * std::log10(255.0 * 255.0 * n / se) : 99};
}

// Bytes after the picture in every sample, as muxers and recorders leave
// them.
enum Padding { kNone, kZeros, kOnes, kUniform, kNoise };

std::vector<uint8_t> Padded(std::vector<uint8_t> unit, Padding p, size_t largest, uint32_t seed) {
    switch (p) {
        case kNone: break;
        case kZeros: unit.insert(unit.end(), 16, 0); break;
        case kOnes: unit.insert(unit.end(), 9, 0xFF); break;
        case kUniform: unit.resize(largest + 4, 0); break;  // every sample one size
        case kNoise: {
            // Bytes at random (fixed seed) with no start code prefix in them.
            uint32_t r = seed * 2654435761u + 1;
            for (int k = 0; k < 40; ++k) {
                r ^= r << 13;
                r ^= r >> 17;
                r ^= r << 5;
                unit.push_back(uint8_t(1 + r % 255));
            }
            break;
        }
    }
    return unit;
}

struct Play {
    const char* stream;  // made by make_drain_streams.sh
    bool h263 = false;
    Padding padding = kNone;
    // A seek: the units [before, beforeEnd) are decoded first, then the
    // decoder is flushed and play goes on from unit `from` (where the gate
    // waits for a key frame). Without one (before < 0) play starts at unit 0.
    int before = -1, beforeEnd = -1, from = 0;
    // Or from the first picture of this type (2 B, 3 S) at or after `from`,
    // where the encoder chooses the types.
    int fromType = -1;
};

struct Result {
    std::vector<Shown> shown;
    size_t firstKey = 0;   // the first unit decoded after the start
    size_t expected = 0;   // pictures that should come out from there on
    bool drained = false;  // the end-of-stream call gave a picture
};

// Plays a stream through the wrapper as the video path does: every packet
// through the key-frame gate, the rest of a packet decoded again, and the
// end-of-stream call at the end. Every picture from the first key frame on
// should come out, but for the B-pictures between the key frame and the
// next picture that others refer to, after a seek.
Result PlayStream(const Stream& s, const Play& p) {
    Result res;
    size_t largest = 0;
    for (const auto& u : s.units) largest = std::max(largest, u.size());
    std::vector<std::vector<uint8_t>> units;
    for (size_t k = 0; k < s.units.size(); ++k)
        units.push_back(Padded(s.units[k], p.padding, largest, uint32_t(k)));
    uint32_t fourcc = p.h263 ? VideoFourCC('H', '2', '6', '3') : VideoFourCC('M', 'P', '4', 'V');
    VideoTrackInfo t = Track(fourcc, kW, kH, s.config, 25000);
    MediaSample first = Sample(units[0], 0);
    VideoDecoder* d = nullptr;
    EXPECT_EQ(VideoDecoder_Create(&d, &first, &t, 1), 0);
    if (!d) return res;
    // One packet: the gate, then decoding until nothing of it is left.
    auto feed = [&](size_t k, bool keep) {
        std::vector<uint8_t> bytes = units[k];
        MediaSample m = Sample(bytes, uint32_t(k * kFrameMs));
        PlayerResult r;
        do {
            if (VideoDecoder_Decode(d, &m) != 0) return false;
            DecodedFrame f = {};
            r = VideoDecoder_DecodePacket(d, &m, &f);
            EXPECT_TRUE(r == 0 || r == PLAYER_E_PACKET_PENDING) << "unit " << k;
            if (f.y && keep) res.shown.push_back(Compare(f, s.lumaRef));
        } while (r == PLAYER_E_PACKET_PENDING);
        return true;
    };
    if (p.before >= 0) {
        for (int k = p.before; k < p.beforeEnd; ++k) feed(size_t(k), false);
        VideoDecoder_Flush(d);
        DecodedFrame stale = {};
        EXPECT_EQ(VideoDecoder_Drain(d, &stale), 0);
        EXPECT_EQ(stale.y, nullptr) << "a picture from before the seek came out";
    }
    res.firstKey = s.units.size();
    bool decodedOne = false;
    size_t from = size_t(p.from);
    while (p.fromType >= 0 && from < units.size() && s.types[from] != p.fromType) ++from;
    EXPECT_LT(from, units.size()) << "no picture of type " << p.fromType;
    for (size_t k = from; k < units.size(); ++k)
        if (feed(k, true) && !decodedOne) {
            decodedOne = true;
            res.firstKey = k;
        }
    DecodedFrame last = {};
    EXPECT_EQ(VideoDecoder_Drain(d, &last), 0);
    res.drained = last.y != nullptr;
    if (last.y) res.shown.push_back(Compare(last, s.lumaRef));
    DecodedFrame again = {};
    VideoDecoder_Drain(d, &again);
    EXPECT_EQ(again.y, nullptr) << "the held picture comes out once";
    VideoDecoder_Destroy(d);
    // After a seek, the B-pictures before the second picture that others
    // refer to have one of their pictures missing.
    int refs = 0;
    for (size_t k = res.firstKey; k < s.units.size(); ++k) {
        if (s.types[k] != 2) ++refs;
        if (s.types[k] != 2 || refs >= 2 || p.before < 0) ++res.expected;
    }
    return res;
}

// Every picture shown is FFmpeg's picture of its time, in order.
void ExpectEachAtItsTime(const char* name, const Result& r) {
    size_t right = 0;
    double worst = 99;
    for (const Shown& p : r.shown) {
        right += p.distance < 1.0;
        worst = std::min(worst, p.psnr);
    }
    printf("%-52s %2zu pictures (%2zu due), %2zu FFmpeg's of their time, worst %.1f dB\n", name,
           r.shown.size(), r.expected, right, worst);
    EXPECT_EQ(r.shown.size(), r.expected) << "pictures from the key frame on";
    for (size_t i = 0; i < r.shown.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(r.shown[i].time, r.shown[i - 1].time) << "picture " << i;
        }
        EXPECT_LT(r.shown[i].distance, 1.0) << "picture " << i << " at " << r.shown[i].time
                                            << " ms is not FFmpeg's picture of its time";
    }
}

Stream Load(const char* name, bool h263) {
    Stream s = Make(name, h263);
    EXPECT_FALSE(s.lumaRef.empty())
        << "no stream " << name << " with its reference under " << DC_TESTDATA
        << "/video_drain (tests/engine/decode/make_drain_streams.sh makes them)";
    EXPECT_EQ(s.units.size(), s.lumaRef.size());
    EXPECT_EQ(s.units.size(), s.types.size()) << name << ": a type for each picture";
    return s;
}

}  // namespace drain

// Every picture of a stream comes out, the last one at the end-of-stream
// call, in display order with its time; a flush (a seek) lets no picture
// from before it out.
TEST(VideoDecoderWrapper, EndOfStreamReleasesTheHeldPicture) {
    using namespace drain;
    struct Row {
        const char* name;
        Play play;
        bool drainHolds;  // the end-of-stream call gives a picture
    } rows[] = {
        {"MPEG-4 I and P", {"mpeg4_ip"}, true},
        {"MPEG-4 with B-VOPs", {"mpeg4_bf2"}, true},
        {"H.263", {"h263", true}, false},
        {"MPEG-4 after a seek", {"mpeg4_ip", false, kNone, 0, 4, 4}, true},
        {"MPEG-4 with B-VOPs after a seek", {"mpeg4_bf2_g6", false, kNone, 0, 3, 3}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Stream s = Load(r.play.stream, r.play.h263);
        if (s.lumaRef.empty() || s.units.size() != s.lumaRef.size()) continue;
        Result res = PlayStream(s, r.play);
        EXPECT_EQ(res.drained, r.drainHolds);
        ExpectEachAtItsTime(r.name, res);
    }
}

// Bytes after the picture in a sample are no picture: every picture is
// shown at its own time, not one frame late.
TEST(VideoDecoderWrapper, BytesAfterThePictureAreNoPicture) {
    using namespace drain;
    struct Row {
        const char* name;
        Play play;
    } rows[] = {
        {"MPEG-4, zeros after each picture", {"mpeg4_ip", false, kZeros}},
        {"MPEG-4, 0xFF bytes after each picture", {"mpeg4_ip", false, kOnes}},
        {"MPEG-4, samples of one size", {"mpeg4_ip", false, kUniform}},
        {"MPEG-4, bytes at random after each picture", {"mpeg4_ip", false, kNoise}},
        {"MPEG-4 with B-VOPs, zeros", {"mpeg4_bf2", false, kZeros}},
        {"MPEG-4 with B-VOPs, samples of one size", {"mpeg4_bf3_open", false, kUniform}},
        {"MPEG-4 with B-VOPs, a seek in padded samples",
         {"mpeg4_bf2_open", false, kZeros, 16, 24, 5}},
        {"H.263, zeros", {"h263", true, kZeros}},
        {"H.263, samples of one size", {"h263", true, kUniform}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Stream s = Load(r.play.stream, r.play.h263);
        if (s.lumaRef.empty() || s.units.size() != s.lumaRef.size()) continue;
        ExpectEachAtItsTime(r.name, PlayStream(s, r.play));
    }
}

// After a seek the decoder holds pictures from elsewhere: the B-pictures
// between the key frame and the next picture that others refer to would
// be drawn from one of those, and are dropped, as are the pictures before
// the key frame where a seek lands on a P-picture (a clip whose index marks
// every sample a key frame, as FFmpeg's copy of a raw H.263 stream into an
// MP4 or 3GP file does); every other picture is FFmpeg's of its time.
TEST(VideoDecoderWrapper, PicturesThatReferBeforeTheKeyFrameAreDroppedAfterASeek) {
    using namespace drain;
    struct Row {
        const char* name;
        Play play;
    } rows[] = {
        // Back from the clip's end to its second key frame.
        {"two B-pictures, back from the end", {"mpeg4_bf2_open", false, kNone, 16, 24, 5}},
        {"three B-pictures, back from the end", {"mpeg4_bf3_open", false, kNone, 16, 24, 3}},
        // On to a later key frame, from the pictures just before it.
        {"two B-pictures, on past a key frame", {"mpeg4_bf2_open", false, kNone, 0, 4, 10}},
        {"three B-pictures, on past a key frame", {"mpeg4_bf3_open", false, kNone, 0, 4, 9}},
        // From the start, a seek to the first key frame (nothing before it).
        {"three B-pictures, from the start", {"mpeg4_bf3_open", false, kNone, 10, 20, 0}},
        // Back to a picture of global motion (S), which refers to the
        // picture before it as a P-picture does.
        {"S-pictures, back to one", {"xvid_gmc", false, kNone, 12, 24, 0, 3}},
        // H.263 and H.263+ (PLUSPTYPE), back and on to a P-picture.
        {"H.263, back to a P-picture", {"h263", true, kNone, 6, 12, 3}},
        {"H.263, on to a P-picture", {"h263", true, kNone, 0, 1, 4}},
        {"H.263+, back to a P-picture", {"h263p_umv", true, kNone, 6, 12, 2}},
        {"H.263+, on to a P-picture", {"h263p_umv", true, kNone, 0, 1, 4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Stream s = Load(r.play.stream, r.play.h263);
        if (s.lumaRef.empty() || s.units.size() != s.lumaRef.size()) continue;
        Result res = PlayStream(s, r.play);
        ASSERT_LT(res.firstKey, s.units.size());
        EXPECT_EQ(s.types[res.firstKey], 0) << "play resumes at a key frame";
        ExpectEachAtItsTime(r.name, res);
    }
}
