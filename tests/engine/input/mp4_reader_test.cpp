// MP4 reader on clips built in memory: track recognition, media info,
// sample reading, seeking, and damaged files.
#include "engine/input/mp4_reader.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/player_result.h"
#include "mp4_builder.h"
#include "mp4_co64.h"

namespace {

using mp4b::Bytes;

// Reader over its own exact-size copy of the bytes, so the sanitizer sees
// any read past the end.
struct Opened {
    std::unique_ptr<uint8_t[]> bytes;
    Stream* stream = nullptr;
    Mp4Reader* reader = nullptr;
    MediaInfo info{};
    int32_t parse = -1;

    explicit Opened(const Bytes& file, bool parseNow = true) {
        size_t n = file.size() ? file.size() : 1;
        bytes.reset(new uint8_t[n]);
        if (file.empty()) return;
        std::memcpy(bytes.get(), file.data(), file.size());
        if (Stream_CreateFile(&stream, reinterpret_cast<const char16_t*>(bytes.get()),
                              uint32_t(file.size()), 0) < 0)
            return;
        if (Mp4Reader_Create(&reader, stream) < 0) return;
        if (parseNow) parse = Mp4Reader_ParseTopLevel(reader, &info);
    }
    ~Opened() {
        Mp4Reader_Destroy(reader);
        Stream_Close(stream);
    }
    int32_t Read(uint32_t type, std::vector<uint8_t>& buf, MediaSample& s) {
        s = MediaSample{};
        s.data = buf.data();
        s.capacity = uint32_t(buf.size());
        s.type = type;
        return Mp4Reader_ReadSample(reader, &s);
    }
};

struct ReadBack {
    std::vector<uint32_t> times, sizes, durations;
    std::vector<Bytes> data;
    int32_t last = 0;
};

ReadBack ReadAll(Opened& o, uint32_t type, uint32_t limit = 100000) {
    ReadBack rb;
    std::vector<uint8_t> buf(1 << 16);
    MediaSample s;
    for (uint32_t n = 0; n < limit; ++n) {
        int32_t rc = o.Read(type, buf, s);
        if (rc < 0) {
            rb.last = rc;
            return rb;
        }
        rb.times.push_back(s.time);
        rb.sizes.push_back(s.length);
        rb.durations.push_back(s.duration);
        rb.data.emplace_back(buf.begin(), buf.begin() + s.length);
    }
    rb.last = 1;  // never ended
    return rb;
}

uint32_t Index(const Bytes& b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// Every sample of every track as the reader gives them out, with the
// result that ended each track.
std::vector<ReadBack> ReadTracks(const Bytes& f, MediaInfo* info = nullptr) {
    Opened o(f);
    if (info) *info = o.info;
    std::vector<ReadBack> out(4);
    if (o.parse != 0) return out;
    for (uint32_t type = 1; type <= 3; ++type) out[type] = ReadAll(o, type);
    return out;
}

TEST(Mp4Reader, RecorderLikeClipDescribesAndReadsEveryTrack) {
    for (bool moovFirst : {false, true}) {
        SCOPED_TRACE(moovFirst ? "moov first" : "mdat first");
        mp4b::Clip c = mp4b::RecorderLike(4);
        c.moovFirst = moovFirst;
        mp4b::Built b = mp4b::Build(c);
        Opened o(b.file);
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(0u, o.info.readerWord0);
        EXPECT_EQ(4000u, o.info.duration);
        EXPECT_EQ(1u, o.info.audioCount);
        EXPECT_EQ(1u, o.info.videoCount);
        EXPECT_EQ(1u, o.info.textCount);
        const VideoTrackInfo& v = o.info.video[0];
        EXPECT_EQ(MakeFourCC('M', 'P', '4', 'V'), v.codec);
        EXPECT_EQ(176u, v.width);
        EXPECT_EQ(144u, v.height);
        EXPECT_EQ(10000u, v.frameRate);
        EXPECT_EQ(5000u, v.bitrate);
        EXPECT_EQ(4000u, v.maxSampleSize);
        EXPECT_EQ(4000u, v.duration);
        ASSERT_EQ(c.tracks[0].dsi.size(), v.configLength);
        EXPECT_EQ(0, std::memcmp(c.tracks[0].dsi.data(), v.config, v.configLength));
        const AudioTrackInfo& a = o.info.audio[0];
        EXPECT_EQ(255u, a.codec);
        EXPECT_EQ(8000u, a.sampleRate);
        EXPECT_EQ(2u, a.channels);
        EXPECT_EQ(16u, a.bitsPerSample);
        EXPECT_EQ(5000u, a.bitrate);
        EXPECT_EQ(4000u, a.maxSampleSize);
        EXPECT_EQ(1u, a.perPacketTime);
        ASSERT_EQ(2u, a.configLength);
        EXPECT_EQ(0x15, a.config[0]);
        EXPECT_EQ(0x88, a.config[1]);
        const TextTrackInfo& t = o.info.text[0];
        EXPECT_EQ(CODEC_TAG_BLBX, t.codec);
        EXPECT_EQ(4000u, t.duration);
        EXPECT_GE(t.maxSampleSize, 4000u);  // the esds buffer size, at least the largest sample

        for (uint32_t k = 0; k < 3; ++k) {
            uint32_t type = k == 0 ? TRACK_TYPE_VIDEO : k == 1 ? TRACK_TYPE_AUDIO : TRACK_TYPE_TEXT;
            const mp4b::Track& tr = c.tracks[k];
            ReadBack rb = ReadAll(o, type);
            EXPECT_EQ(PLAYER_E_END_OF_STREAM, rb.last);
            ASSERT_EQ(tr.sizes.size(), rb.sizes.size()) << "type " << type;
            for (size_t i = 0; i < rb.sizes.size(); ++i) {
                ASSERT_EQ(tr.sizes[i], rb.sizes[i]);
                Bytes want = tr.payload ? tr.payload(uint32_t(i))
                                        : mp4b::Pattern(k + 1, uint32_t(i), tr.sizes[i]);
                ASSERT_EQ(want, rb.data[i]) << "sample " << i;
                uint64_t dt = uint64_t(i) * tr.stts[0].second;
                ASSERT_EQ(uint32_t(dt * 1000 / tr.timescale), rb.times[i]);
            }
            EXPECT_EQ(tr.stts[0].second * 1000 / tr.timescale, rb.durations[0]);
        }
    }
}

struct TrackKindCase {
    const char* name;
    mp4b::Kind kind;
    bool stripName;
    uint32_t audio, video, text;
};

TEST(Mp4Reader, DataTrackIsRecognisedByHandlerNameAndNullHeader) {
    const TrackKindCase cases[] = {
        {"sdsm named XBLB with nmhd", mp4b::kData, false, 0, 0, 1},
        {"sdsm without the name bytes", mp4b::kData, true, 0, 0, 0},
        {"hint track with hmhd", mp4b::kHint, false, 0, 0, 0},
        {"video", mp4b::kVideo, false, 0, 1, 0},
        {"audio", mp4b::kAudio, false, 1, 0, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        mp4b::Clip c;
        mp4b::Track t;
        t.kind = tc.kind;
        t.sizes = {10, 10};
        t.stts = {{2, 1000}};
        c.tracks.push_back(t);
        Bytes f = mp4b::Build(c).file;
        if (tc.stripName) {
            long h = mp4b::FindBox(f, "hdlr");
            ASSERT_GE(h, 0);
            f[size_t(h) + 32] = 'Y';  // first name byte
        }
        Opened o(f);
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(tc.audio, o.info.audioCount);
        EXPECT_EQ(tc.video, o.info.videoCount);
        EXPECT_EQ(tc.text, o.info.textCount);
    }
}

struct ObjectTypeCase {
    const char* name;
    mp4b::Kind kind;
    uint8_t objectType;
    uint32_t tag;
};

TEST(Mp4Reader, PrivateObjectTypesSelectCodecTags) {
    const ObjectTypeCase cases[] = {
        {"211 on the data track", mp4b::kData, 211, CODEC_TAG_BLBX},
        {"240 on video", mp4b::kVideo, 240, MakeFourCC('Y', 'V', '1', '2')},
        {"241 on video", mp4b::kVideo, 241, MakeFourCC('A', 'V', 'C', '1')},
        {"242 on video", mp4b::kVideo, 242, MakeFourCC('H', '2', '6', '3')},
        {"MPEG-4 visual keeps mp4v", mp4b::kVideo, 0x20, MakeFourCC('M', 'P', '4', 'V')},
        {"225 on audio", mp4b::kAudio, 225, 0x3331},
        {"227 on audio", mp4b::kAudio, 227, 6},
        {"AAC keeps mp4a", mp4b::kAudio, 0x40, 255},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        mp4b::Clip c;
        mp4b::Track t;
        t.kind = tc.kind;
        t.objectType = tc.objectType;
        t.sizes = {10};
        t.stts = {{1, 1000}};
        c.tracks.push_back(t);
        Opened o(mp4b::Build(c).file);
        ASSERT_EQ(0, o.parse);
        uint32_t got = tc.kind == mp4b::kData    ? o.info.text[0].codec
                       : tc.kind == mp4b::kVideo ? o.info.video[0].codec
                                                 : o.info.audio[0].codec;
        EXPECT_EQ(tc.tag, got);
    }
}

TEST(Mp4Reader, BufferCapsFromEsds) {
    mp4b::Clip c;
    mp4b::Track a;
    a.kind = mp4b::kAudio;
    a.bufferSize = 100000;
    a.sizes = {10};
    a.stts = {{1, 1024}};
    mp4b::Track v;
    v.kind = mp4b::kVideo;
    v.bufferSize = 0xFFFFFF;
    v.sizes = {10};
    v.stts = {{1, 100}};
    c.tracks = {a, v};
    Opened o(mp4b::Build(c).file);
    ASSERT_EQ(0, o.parse);
    EXPECT_EQ(8192u, o.info.audio[0].maxSampleSize);
    EXPECT_EQ(0x28000u, o.info.video[0].maxSampleSize);
}

TEST(Mp4Reader, SampleTooBigForTheBufferIsReturnedWholeByTheRetry) {
    mp4b::Built b = mp4b::Build(mp4b::RecorderLike(2));
    Opened o(b.file);
    ASSERT_EQ(0, o.parse);
    std::vector<uint8_t> buf(4096);
    MediaSample s{};
    ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));  // sample 0
    // Sample 1 is 101 bytes: offer 100.
    s = MediaSample{};
    s.data = buf.data();
    s.capacity = 100;
    s.type = TRACK_TYPE_VIDEO;
    ASSERT_EQ(PLAYER_E_BUFFER_TOO_SMALL, Mp4Reader_ReadSample(o.reader, &s));
    EXPECT_EQ(101u, s.length);
    EXPECT_EQ(100u, s.capacity);  // a retry with the same record stays inside the buffer
    ASSERT_EQ(PLAYER_E_BUFFER_TOO_SMALL, Mp4Reader_ReadSample(o.reader, &s));
    // Reading another track in between does not disturb it.
    MediaSample other{};
    ASSERT_EQ(0, o.Read(TRACK_TYPE_AUDIO, buf, other));
    ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
    EXPECT_EQ(101u, s.length);
    EXPECT_EQ(1u, Index(Bytes(buf.begin(), buf.begin() + 4)));
    EXPECT_EQ(100u, s.time);
    ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
    EXPECT_EQ(2u, Index(Bytes(buf.begin(), buf.begin() + 4)));
}

TEST(Mp4Reader, ShortNalLengthsAreRewrittenToFourBytes) {
    mp4b::Clip c;
    mp4b::Track v;
    v.kind = mp4b::kVideo;
    v.sampleEntry = "avc1";
    // avcC: version, profile, compat, level, 0xFD (2-byte lengths), one SPS, one PPS.
    Bytes avcc = {1, 66, 0, 30, 0xFD, 0xE1, 0, 4, 0x67, 0x42, 0x00, 0x1E, 1, 0, 2, 0x68, 0xCE};
    v.extraEntryBoxes = mp4b::Box("avcC", avcc);
    // Two samples: units of 3 and 5 bytes, then one unit of 1 byte.
    Bytes s0 = {0, 3, 0x65, 1, 2, 0, 5, 0x41, 3, 4, 5, 6};
    Bytes s1 = {0, 1, 0x09};
    v.sizes = {uint32_t(s0.size()), uint32_t(s1.size())};
    v.stts = {{2, 100}};
    v.payload = [=](uint32_t i) { return i == 0 ? s0 : s1; };
    c.tracks.push_back(v);
    Opened o(mp4b::Build(c).file);
    ASSERT_EQ(0, o.parse);
    EXPECT_EQ(MakeFourCC('A', 'V', 'C', '1'), o.info.video[0].codec);
    Bytes cfg(o.info.video[0].config, o.info.video[0].config + o.info.video[0].configLength);
    EXPECT_EQ((Bytes{0, 4, 0x67, 0x42, 0x00, 0x1E, 0, 2, 0x68, 0xCE}), cfg);
    std::vector<uint8_t> buf(64);
    MediaSample s{};
    // Exactly one byte short of the rewritten size.
    std::vector<uint8_t> small(15);
    ASSERT_EQ(PLAYER_E_BUFFER_TOO_SMALL, o.Read(TRACK_TYPE_VIDEO, small, s));
    EXPECT_EQ(16u, s.length);
    ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
    EXPECT_EQ((Bytes{0, 0, 0, 3, 0x65, 1, 2, 0, 0, 0, 5, 0x41, 3, 4, 5, 6}),
              Bytes(buf.begin(), buf.begin() + s.length));
    ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
    EXPECT_EQ((Bytes{0, 0, 0, 1, 0x09}), Bytes(buf.begin(), buf.begin() + s.length));
}

// Video only: n samples of 100 ms, sync samples as given (1-based).
Bytes VideoClip(uint32_t n, std::vector<uint32_t> sync,
                std::vector<std::pair<uint32_t, uint32_t>> stts = {}) {
    mp4b::Clip c;
    mp4b::Track v;
    v.kind = mp4b::kVideo;
    for (uint32_t i = 0; i < n; ++i) v.sizes.push_back(20 + i % 7);
    v.stts = stts.empty() ? std::vector<std::pair<uint32_t, uint32_t>>{{n, 100}} : stts;
    v.stss = std::move(sync);
    v.stsc = {{1, 3}};
    c.tracks.push_back(v);
    return mp4b::Build(c).file;
}

struct SeekCase {
    const char* name;
    std::vector<uint32_t> sync;
    int kind;  // 0: Seek (nearest), 1: SeekDirection back, 2: SeekDirection forward
    uint32_t time;
    int32_t ok;
    uint32_t landed;  // time written back
};

TEST(Mp4Reader, SeeksLandOnTheRightSyncSample) {
    const SeekCase cases[] = {
        {"nearest, closer to the earlier sync", {1, 31}, 0, 1000, 1, 0},
        {"nearest, tie goes to the earlier sync", {1, 31}, 0, 1500, 1, 0},
        {"nearest, closer to the later sync", {1, 31}, 0, 2000, 1, 3000},
        {"backward exactly on a later sync", {1, 31, 61}, 1, 3000, 1, 0},
        {"backward between syncs", {1, 31, 61}, 1, 4200, 1, 3000},
        {"forward after a time", {1, 31, 61}, 2, 100, 1, 3000},
        {"forward exactly on a sync", {1, 31, 61}, 2, 3000, 1, 6000},
        {"one-entry sync table", {1}, 0, 5000, 1, 0},
        {"one-entry sync table, forward", {1}, 2, 5000, 1, 0},
        {"no sync table: every sample", {}, 0, 4250, 1, 4300},
        {"beyond the last sample", {1, 31, 61}, 0, 100000, 0, 100000},
        {"first sync is not the first sample", {5, 31}, 1, 200, 1, 400},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Opened o(VideoClip(90, tc.sync));
        ASSERT_EQ(0, o.parse);
        std::vector<uint8_t> buf(256);
        MediaSample s{};
        ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
        ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));  // next is sample 2
        uint32_t t = tc.time;
        int32_t r = tc.kind == 0 ? Mp4Reader_Seek(o.reader, &t, 0)
                                 : Mp4Reader_SeekDirection(o.reader, &t, tc.kind == 2);
        EXPECT_EQ(tc.ok, r);
        EXPECT_EQ(tc.landed, t);
        ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
        uint32_t want = tc.ok ? tc.landed / 100 : 2;  // a failed seek changes nothing
        EXPECT_EQ(want, Index(Bytes(buf.begin(), buf.begin() + 4)));
        EXPECT_EQ(want * 100, s.time);
        // The samples after it follow in order, across chunk boundaries.
        ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
        EXPECT_EQ(want + 1, Index(Bytes(buf.begin(), buf.begin() + 4)));
    }
}

TEST(Mp4Reader, SeekMovesEveryTrackAndTextFollowsBackward) {
    Opened o(mp4b::Build(mp4b::RecorderLike(6)).file);
    ASSERT_EQ(0, o.parse);
    uint32_t t = 3400;
    ASSERT_EQ(1, Mp4Reader_Seek(o.reader, &t, 0));
    EXPECT_EQ(3000u, t);
    std::vector<uint8_t> buf(4096);
    MediaSample s{};
    ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
    EXPECT_EQ(3000u, s.time);
    ASSERT_EQ(0, o.Read(TRACK_TYPE_AUDIO, buf, s));
    // Audio has no sync table: the first frame at or after the time (128 ms frames).
    EXPECT_GE(s.time, 3000u);
    EXPECT_LT(s.time, 3128u);
    ASSERT_EQ(0, o.Read(TRACK_TYPE_TEXT, buf, s));
    EXPECT_EQ(3000u, s.time);
    // Text-led seek.
    // Text-led seek: the data track has no sync table, so the record at or
    // after the time leads, and video goes back to the sync sample before.
    t = 4500;
    ASSERT_EQ(1, Mp4Reader_SeekByText(o.reader, &t, 0));
    EXPECT_EQ(5000u, t);
    ASSERT_EQ(0, o.Read(TRACK_TYPE_TEXT, buf, s));
    EXPECT_EQ(5000u, s.time);
    ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
    EXPECT_EQ(4000u, s.time);
}

TEST(Mp4Reader, FrameRateBasis) {
    {
        SCOPED_TRACE("first stts delta 0 takes the second entry");
        Opened o(VideoClip(10, {1}, {{1, 0}, {9, 100}}));
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(11111u, o.info.video[0].frameRate);  // 10 samples over 900 ms
    }
    {
        SCOPED_TRACE("no samples");
        Opened o(VideoClip(0, {}, {{0, 100}}));
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(0u, o.info.video[0].frameRate);
        std::vector<uint8_t> buf(64);
        MediaSample s{};
        EXPECT_EQ(PLAYER_E_END_OF_STREAM, o.Read(TRACK_TYPE_VIDEO, buf, s));
    }
}

// Recorders that lose power leave durations and timescales of 0: the
// clip and each track then last as long as their samples, as in the clip
// before the damage.
struct DurationCase {
    const char* name;
    std::vector<std::pair<const char*, size_t>> zeroed;  // every such box: the field at the offset
};

TEST(Mp4ReaderDamage, MissingDurationsComeFromTheSamples) {
    const DurationCase cases[] = {
        {"movie duration 0", {{"mvhd", 24}}},
        {"movie timescale 0", {{"mvhd", 20}}},
        {"every duration 0", {{"mvhd", 24}, {"tkhd", 28}, {"mdhd", 24}}},
        {"media timescales kept, movie and track headers 0",
         {{"mvhd", 20}, {"mvhd", 24}, {"tkhd", 28}}},
    };
    const Bytes whole = mp4b::Build(mp4b::RecorderLike(4)).file;
    Opened intact(whole);
    ASSERT_EQ(0, intact.parse);
    ASSERT_EQ(4000u, intact.info.duration);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Bytes f = whole;
        for (const auto& z : tc.zeroed)
            for (long at = mp4b::FindBox(f, z.first); at >= 0;
                 at = mp4b::FindBox(f, z.first, size_t(at) + 1))
                mp4b::Poke32(f, size_t(at) + z.second, 0);
        Opened o(f);
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(intact.info.duration, o.info.duration);
        EXPECT_EQ(intact.info.video[0].duration, o.info.video[0].duration);
        EXPECT_EQ(intact.info.audio[0].duration, o.info.audio[0].duration);
        EXPECT_EQ(intact.info.text[0].duration, o.info.text[0].duration);
        EXPECT_EQ(intact.info.video[0].frameRate, o.info.video[0].frameRate);
    }
}

// Time steps judged by the lengths the track under test does not give
// itself: the length its format fixes (the sound's AAC frames), the other
// tracks, and the headers, taking what most of them agree on. A track
// that runs more than a second past that length has its longest steps
// broken; one that falls short of half of it, its steps of no length. A
// broken step takes the track's typical step where that fits the length,
// else its format's, else an even share of it (the track's own header's
// where that is among the lengths agreed on), so every sample plays, in
// order, and the clip ends near its length. RecorderLike(4): 40 pictures
// 100 ms apart, 31 sound frames of 128 ms (at 8 kHz), 4 data records a
// second apart.
using Stts = std::vector<std::pair<uint32_t, uint32_t>>;

// The length headers (movie, tracks, media): as the tables give them (or
// as set), half of that, all 0, all the intact clip's (written before its
// tables were damaged), or all 0 but one holding its intact length.
enum Headers { kKept, kHalf, kZero, kIntact, kOnlyMovie, kOnlyVideoMedia, kOnlyAudioTrack };

// What a case changes in the clip.
struct ClipEdit {
    Stts video, audio, text;  // empty: the clip's own steps
    uint32_t videoTimescale = 1000;
    uint32_t videoHeaderMs = 0;  // of the video's media header; 0: its samples' length
    uint32_t audioFrames = 31;
    uint32_t movieMs = 0;  // 0: the longest track's
    Headers headers = kKept;
    bool sound = true, records = true;                      // tracks left out when false
    std::vector<std::pair<std::string, uint32_t>> written;  // length fields set last

    ClipEdit& Video(Stts s, uint32_t headerMs = 0) {
        video = std::move(s);
        videoHeaderMs = headerMs;
        return *this;
    }
    ClipEdit& Sound(Stts s, uint32_t frames = 31) {
        audio = std::move(s);
        audioFrames = frames;
        return *this;
    }
    ClipEdit& Text(Stts s) {
        text = std::move(s);
        return *this;
    }
    ClipEdit& Timescale(uint32_t t) {
        videoTimescale = t;
        return *this;
    }
    ClipEdit& Movie(uint32_t ms) {
        movieMs = ms;
        return *this;
    }
    ClipEdit& With(Headers h) {
        headers = h;
        return *this;
    }
    ClipEdit& Only(bool withRecords) {  // the pictures, and the records or not: no sound
        sound = false;
        records = withRecords;
        return *this;
    }
    // A length field (see ForEachLengthField) set to `value` once the clip
    // is built, in its box's own time scale.
    ClipEdit& Write(const char* field, uint32_t value) {
        written.push_back({field, value});
        return *this;
    }
};

// Each length field of a built clip, named by its box and the box's place
// among those of its kind: mvhd0; tkhd0 and mdhd0 the video's, tkhd1 and
// mdhd1 the sound's, then the records'. `f` gets the name and the field's
// offset.
template <typename F>
void ForEachLengthField(const Bytes& file, F f) {
    const std::pair<const char*, size_t> fields[] = {{"mvhd", 24}, {"tkhd", 28}, {"mdhd", 24}};
    for (const auto& z : fields) {
        int occurrence = 0;
        for (long at = mp4b::FindBox(file, z.first); at >= 0;
             at = mp4b::FindBox(file, z.first, size_t(at) + 1), ++occurrence)
            f(z.first + std::to_string(occurrence), size_t(at) + z.second);
    }
}

Bytes BuildEdited(const ClipEdit& x) {
    mp4b::Clip c = mp4b::RecorderLike(4);
    mp4b::Track& v = c.tracks[0];
    if (!x.video.empty()) v.stts = x.video;
    v.timescale = x.videoTimescale;
    v.durationMs = x.videoHeaderMs;
    c.tracks[1].sizes.assign(x.audioFrames, 150);
    if (!x.audio.empty()) c.tracks[1].stts = x.audio;
    if (!x.text.empty()) c.tracks[2].stts = x.text;
    c.movieDurationMs = x.movieMs;
    if (x.headers == kHalf) {
        c.movieDurationMs = 2000;
        for (mp4b::Track& t : c.tracks) t.durationMs = uint32_t(mp4b::SttsSum(t) / 2);
    }
    if (!x.records) c.tracks.erase(c.tracks.begin() + 2);
    if (!x.sound) c.tracks.erase(c.tracks.begin() + 1);
    const bool onlyOne = x.headers >= kOnlyMovie;
    if (onlyOne || x.headers == kIntact) {
        // The intact clip's lengths (the data records' own are already).
        c.movieDurationMs = 4000;
        v.durationMs = 4000 * v.timescale / 1000;
        c.tracks[1].durationMs = 31 * 1024;
    }
    Bytes f = mp4b::Build(c).file;
    ForEachLengthField(f, [&](const std::string& field, size_t at) {
        const bool kept = (x.headers == kOnlyMovie && field == "mvhd0") ||
                          (x.headers == kOnlyVideoMedia && field == "mdhd0") ||
                          (x.headers == kOnlyAudioTrack && field == "tkhd1");
        if ((x.headers == kZero || onlyOne) && !kept) mp4b::Poke32(f, at, 0);
        for (const auto& w : x.written)
            if (w.first == field) mp4b::Poke32(f, at, w.second);
    });
    return f;
}

struct Want {
    size_t video, audio, text;  // samples given out
    uint32_t durationMs;        // the clip's, as reported
    uint32_t videoLastMs;       // the last picture's time
};

struct StepCase {
    const char* name;
    ClipEdit setup;
    Want want;
};

// Every track of the clip gives out `want` samples (by track type: sound,
// pictures, data) and then ends: in order, each sample where the one before
// ends (times in ms are truncated), the samples' own bytes, every one
// within the reported length, the last picture at `videoLastMs`. A type
// with none wanted has no track.
void ExpectEveryTrackPlays(Opened& o, const std::vector<size_t>& want, uint32_t videoLastMs) {
    for (uint32_t type = 1; type <= 3; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        ReadBack rb = ReadAll(o, type);
        ASSERT_EQ(want[type - 1], rb.sizes.size());
        if (want[type - 1] == 0) continue;  // no such track
        EXPECT_EQ(PLAYER_E_END_OF_STREAM, rb.last);
        size_t apart = 0, past = 0, order = 0;
        for (size_t i = 0; i < rb.times.size(); ++i) {
            order += type != TRACK_TYPE_TEXT && Index(rb.data[i]) != i;
            past += rb.times[i] > o.info.duration;
            if (i > 0) {
                const uint32_t end = rb.times[i - 1] + rb.durations[i - 1];
                apart += rb.times[i] + 1 < end || rb.times[i] > end + 1;
            }
        }
        EXPECT_EQ(0u, order);
        EXPECT_EQ(0u, apart);
        EXPECT_EQ(0u, past);
        if (type == TRACK_TYPE_VIDEO && !rb.times.empty()) {
            EXPECT_EQ(videoLastMs, rb.times.back());
        }
    }
}

TEST(Mp4ReaderDamage, BrokenTimeStepsAreReplacedAndLongRealOnesPlay) {
    const uint32_t H = 0xFFFFFFFFu;
    const Stts pause = {{19, 100}, {1, 300000}, {20, 100}};
    const StepCase cases[] = {
        {"intact", ClipEdit(), {40, 31, 4, 4000, 3900}},
        // Broken steps take the typical step of the track's own.
        {"video delta 0xFFFFFFFF from sample 1",
         ClipEdit().Video({{1, 100}, {39, H}}, 4000),
         {40, 31, 4, 4000, 3900}},
        {"video delta of an hour from sample 1",
         ClipEdit().Video({{1, 100}, {39, 3600000}}, 4000),
         {40, 31, 4, 4000, 3900}},
        {"one delta of an hour in the middle",
         ClipEdit().Video({{19, 100}, {1, 3600000}, {20, 100}}, 4000),
         {40, 31, 4, 4000, 3900}},
        // A header not yet written and the table's tail garbage: the sound
        // and the data records give the clip its length, and the pictures
        // are spread over it. (At 90 kHz each step is 13 hours, well inside
        // a 32-bit time in ms.)
        {"every duration 0 and every video delta 0xFFFFFFFF",
         ClipEdit().Video({{40, H}}).Timescale(90000).With(kZero),
         {40, 31, 4, 4000, 3900}},
        // Nothing gives a length: the sound's frames of 1024 samples at
        // 8 kHz do (31 of 128 ms), and the others are spread over them.
        {"every duration 0 and every delta of every track 0xFFFFFFFF",
         ClipEdit().Video({{40, H}}).Sound({{31, H}}).Text({{4, H}}).With(kZero),
         {40, 31, 4, 3968, 3861}},
        // A media header without a time scale: no step is a time; the
        // pictures are spread over the clip's length.
        {"video time scale 0", ClipEdit().Timescale(0).Movie(4000), {40, 31, 4, 4000, 3900}},
        // Steps shorter than any pictures have, though a millisecond or
        // more: a tick at QuickTime's 600 a second, 2 ms at 1 kHz.
        {"video steps of a tick at 600 a second",
         ClipEdit().Video({{40, 1}}).Timescale(600).With(kIntact),
         {40, 31, 4, 4000, 3900}},
        {"video steps of a tick at 600 a second, no headers",
         ClipEdit().Video({{40, 1}}).Timescale(600).With(kZero),
         {40, 31, 4, 4000, 3900}},
        {"video steps of 2 ms", ClipEdit().Video({{40, 2}}).With(kIntact), {40, 31, 4, 4000, 3900}},
        // A media time scale damaged to 2 a second: its steps of 50 s are
        // broken, and its ticks of 500 ms cannot hold the 100 ms they take.
        {"video time scale 2", ClipEdit().Timescale(2).With(kIntact), {40, 31, 4, 4000, 3900}},
        // Short headers leave every sample playing, and the length covers them.
        {"movie header half of the samples", ClipEdit().Movie(2000), {40, 31, 4, 4000, 3900}},
        {"every header half of the samples", ClipEdit().With(kHalf), {40, 31, 4, 4000, 3900}},
        {"movie header 300 ms short of its tracks",
         ClipEdit().Movie(3700),
         {40, 31, 4, 4000, 3900}},
        // Long steps that nothing else bears out: a picture standing for
        // 50 s or 5 minutes where the sound and the data records last 4 s,
        // with no headers, or headers that do not both hold the video's
        // length (the movie header and the video's own media header, one
        // of them 0, another length or garbage); slides 2 minutes apart
        // over 160 sound frames whose table gives them 30 s each, where
        // AAC frames of 1024 samples at 8 kHz last 128 ms (20.48 s).
        {"a still picture of 50 s, no headers",
         ClipEdit().Video({{1, 100}, {1, 50000}, {38, 100}}).With(kZero),
         {40, 31, 4, 4000, 3900}},
        {"a pause of 5 minutes past every length",
         ClipEdit().Video(pause, 4000),
         {40, 31, 4, 4000, 3900}},
        {"a pause of 5 minutes, the movie header holding it, the media header 4 s",
         ClipEdit().Video(pause, 4000).Movie(303900),
         {40, 31, 4, 4000, 3900}},
        {"a pause of 5 minutes, the movie and media headers large garbage",
         ClipEdit().Video(pause).Write("mvhd0", 0xF3A91C07u).Write("mdhd0", 0x9E3B5D21u),
         {40, 31, 4, 4000, 3900}},
        {"a pause of 5 minutes, the movie and media headers 2 s past it",
         ClipEdit().Video(pause).Movie(305900).Write("mdhd0", 305900),
         {40, 31, 4, 4000, 3900}},
        {"a slide every 2 minutes over sound frames of 30 s, no headers",
         ClipEdit()
             .Video({{40, 120000}})
             .Sound({{160, 240000}}, 160)
             .Text({{4, 1200000}})
             .With(kZero),
         {40, 160, 4, 20480, 19968}},
        // No sound and no length anywhere: the tables, where their typical
        // steps are ones pictures and records have, count as likely
        // lengths; a table of garbage gives way to 30 pictures a second.
        {"pictures and data records, no headers",
         ClipEdit().Only(true).With(kZero),
         {40, 0, 4, 4000, 3900}},
        {"pictures alone, no headers", ClipEdit().Only(false).With(kZero), {40, 0, 0, 4000, 3900}},
        {"pictures of 30 s steps and data records, no headers",
         ClipEdit().Video({{40, 30000}}).Only(true).With(kZero),
         {40, 0, 4, 4000, 3900}},
        {"pictures alone, steps of garbage, no headers",
         ClipEdit().Video({{40, H}}).Only(false).With(kZero),
         {40, 0, 0, 1320, 1287}},
        // Long steps that are real: the headers written from the video's
        // table hold its length, the movie header and its own media header
        // alike (within a second: an edit list may trim the movie's), so
        // the other tracks' 4 s do not outvote it; or the sound lasts as
        // long.
        {"a pause of 5 minutes within the headers",
         ClipEdit().Video(pause).Movie(303900),
         {40, 31, 4, 303900, 303800}},
        {"a pause of 5 minutes, the movie header an edit's 200 ms short of it",
         ClipEdit().Video(pause).Movie(303700),
         {40, 31, 4, 303900, 303800}},
        // A header of 0 gives no length: the two others hold the table.
        {"a pause of 5 minutes, the movie and track headers holding it, the media header 0",
         ClipEdit().Video(pause).Movie(303900).Write("mdhd0", 0),
         {40, 31, 4, 303900, 303800}},
        {"a pause of 5 minutes, the media and track headers holding it, the movie header 0",
         ClipEdit().Video(pause).Write("mvhd0", 0),
         {40, 31, 4, 303900, 303800}},
        {"a still picture of 50 s, headers written from the tables",
         ClipEdit().Video({{1, 100}, {1, 50000}, {38, 100}}),
         {40, 31, 4, 53900, 53800}},
        {"a slide every 30 s over 4 s of sound, headers written from the tables",
         ClipEdit().Video({{40, 30000}}),
         {40, 31, 4, 1200000, 1170000}},
        {"a still picture of 50 s over sound as long, no headers",
         ClipEdit().Video({{1, 100}, {1, 50000}, {38, 100}}).Sound({{422, 1024}}, 422).With(kZero),
         {40, 422, 4, 54016, 53800}},
        // 20 minutes of slides 30 s apart over sound as long.
        {"a slide every 30 s over sound as long, no headers",
         ClipEdit()
             .Video({{40, 30000}})
             .Sound({{9375, 1024}}, 9375)
             .Text({{4, 300000}})
             .With(kZero),
         {40, 9375, 4, 1200000, 1170000}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Opened o(BuildEdited(tc.setup));
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(tc.want.durationMs, o.info.duration);
        ExpectEveryTrackPlays(o, {tc.want.audio, tc.want.video, tc.want.text}, tc.want.videoLastMs);
    }
}

// A recorder whose sound stopped before its pictures: 8 AAC frames (1 s at
// 8 kHz) under 4 s of pictures and records, its time table broken. The
// clip's other lengths agree on 4 s, but a sound frame lasts what its
// format fixes, 128 ms: spread over the pictures' 4 s, the sound's clock
// would run four times too fast and race the pictures through the clip.
TEST(Mp4ReaderDamage, BrokenStepsOfSoundThatEndsEarlyKeepTheFramesLength) {
    const uint32_t H = 0xFFFFFFFFu;
    const struct {
        const char* name;
        ClipEdit setup;
    } cases[] = {
        {"intact", ClipEdit().Sound({{8, 1024}}, 8)},
        {"a run of no samples, then a tick each", ClipEdit().Sound({{0, 1}}, 8)},
        {"a run of no samples, its media header 1 s",
         ClipEdit().Sound({{0, 1}}, 8).Write("mdhd1", 8 * 1024)},
        {"steps of 0xFFFFFFFF", ClipEdit().Sound({{8, H}}, 8)},
        {"steps of garbage", ClipEdit().Sound({{8, 0x7CE0B16Du}}, 8)},
        {"steps of 0", ClipEdit().Sound({{8, 0}}, 8)},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Opened o(BuildEdited(tc.setup));
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(4000u, o.info.duration);
        ReadBack sound = ReadAll(o, TRACK_TYPE_AUDIO);
        ASSERT_EQ(8u, sound.times.size());
        for (size_t i = 0; i < sound.times.size(); ++i) {
            EXPECT_EQ(128 * i, sound.times[i]) << "frame " << i;
            EXPECT_EQ(128u, sound.durations[i]) << "frame " << i;
        }
        EXPECT_EQ(3900u, ReadAll(o, TRACK_TYPE_VIDEO).times.back());
    }
}

// Every step of one track at each magnitude, from none to garbage, under
// every state of the length headers: the intact clip's, none at all, one
// alone, or as the damaged table gives them. The other tracks and the
// headers that are left agree on 4 s, so the damaged track's samples play
// over them, and the clip keeps its length; steps under a minute are
// judged as longer ones are, and the track's own table vouches for
// nothing. But pictures whose table both the movie header and their own
// media header hold, as headers written from it do, play as written: such
// steps are a slide show's; where the 32-bit media header cannot hold the
// table (steps of an hour or of garbage) or holds no whole millisecond (a
// tick), it stands against the table. The sound's own frames outvote any
// headers. The pictures have a time scale of 90 kHz, so that a tick is no
// step at all (and a step of an hour fits 32 bits); the sound keeps its
// own of 8 kHz.
TEST(Mp4ReaderDamage, StepsOfEveryMagnitudeKeepTheClipsLength) {
    struct Magnitude {
        const char* name;
        uint32_t ms;  // 0: the ticks below
        uint32_t ticks;
        bool held;  // headers written from 40 such steps at 90 kHz hold them
    };
    const uint32_t kGarbage = 0xFFFFFFFFu;  // a random 32-bit number a sample (fixed seeds)
    const Magnitude steps[] = {
        {"no step", 0, 0, false},        {"a tick", 0, 1, false},  {"2 ms", 2, 0, false},
        {"1 s", 1000, 0, true},          {"20 s", 20000, 0, true}, {"30 s", 30000, 0, true},
        {"59 s", 59000, 0, true},        {"61 s", 61000, 0, true}, {"an hour", 3600000, 0, false},
        {"garbage", 0, kGarbage, false},
    };
    const struct {
        const char* name;
        Headers headers;
    } states[] = {
        {"the intact clip's headers", kIntact},
        {"headers from the damaged table", kKept},
        {"no headers", kZero},
        {"the movie header alone", kOnlyMovie},
        {"the video's media header alone", kOnlyVideoMedia},
        {"the sound's track header alone", kOnlyAudioTrack},
    };
    Opened intact(BuildEdited(ClipEdit()));
    const ReadBack intactSound = ReadAll(intact, TRACK_TYPE_AUDIO);
    for (bool video : {true, false}) {
        for (const Magnitude& m : steps) {
            for (const auto& state : states) {
                SCOPED_TRACE(std::string(video ? "video" : "sound") + " steps of " + m.name + ", " +
                             state.name);
                const uint32_t timescale = video ? 90000 : 8000;
                const uint32_t count = video ? 40 : 31;
                std::mt19937 random(count);
                Stts table;
                for (uint32_t i = 0; i < count; ++i)
                    table.push_back({1, m.ms                  ? m.ms * (timescale / 1000)
                                        : m.ticks == kGarbage ? uint32_t(random())
                                                              : m.ticks});
                ClipEdit edit = ClipEdit().Timescale(90000).With(state.headers);
                if (video)
                    edit.Video(table);
                else
                    edit.Video({{40, 9000}}).Sound(table);
                const Bytes f = BuildEdited(edit);
                Opened o(f);
                ASSERT_EQ(0, o.parse);
                const bool asWritten = video && state.headers == kKept && m.held;
                EXPECT_EQ(asWritten ? std::max(40 * m.ms, 4000u) : 4000u, o.info.duration);
                ExpectEveryTrackPlays(o, {31, 40, 4}, asWritten ? 39 * m.ms : 3900);
                // Broken sound frames take their format's step: the times of
                // the intact sound.
                Opened again(f);
                EXPECT_EQ(intactSound.times, ReadAll(again, TRACK_TYPE_AUDIO).times);
            }
        }
    }
}

// A clip of a second whose pictures' steps are all 0, a tick or a
// millisecond, with intact headers of a second: the table is as far from
// them as a whole clip's length, not within the second an edit may trim,
// so its pictures are spread over the clip, 100 ms apart.
TEST(Mp4ReaderDamage, AShortClipsPicturesWithoutStepsAreSpreadOverIt) {
    for (uint32_t step : {0u, 1u, 90u}) {
        SCOPED_TRACE("steps of " + std::to_string(step) + " at 90 kHz");
        mp4b::Clip c = mp4b::RecorderLike(1);
        mp4b::Track& v = c.tracks[0];
        v.timescale = 90000;
        v.stts = {{10, step}};
        v.durationMs = 90000;
        c.movieDurationMs = 1000;
        Opened o(mp4b::Build(c).file);
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(1000u, o.info.duration);
        const ReadBack rb = ReadAll(o, TRACK_TYPE_VIDEO);
        ASSERT_EQ(10u, rb.times.size());
        for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(100 * i, rb.times[i]) << "picture " << i;
    }
}

// Lengths and steps damaged at random (fixed seeds): one to four fields of
// the clip, each a length header (movie, track, media) or a run of the
// time-to-sample steps of one track, set to a value of a magnitude drawn in
// turn: 0, a tick, a plausible value (within half of its own either way),
// ten to a thousand times its own, past 2^31, any 32-bit number, or another
// clip's value. Whatever they become, every track plays every sample with
// its own bytes, in order, each where the one before ends; nothing plays
// or lasts past twice the clip's length (4 s), and the reported length
// covers every sample but for a second (a header within a second of its
// track's samples is taken: an edit list trims the encoder's priming).
TEST(Mp4ReaderDamage, RandomDamageOfLengthsAndStepsEndsWithinTwiceTheLength) {
    mp4b::Clip c = mp4b::RecorderLike(4);
    // A time-to-sample entry a sample, so that each step is a field.
    const uint32_t steps[3] = {100, 1024, 1000};
    for (size_t k = 0; k < 3; ++k) c.tracks[k].stts.assign(c.tracks[k].sizes.size(), {1, steps[k]});
    const Bytes whole = mp4b::Build(c).file;
    const std::vector<ReadBack> intact = ReadTracks(whole);
    // Where each field is: the length headers, then every stts entry's delta.
    struct Field {
        size_t at;
        int run;  // stts entries: the track (0-2); -1 for a length header
    };
    std::vector<Field> headers, deltas;
    for (const auto& box :
         {std::make_pair("mvhd", 24), std::make_pair("tkhd", 28), std::make_pair("mdhd", 24)})
        for (long at = mp4b::FindBox(whole, box.first); at >= 0;
             at = mp4b::FindBox(whole, box.first, size_t(at) + 1))
            headers.push_back({size_t(at) + box.second, -1});
    int track = 0;
    for (long at = mp4b::FindBox(whole, "stts"); at >= 0;
         at = mp4b::FindBox(whole, "stts", size_t(at) + 1), ++track)
        for (uint32_t k = 0; k < mp4co64::Get32(whole, size_t(at) + 12); ++k)
            deltas.push_back({size_t(at) + 20 + 8 * k, track});
    ASSERT_EQ(7u, headers.size());
    ASSERT_EQ(75u, deltas.size());
    const uint32_t others[] = {512, 1001, 3003, 33, 48000, 5400000};  // other clips' values
    size_t broken = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        Bytes f = whole;
        std::string what;
        const uint32_t fields = 1 + random() % 4;
        for (uint32_t n = 0; n < fields; ++n) {
            // A header, or a run of one track's steps.
            std::vector<size_t> at;
            if (random() % 2) {
                at.push_back(headers[random() % headers.size()].at);
            } else {
                const Field& first = deltas[random() % deltas.size()];
                for (const Field& d : deltas)
                    if (d.run == first.run && d.at >= first.at && at.size() < 1 + random() % 40)
                        at.push_back(d.at);
            }
            const uint32_t magnitude = (seed + n) % 7;
            const uint32_t other = others[random() % 6];
            for (size_t a : at) {
                const uint32_t own = mp4co64::Get32(f, a) | 1;
                const uint32_t value = magnitude == 0   ? 0
                                       : magnitude == 1 ? 1
                                       : magnitude == 2 ? own / 2 + uint32_t(random() % own)
                                       : magnitude == 3 ? own * (10 + uint32_t(random() % 991))
                                       : magnitude == 4 ? (1u << 31) | uint32_t(random())
                                       : magnitude == 5 ? uint32_t(random())
                                                        : other;
                mp4b::Poke32(f, a, value);
            }
            what += std::to_string(at.size()) + (at.size() == 1 ? " field" : " steps") +
                    " of magnitude " + std::to_string(magnitude) + "; ";
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + what);
        Opened o(f);
        ASSERT_EQ(0, o.parse);
        for (uint32_t type = 1; type <= 3; ++type) {
            SCOPED_TRACE("type " + std::to_string(type));
            ReadBack rb = ReadAll(o, type);
            ASSERT_EQ(PLAYER_E_END_OF_STREAM, rb.last);
            ASSERT_EQ(intact[type].data, rb.data);
            for (size_t i = 0; i < rb.times.size(); ++i) {
                const uint64_t end = uint64_t(rb.times[i]) + rb.durations[i];
                ASSERT_LE(end, 8000u) << "sample " << i;
                ASSERT_LE(rb.times[i], o.info.duration + 1000) << "sample " << i;
                if (i > 0) {
                    const uint32_t before = rb.times[i - 1] + rb.durations[i - 1];
                    ASSERT_LE(rb.times[i], before + 1) << "sample " << i;
                    ASSERT_GE(rb.times[i] + 1, before) << "sample " << i;
                }
            }
            broken += rb.times != intact[type].times;
        }
        ASSERT_LE(o.info.duration, 8000u);
    }
    // The damage reached the times, as meant.
    EXPECT_GT(broken, 100u);
}

// A length header far from all the others, over intact tables or a video
// time table of garbage, is outvoted as a step is: the clip keeps the
// length its tracks agree on, and every picture plays over it. Headers
// that all hold another length (an older clip's) but stand against tables
// that agree with the sound leave the tables as they are.
TEST(Mp4ReaderDamage, AHeaderFarFromTheOthersIsOutvoted) {
    std::mt19937 random(9);
    Stts garbage;
    for (int i = 0; i < 40; ++i) garbage.push_back({1, uint32_t(random())});
    const struct {
        const char* name;
        ClipEdit setup;
        std::vector<std::pair<const char*, uint32_t>> written;  // box (its first), length
    } cases[] = {
        {"movie header 0xFFFFFFF0 over video steps of garbage",
         ClipEdit().Video(garbage, 4000),
         {{"mvhd", 0xFFFFFFF0u}}},
        {"movie header 0xFFFFFFF0 over intact tables", ClipEdit(), {{"mvhd", 0xFFFFFFF0u}}},
        {"the video's media header 0xFFFFFFF0", ClipEdit(), {{"mdhd", 0xFFFFFFF0u}}},
        {"the video's track header an hour, its steps garbage",
         ClipEdit().Video(garbage, 4000),
         {{"tkhd", 3600000}}},
        {"every header an hour", ClipEdit(), {{"mvhd", 3600000}, {"tkhd", 3600000}, {"mdhd", 0}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Bytes f = BuildEdited(tc.setup);
        for (const auto& w : tc.written) {
            const size_t field = std::string(w.first) == "tkhd" ? 28 : 24;
            for (long at = mp4b::FindBox(f, w.first); at >= 0;
                 at = mp4b::FindBox(f, w.first, size_t(at) + 1)) {
                // Lengths in ms (every time scale here is 1000); 0: an hour in
                // the box's own time scale.
                const uint32_t scale = mp4co64::Get32(f, size_t(at) + field - 4);
                mp4b::Poke32(f, size_t(at) + field, w.second ? w.second : 3600 * scale);
                if (std::string(tc.name).rfind("every", 0) != 0) break;
            }
        }
        Opened o(f);
        ASSERT_EQ(0, o.parse);
        EXPECT_EQ(4000u, o.info.duration);
        ExpectEveryTrackPlays(o, {31, 40, 4}, 3900);
    }
}

// A clip whose headers give no length and whose every time table is garbage
// (each step a random number past 2^31 ticks, as the bytes of another file
// leave it) takes its length from the track whose format fixes its steps:
// the sound's AAC frames, 1024 samples (or 960, as its configuration says)
// at the core rate of its AudioSpecificConfig, whichever rate the sample
// entry gives; or pictures whose VOL header fixes their rate. Where both
// are there, the longer. Only without either is the length a guess: 30
// pictures a second before one data record a second, whatever the guess
// for the other tracks would give (recorders write their records at rates
// of their own). The other tracks are spread over the length.
struct FormatRow {
    const char* name;
    uint32_t pictures;    // 0: no video track
    uint32_t fixedFps;    // the VOL's fixed rate; 0: a VOL without one; kNoVol: none
    uint32_t frames;      // sound frames; 0: no sound track
    Bytes asc;            // the sound's AudioSpecificConfig
    uint32_t entryRate;   // the sound's sample entry rate
    uint32_t records;     // data records
    uint32_t durationMs;  // the clip's, as reported
    uint32_t videoLastMs;
};

constexpr uint32_t kNoVol = 0xFFFFFFFFu;

// An MPEG-4 simple-profile VOL of 176x144 at `fps` pictures a second, the
// rate fixed unless `fixed` is false.
Bytes VolHeader(uint32_t fps, bool fixed) {
    Bytes out = {0x00, 0x00, 0x01, 0x20};
    uint64_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t n, uint32_t v) {
        for (int i = int(n) - 1; i >= 0; --i) {
            acc = acc << 1 | ((v >> i) & 1);
            if (++bits == 8) {
                out.push_back(uint8_t(acc));
                acc = 0;
                bits = 0;
            }
        }
    };
    uint32_t incBits = 1;
    while ((1u << incBits) < fps) ++incBits;
    put(1, 0);      // random_accessible_vol
    put(8, 1);      // simple object
    put(1, 0);      // no layer identifier
    put(4, 1);      // square pixels
    put(1, 0);      // no control parameters
    put(2, 0);      // rectangular
    put(1, 1);      // marker
    put(16, fps);   // time increment resolution: one tick a picture
    put(1, 1);      // marker
    put(1, fixed);  // fixed_vop_rate
    if (fixed) put(incBits, 1);
    put(1, 1);
    put(13, 176);
    put(1, 1);
    put(13, 144);
    put(1, 1);
    put(1, 0);                              // progressive
    put(1, 1);                              // obmc disabled
    put(1, 0);                              // no sprite
    put(1, 0);                              // 8-bit
    put(1, 0);                              // H.263 quantisation
    put(1, 1);                              // no complexity estimation
    put(1, 1);                              // no resync markers
    put(1, 0);                              // not data partitioned
    put(1, 0);                              // no scalability
    put(8 - bits, (1u << (7 - bits)) - 1);  // stuffing to the byte
    return out;
}

Bytes BuildGarbled(const FormatRow& row, uint32_t seed) {
    mp4b::Clip base = mp4b::RecorderLike(4);
    mp4b::Clip c;
    std::mt19937 random(seed);
    auto garbage = [&random](size_t n) {
        Stts s;
        for (size_t i = 0; i < n; ++i) s.push_back({1, uint32_t(random()) | 1u << 31});
        return s;
    };
    if (row.pictures) {
        mp4b::Track v = base.tracks[0];
        v.sizes.assign(row.pictures, 300);
        v.stss.clear();
        for (uint32_t i = 0; i < row.pictures; i += 10) v.stss.push_back(i + 1);
        if (row.fixedFps != kNoVol)
            v.dsi = VolHeader(row.fixedFps ? row.fixedFps : 15, row.fixedFps != 0);
        v.stts = garbage(row.pictures);
        c.tracks.push_back(v);
    }
    if (row.frames) {
        mp4b::Track a = base.tracks[1];
        a.sizes.assign(row.frames, 150);
        a.dsi = row.asc;
        a.sampleRate = row.entryRate;
        a.timescale = row.entryRate;
        a.stts = garbage(row.frames);
        c.tracks.push_back(a);
    }
    if (row.records) {
        mp4b::Track d = base.tracks[2];
        d.sizes.clear();
        for (uint32_t i = 0; i < row.records; ++i) d.sizes.push_back(uint32_t(d.payload(i).size()));
        d.stts = garbage(row.records);
        c.tracks.push_back(d);
    }
    Bytes f = mp4b::Build(c).file;
    const std::pair<const char*, size_t> fields[] = {{"mvhd", 24}, {"tkhd", 28}, {"mdhd", 24}};
    for (const auto& z : fields)
        for (long at = mp4b::FindBox(f, z.first); at >= 0;
             at = mp4b::FindBox(f, z.first, size_t(at) + 1))
            mp4b::Poke32(f, size_t(at) + z.second, 0);
    return f;
}

TEST(Mp4ReaderDamage, NoLengthAnywhereTakesTheLengthTheFormatsFix) {
    // AAC-LC, mono: at 8 kHz (frames of 128 ms), at 8 kHz with 960-sample
    // frames (120 ms), at 16 kHz; HE-AAC signalled explicitly: core 16 kHz,
    // output 32 kHz (frames of 64 ms).
    const Bytes lc8k = {0x15, 0x88}, lc8k960 = {0x15, 0x8C}, lc16k = {0x14, 0x08};
    const Bytes he16k = {0x2C, 0x0A, 0x90, 0x80};
    const FormatRow rows[] = {
        {"sound, data records 1/s", 40, kNoVol, 25, lc8k, 8000, 4, 3200, 3120},
        {"sound, data records 2/s", 40, kNoVol, 25, lc8k, 8000, 8, 3200, 3120},
        {"sound, 20 data records a second", 40, kNoVol, 25, lc8k, 8000, 80, 3200, 3120},
        {"sound of 960-sample frames", 40, kNoVol, 25, lc8k960, 8000, 8, 3000, 2925},
        {"HE-AAC, implicit, the entry at the core rate", 40, kNoVol, 50, lc16k, 16000, 8, 3200,
         3120},
        {"HE-AAC, explicit, the entry at the output rate", 40, kNoVol, 50, he16k, 32000, 8, 3200,
         3120},
        {"HE-AAC, explicit, the entry at the core rate", 40, kNoVol, 50, he16k, 16000, 8, 3200,
         3120},
        {"sound without pictures", 0, kNoVol, 25, lc8k, 8000, 8, 3200, 0},
        // The VOL's fixed rate is a length too: the longer one counts, and
        // each of the two tracks keeps its own step.
        {"sound, pictures of a fixed rate, longer", 40, 10, 25, lc8k, 8000, 8, 4000, 3900},
        {"sound, pictures of a fixed rate, shorter", 20, 10, 25, lc8k, 8000, 8, 3200, 1900},
        {"no sound, pictures of a fixed rate", 40, 10, 0, {}, 0, 8, 4000, 3900},
        // Guesses: 30 pictures a second, before the records' one a second.
        {"no sound, a VOL without a fixed rate", 60, 0, 0, {}, 0, 8, 2000, 1947},
        {"no sound, no VOL", 60, kNoVol, 0, {}, 0, 8, 2000, 1947},
        {"data records alone", 0, kNoVol, 0, {}, 0, 8, 8000, 0},
    };
    for (const FormatRow& row : rows) {
        for (uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(row.name) + ", seed " + std::to_string(seed));
            Opened o(BuildGarbled(row, seed));
            ASSERT_EQ(0, o.parse);
            EXPECT_EQ(row.durationMs, o.info.duration);
            ExpectEveryTrackPlays(o, {row.frames, row.pictures, row.records}, row.videoLastMs);
        }
    }
}

// A seek on a track whose broken steps were replaced walks the same times
// as reading does: it lands on the sync sample at or before its time (one
// every 10 pictures), the sample that reading gives out at that time, with
// the sound following.
TEST(Mp4ReaderDamage, SeeksWalkTheStepsThatReplaceBrokenOnes) {
    const uint32_t H = 0xFFFFFFFFu;
    const struct {
        const char* name;
        ClipEdit setup;
        std::vector<uint32_t> times;
    } cases[] = {
        {"the steps from the 21st picture on broken",
         ClipEdit().Video({{20, 100}, {20, H}}, 4000),
         {50, 1250, 2050, 3010, 3890}},
        {"no lengths and every video step broken",
         ClipEdit().Video({{40, H}}).Timescale(90000).With(kZero),
         {50, 1250, 2050, 3010, 3890}},
        {"video time scale 0", ClipEdit().Timescale(0).Movie(4000), {50, 1250, 2050, 3010, 3890}},
        {"a pause of 5 minutes within the headers",
         ClipEdit().Video({{19, 100}, {1, 300000}, {20, 100}}).Movie(303900),
         {1250, 2050, 150000, 301950, 303010}},
        {"a still picture of 50 s over sound as long",
         ClipEdit().Video({{1, 100}, {1, 50000}, {38, 100}}).Sound({{422, 1024}}, 422).With(kZero),
         {1250, 2050, 30000, 51000, 53010}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Bytes f = BuildEdited(tc.setup);
        Opened straight(f);
        ASSERT_EQ(0, straight.parse);
        const ReadBack all = ReadAll(straight, TRACK_TYPE_VIDEO);
        ASSERT_EQ(40u, all.times.size());
        for (uint32_t time : tc.times) {
            SCOPED_TRACE(std::to_string(time) + " ms");
            size_t want = 0;
            for (size_t i = 0; i < all.times.size(); i += 10)
                if (all.times[i] <= time) want = i;
            Opened o(f);
            uint32_t t = time;
            ASSERT_TRUE(Mp4Reader_SeekDirection(o.reader, &t, 0));
            std::vector<uint8_t> buf(4096);
            MediaSample s{};
            ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
            EXPECT_EQ(want, Index(Bytes(buf.begin(), buf.begin() + 4)));
            EXPECT_EQ(all.times[want], s.time);
            EXPECT_EQ(all.times[want], t);
            // The sound follows from the pictures' time (31 frames of 128 ms).
            if (t > 30 * 128) continue;
            ASSERT_EQ(0, o.Read(TRACK_TYPE_AUDIO, buf, s));
            EXPECT_GE(s.time, t);
            EXPECT_LT(s.time, t + 128);
        }
    }
}

// Sample-to-chunk entries out of order (each entry whole, in any order),
// starting at chunk 0, or not moving forward (one repeated) read as the
// table meant: every sample of the track, with the bytes and times of the
// intact clip, when read through and after a seek, for pictures and sound
// alike.
using Runs = Stts;

struct StscCase {
    const char* name;
    size_t track;    // 0 video, 1 audio
    Runs written;    // the entries in the file
    bool rewritten;  // written over the intact entries (same count); else built so
};

TEST(Mp4ReaderDamage, SampleToChunkEntriesOutOfOrderKeepTheTrack) {
    // Video: chunks 1-3 of 5 pictures, 4-5 of 3, 6-8 of 5, then 2 each.
    const Runs video = {{1, 5}, {4, 3}, {6, 5}, {9, 2}};
    // Sound: chunks 1-2 of 4 frames, 3-4 of 3, 5-6 of 4, then 2 each.
    const Runs audio = {{1, 4}, {3, 3}, {5, 4}, {7, 2}};
    const StscCase cases[] = {
        {"video, two middle entries swapped", 0, {{1, 5}, {6, 5}, {4, 3}, {9, 2}}, true},
        {"video, the first two swapped", 0, {{4, 3}, {1, 5}, {6, 5}, {9, 2}}, true},
        {"video, an entry repeated", 0, {{1, 5}, {4, 3}, {4, 3}, {6, 5}, {9, 2}}, false},
        {"sound, two middle entries swapped", 1, {{1, 4}, {5, 4}, {3, 3}, {7, 2}}, true},
        {"sound, the last two swapped", 1, {{1, 4}, {3, 3}, {7, 2}, {5, 4}}, true},
        {"sound, an entry repeated", 1, {{1, 4}, {1, 4}, {3, 3}, {5, 4}, {7, 2}}, false},
        {"video, the first entry at chunk 0", 0, {{0, 5}, {4, 3}, {6, 5}, {9, 2}}, true},
        {"video, the last three reversed", 0, {{1, 5}, {9, 2}, {6, 5}, {4, 3}}, true},
        {"video, all out of order, one at chunk 0", 0, {{6, 5}, {0, 5}, {9, 2}, {4, 3}}, true},
        {"sound, two pairs swapped", 1, {{3, 3}, {1, 4}, {7, 2}, {5, 4}}, true},
        {"sound, the first two and the next two change places",
         1,
         {{5, 4}, {7, 2}, {1, 4}, {3, 3}},
         true},
        {"sound, reversed", 1, {{7, 2}, {5, 4}, {3, 3}, {1, 4}}, true},
    };
    mp4b::Clip intact = mp4b::RecorderLike(6);
    intact.tracks[0].stsc = video;
    intact.tracks[1].stsc = audio;
    const Bytes whole = mp4b::Build(intact).file;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Bytes f;
        if (tc.rewritten) {
            f = whole;
            long at = -1;
            for (size_t k = 0; k <= tc.track; ++k) at = mp4b::FindBox(f, "stsc", size_t(at + 1));
            ASSERT_GE(at, 0);
            for (size_t k = 0; k < tc.written.size(); ++k) {
                mp4b::Poke32(f, size_t(at) + 16 + 12 * k, tc.written[k].first);
                mp4b::Poke32(f, size_t(at) + 20 + 12 * k, tc.written[k].second);
            }
        } else {
            mp4b::Clip c = intact;
            c.tracks[tc.track].stsc = tc.written;
            f = mp4b::Build(c).file;
        }
        ASSERT_NE(whole, f);
        Opened want(whole), got(f);
        ASSERT_EQ(0, got.parse);
        for (uint32_t type = 1; type <= 3; ++type) {
            ReadBack a = ReadAll(want, type), b = ReadAll(got, type);
            EXPECT_EQ(PLAYER_E_END_OF_STREAM, b.last) << "type " << type;
            EXPECT_EQ(a.times, b.times) << "type " << type;
            EXPECT_EQ(a.sizes, b.sizes) << "type " << type;
            size_t differ = 0;
            for (size_t i = 0; i < a.data.size() && i < b.data.size(); ++i)
                differ += a.data[i] != b.data[i];
            EXPECT_EQ(0u, differ) << "samples of other bytes, type " << type;
        }
        for (uint32_t time : {0u, 1300u, 2700u, 4100u, 5600u}) {
            uint32_t ta = time, tb = time;
            EXPECT_EQ(Mp4Reader_Seek(want.reader, &ta, 1), Mp4Reader_Seek(got.reader, &tb, 1));
            EXPECT_EQ(ta, tb);
            std::vector<uint8_t> bufA(4096), bufB(4096);
            MediaSample sa{}, sb{};
            for (uint32_t type = 1; type <= 3; ++type) {
                SCOPED_TRACE(std::to_string(time) + " ms, type " + std::to_string(type));
                EXPECT_EQ(want.Read(type, bufA, sa), got.Read(type, bufB, sb));
                EXPECT_EQ(sa.time, sb.time);
                EXPECT_EQ(Bytes(bufA.begin(), bufA.begin() + sa.length),
                          Bytes(bufB.begin(), bufB.begin() + sb.length));
            }
        }
    }
}

// Sample sizes in the compact table (stz2), in fields of 4, 8 and 16 bits,
// for pictures and sound (an odd count leaves half a byte over): every
// sample reads as from the full table.
TEST(Mp4Reader, CompactSampleSizesReadAsTheFullOnes) {
    mp4b::Clip c = mp4b::RecorderLike(3);
    c.tracks[0].sizes.resize(29);  // 29 pictures, 23 sound frames: odd counts
    c.tracks[0].stts = {{29, 100}};
    c.tracks[0].stss = {1, 11, 21};
    c.tracks[1].sizes.resize(23);
    c.tracks[1].stts = {{23, 1024}};
    for (uint32_t i = 0; i < 29; ++i) c.tracks[0].sizes[i] = 5 + i % 11;
    for (uint32_t i = 0; i < 23; ++i) c.tracks[1].sizes[i] = 6 + i % 9;
    const Bytes whole = mp4b::Build(c).file;
    const std::vector<ReadBack> want = ReadTracks(whole);
    ASSERT_EQ(29u, want[TRACK_TYPE_VIDEO].sizes.size());
    for (uint32_t bits : {4u, 8u, 16u}) {
        for (const std::vector<int>& tracks :
             {std::vector<int>{0}, std::vector<int>{1}, std::vector<int>{0, 1}}) {
            SCOPED_TRACE(std::to_string(bits) + "-bit sizes of " +
                         (tracks.size() == 2 ? "both tracks"
                          : tracks[0]        ? "the sound"
                                             : "the video"));
            const Bytes f = mp4co64::WithCompactSizes(whole, bits, tracks);
            ASSERT_NE(mp4b::FindBox(f, "stz2"), -1);
            const std::vector<ReadBack> got = ReadTracks(f);
            for (uint32_t type = 1; type <= 3; ++type) {
                EXPECT_EQ(want[type].sizes, got[type].sizes) << "type " << type;
                EXPECT_EQ(want[type].data, got[type].data) << "type " << type;
                EXPECT_EQ(want[type].times, got[type].times) << "type " << type;
            }
        }
    }
}

// A decoder configuration longer than the 128 bytes of the track record
// (an MPEG-4 VOL with quantiser matrices, H.264 parameter sets): the record
// keeps its first 128 bytes (whole parameter sets only), the reader hands
// the decoder all of it, for the track selected.
TEST(Mp4Reader, ADecoderConfigurationLongerThanTheRecordIsKeptWhole) {
    const struct {
        const char* name;
        uint32_t length;
        bool avc;
        uint32_t recorded;  // bytes the record keeps
    } cases[] = {
        {"a VOL of 127 bytes", 127, false, 127},   {"a VOL of 128 bytes", 128, false, 128},
        {"a VOL of 129 bytes", 129, false, 128},   {"a VOL of 158 bytes", 158, false, 128},
        {"a VOL of 1000 bytes", 1000, false, 128}, {"parameter sets of 183 bytes", 183, true, 119},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        mp4b::Clip c = mp4b::RecorderLike(1);
        mp4b::Track& v = c.tracks[0];
        Bytes whole;
        if (tc.avc) {
            // Two SPS of 60 and 55 bytes and a PPS of 62, each behind its length:
            // the two SPS (119 bytes) fit the record, the PPS does not.
            v.sampleEntry = "avc1";
            Bytes avcc = {1, 0x42, 0, 0x1E, 0xFF, 0xE2};
            for (uint32_t n : {60u, 55u, 62u}) {
                if (n == 62) avcc.push_back(1);
                const Bytes set = mp4b::Pattern(7, n, n);
                mp4b::Put16(whole, n);
                mp4b::Append(whole, set);
                mp4b::Put16(avcc, n);
                mp4b::Append(avcc, set);
            }
            v.extraEntryBoxes = mp4b::Box("avcC", avcc);
        } else {
            whole = mp4b::Pattern(5, tc.length, tc.length);
            whole[0] = 0, whole[1] = 0, whole[2] = 1, whole[3] = 0x20;
            v.dsi = whole;
        }
        ASSERT_EQ(tc.length, whole.size());
        Opened o(mp4b::Build(c).file);
        ASSERT_EQ(0, o.parse);
        const VideoTrackInfo& rec = o.info.video[0];
        ASSERT_EQ(tc.recorded, rec.configLength);
        EXPECT_EQ(Bytes(whole.begin(), whole.begin() + tc.recorded),
                  Bytes(rec.config, rec.config + tc.recorded));
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(Mp4Reader_DecoderConfig(o.reader, TRACK_TYPE_VIDEO, &data, &length));
        EXPECT_EQ(whole, Bytes(data, data + length));
        EXPECT_FALSE(Mp4Reader_DecoderConfig(o.reader, TRACK_TYPE_TEXT, &data, &length));
    }
}

TEST(Mp4Reader, AnUnknownVideoEntryKeepsItsNameAndIsNoRawPicture) {
    mp4b::Clip c = mp4b::RecorderLike(1);
    c.tracks[0].sampleEntry = "zz9v";
    c.tracks[0].objectType = 0xC0;  // user private
    Opened o(mp4b::Build(c).file);
    ASSERT_EQ(0, o.parse);
    ASSERT_EQ(1u, o.info.videoCount);
    // A codec tag of 0 would select the raw-picture adapter.
    EXPECT_EQ(MakeFourCC('z', 'z', '9', 'v'), o.info.video[0].codec);
}

TEST(Mp4Reader, SelectTrackSwitchesToTheSecondTrackOfAType) {
    mp4b::Clip c = mp4b::RecorderLike(3);
    mp4b::Track a2 = c.tracks[1];
    a2.sampleRate = 16000;
    c.tracks.push_back(a2);
    Opened o(mp4b::Build(c).file);
    ASSERT_EQ(0, o.parse);
    ASSERT_EQ(2u, o.info.audioCount);
    EXPECT_EQ(16000u, o.info.audio[1].sampleRate);
    EXPECT_EQ(0, Mp4Reader_SelectTrack(o.reader, 0, 0, TRACK_TYPE_AUDIO));  // already selected
    EXPECT_EQ(0, Mp4Reader_SelectTrack(o.reader, 2, 0, TRACK_TYPE_AUDIO));  // none
    ASSERT_EQ(1, Mp4Reader_SelectTrack(o.reader, 1, 1000, TRACK_TYPE_AUDIO));
    std::vector<uint8_t> buf(4096);
    MediaSample s{};
    ASSERT_EQ(0, o.Read(TRACK_TYPE_AUDIO, buf, s));
    EXPECT_EQ(4u, buf[4]);     // the fourth track's bytes
    EXPECT_EQ(1024u, s.time);  // the first frame at or after the time
}

TEST(Mp4Reader, FileWithoutMoovHasNoTracks) {
    Bytes f = mp4b::Box("ftyp", Bytes{'i', 's', 'o', 'm', 0, 0, 0, 0});
    mp4b::Append(f, mp4b::Box("mdat", Bytes(100, 1)));
    Opened o(f);
    ASSERT_EQ(0, o.parse);
    EXPECT_EQ(0u, o.info.audioCount + o.info.videoCount + o.info.textCount);
    std::vector<uint8_t> buf(64);
    MediaSample s{};
    EXPECT_EQ(PLAYER_E_NO_TRACK, o.Read(TRACK_TYPE_VIDEO, buf, s));
}

// Opens, reads every type to its end and seeks; the run must end by itself.
void Exercise(const Bytes& f) {
    Opened o(f);
    if (o.parse < 0 || !o.reader) return;
    for (uint32_t type = 1; type <= 3; ++type) {
        ReadBack rb = ReadAll(o, type, 5000);
        ASSERT_LT(rb.last, 0) << "type " << type << " never ended";
    }
    for (uint32_t t : {0u, 700u, 2500u, 100000u}) {
        uint32_t x = t;
        Mp4Reader_Seek(o.reader, &x, 0);
        x = t;
        Mp4Reader_Seek(o.reader, &x, 1);
        x = t;
        Mp4Reader_SeekDirection(o.reader, &x, 1);
        x = t;
        Mp4Reader_SeekByText(o.reader, &x, 0);
        std::vector<uint8_t> buf(8192);
        MediaSample s{};
        for (uint32_t type = 1; type <= 3; ++type) o.Read(type, buf, s);
    }
}

TEST(Mp4ReaderDamage, TruncatedAtEveryOffset) {
    for (bool moovFirst : {false, true}) {
        mp4b::Clip c = mp4b::RecorderLike(3);
        c.moovFirst = moovFirst;
        Bytes f = mp4b::Build(c).file;
        // Every byte through the headers and the tail (where moov sits when it
        // comes last), every 29th elsewhere.
        for (size_t cut = 0; cut < f.size(); cut += (cut < 64 || f.size() - cut < 1024) ? 1 : 29) {
            SCOPED_TRACE(cut);
            Exercise(Bytes(f.begin(), f.begin() + cut));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(Mp4ReaderDamage, TruncatedClipPlaysUpToTheCut) {
    mp4b::Clip c = mp4b::RecorderLike(4);
    c.moovFirst = true;
    mp4b::Built b = mp4b::Build(c);
    // Cut in the middle of video sample 20.
    uint32_t cut = b.offsets[0][20] + 3;
    Opened o(Bytes(b.file.begin(), b.file.begin() + cut));
    ASSERT_EQ(0, o.parse);
    ReadBack rb = ReadAll(o, TRACK_TYPE_VIDEO);
    EXPECT_EQ(PLAYER_E_END_OF_STREAM, rb.last);
    EXPECT_EQ(20u, rb.sizes.size());
    std::vector<uint8_t> buf(64);
    MediaSample s{};
    EXPECT_EQ(PLAYER_E_END_OF_STREAM, o.Read(TRACK_TYPE_VIDEO, buf, s));
}

// Sample-to-chunk runs that give their chunks no samples (damage): the
// samples they leave without a chunk are not read from the bytes after the
// last chunk, which belong to other samples or the index. The track gives
// out the samples of the chunks that have some, as the intact clip does,
// and ends; the other tracks are untouched. Where no run gives a sample,
// the chunks' samples are found from where the chunks lie.
TEST(Mp4ReaderDamage, ChunksGivenNoSamplesHandOutNoOtherBytes) {
    // Sound: chunks 1-2 of 4 frames, 3-4 of 3, 5-6 of 4, then 2 each.
    const Runs audio = {{1, 4}, {3, 3}, {5, 4}, {7, 2}};
    struct Case {
        const char* name;
        std::vector<size_t> emptied;  // entries whose count is written 0
        size_t samples;               // the samples still read
        bool zeros;                   // every field of the entries written 0
    } cases[] = {
        // A table that gives no chunk a sample is rebuilt from where the
        // chunks lie: every frame, with its own bytes.
        {"every run of none", {0, 1, 2, 3}, 46, false},
        {"the first run of none, the only entry", {0}, 46, false},
        {"every entry zeros", {0, 1, 2, 3}, 46, true},
        {"the last two runs of none", {2, 3}, 14, false},
    };
    mp4b::Clip intact = mp4b::RecorderLike(6);
    intact.tracks[1].stsc = audio;
    const Bytes whole = mp4b::Build(intact).file;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Bytes f = whole;
        const long at = mp4b::FindBox(f, "stsc", size_t(mp4b::FindBox(f, "stsc") + 1));
        ASSERT_GE(at, 0);
        if (tc.emptied.size() == 1 && tc.emptied[0] == 0) mp4b::Poke32(f, size_t(at) + 12, 1);
        for (size_t k : tc.emptied) {
            mp4b::Poke32(f, size_t(at) + 20 + 12 * k, 0);
            if (tc.zeros) mp4b::Poke32(f, size_t(at) + 16 + 12 * k, 0);
            if (tc.zeros) mp4b::Poke32(f, size_t(at) + 24 + 12 * k, 0);
        }
        Opened want(whole), got(f);
        ASSERT_EQ(0, got.parse);
        for (uint32_t type = 1; type <= 3; ++type) {
            SCOPED_TRACE("type " + std::to_string(type));
            ReadBack a = ReadAll(want, type), b = ReadAll(got, type);
            EXPECT_EQ(PLAYER_E_END_OF_STREAM, b.last);
            EXPECT_EQ(type == TRACK_TYPE_AUDIO ? tc.samples : a.sizes.size(), b.sizes.size());
            size_t differ = 0;
            for (size_t i = 0; i < b.data.size(); ++i)
                differ += i >= a.data.size() || a.data[i] != b.data[i] || a.times[i] != b.times[i];
            EXPECT_EQ(0u, differ) << "samples of other bytes";
        }
    }
}

struct Damage {
    const char* name;
    const char* box;  // box whose field is changed
    size_t field;     // byte offset from the box start
    uint32_t value;
};

TEST(Mp4ReaderDamage, CorruptedFieldsGiveCleanResults) {
    // Offsets: box header 8, full-box version/flags 4.
    const Damage cases[] = {
        {"moov size beyond the file", "moov", 0, 0x7FFFFFF0},
        {"moov size below 8", "moov", 0, 3},
        {"trak size beyond moov", "trak", 0, 0x00FFFFFF},
        {"trak size 0", "trak", 0, 0},
        {"mvhd timescale 0", "mvhd", 20, 0},
        {"mdhd timescale 0", "mdhd", 20, 0},
        {"stsd entry count huge", "stsd", 12, 0xFFFFFFFF},
        {"stsd entry size huge", "stsd", 16, 0x7FFFFFFF},
        {"stsd entry size small", "stsd", 16, 9},
        {"stts count huge", "stts", 12, 0xFFFFFFFF},
        {"stts sample count huge", "stts", 16, 0xFFFFFFFF},
        {"stts delta 0", "stts", 20, 0},
        {"stss count huge", "stss", 12, 0x40000000},
        {"stss entry 0", "stss", 16, 0},
        {"stss entry beyond the samples", "stss", 20, 0xFFFFFFF0},
        {"stsc count huge", "stsc", 12, 0xFFFFFFFF},
        {"stsc first chunk 0", "stsc", 16, 0},
        {"stsc samples per chunk 0", "stsc", 20, 0},
        {"stsc samples per chunk huge", "stsc", 20, 0xFFFFFFFF},
        {"stsz constant size huge", "stsz", 12, 0x7FFFFFFF},
        {"stsz constant size 1", "stsz", 12, 1},
        {"stsz count huge", "stsz", 16, 0xFFFFFFFF},
        {"stsz entry huge", "stsz", 20, 0xFFFFFFF0},
        {"stsz entry beyond the file", "stsz", 24, 0x00100000},
        {"stco count huge", "stco", 12, 0xFFFFFFFF},
        {"stco offset beyond the file", "stco", 16, 0xFFFFFF00},
        {"stco offset at the file end", "stco", 20, 0},  // set to the size below
        {"esds descriptor length huge", "esds", 13, 0xFFFFFFFF},
        {"hdlr cut short", "hdlr", 0, 20},
        {"tkhd size huge", "tkhd", 0, 0xFFFFFFF0},
    };
    for (const auto& tc : cases) {
        for (int occurrence = 0; occurrence < 3; ++occurrence) {
            SCOPED_TRACE(std::string(tc.name) + " in track " + std::to_string(occurrence));
            Bytes f = mp4b::Build(mp4b::RecorderLike(3)).file;
            long at = -1;
            for (int k = 0; k <= occurrence; ++k) at = mp4b::FindBox(f, tc.box, size_t(at + 1));
            if (at < 0) continue;
            uint32_t value = tc.value ? tc.value : uint32_t(f.size());
            if (size_t(at) + tc.field + 4 > f.size()) continue;
            mp4b::Poke32(f, size_t(at) + tc.field, value);
            Exercise(f);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(Mp4ReaderDamage, HugeSampleSizeIsAnErrorNotAnAllocation) {
    mp4b::Clip c = mp4b::RecorderLike(2);
    Bytes f = mp4b::Build(c).file;
    long at = mp4b::FindBox(f, "stsz");
    mp4b::Poke32(f, size_t(at) + 20, 0x7FFFFFFF);  // video sample 0
    Opened o(f);
    ASSERT_EQ(0, o.parse);
    std::vector<uint8_t> buf(64);
    MediaSample s{};
    int32_t rc = o.Read(TRACK_TYPE_VIDEO, buf, s);
    EXPECT_TRUE(rc == PLAYER_E_STREAM_SYNTAX || rc == PLAYER_E_END_OF_STREAM) << std::hex << rc;
    // The damaged track ends there; the others read on to their ends, so
    // the clip plays on without it.
    EXPECT_EQ(PLAYER_E_END_OF_STREAM, o.Read(TRACK_TYPE_VIDEO, buf, s));
    EXPECT_EQ(c.tracks[1].sizes.size(), ReadAll(o, TRACK_TYPE_AUDIO).sizes.size());
    EXPECT_EQ(c.tracks[2].sizes.size(), ReadAll(o, TRACK_TYPE_TEXT).sizes.size());
}

// Each stco entry of the file set to a position past its end.
Bytes WithStcoPastTheEnd(Bytes f) {
    for (long at = mp4b::FindBox(f, "stco"); at >= 0;
         at = mp4b::FindBox(f, "stco", size_t(at + 1))) {
        const uint32_t count = mp4co64::Get32(f, size_t(at) + 12);
        for (uint32_t i = 0; i < count; ++i) mp4b::Poke32(f, size_t(at) + 16 + 4 * i, 0xFFFFFF00u);
    }
    return f;
}

struct Co64Case {
    const char* name;
    mp4co64::Layout layout;
    uint64_t co64Add;  // added to every co64 entry
    bool stcoBad;      // the stco beside it points past the file's end
};

// 64-bit chunk offsets read as the 32-bit ones, with the movie box before
// and after the media data; a track with both tables takes the first, the
// other one's entries leading nowhere.
TEST(Mp4Reader, SixtyFourBitChunkOffsetsReadAsTheThirtyTwoBitOnes) {
    const Co64Case cases[] = {
        {"co64 in place of stco", mp4co64::Layout::kReplace, 0, false},
        {"stco first, co64 past 4 GiB after it", mp4co64::Layout::kStcoThenCo64, 1ull << 32, false},
        {"co64 first, stco past the end after it", mp4co64::Layout::kCo64ThenStco, 0, true},
    };
    for (bool moovFirst : {false, true}) {
        mp4b::Clip c = mp4b::RecorderLike(4);
        c.moovFirst = moovFirst;
        c.tracks[1].stsc = {{1, 4}, {3, 1}, {5, 6}};  // runs of several lengths
        const Bytes plain = mp4b::Build(c).file;
        MediaInfo plainInfo{};
        const std::vector<ReadBack> want = ReadTracks(plain, &plainInfo);
        for (const Co64Case& tc : cases) {
            SCOPED_TRACE(std::string(tc.name) + (moovFirst ? ", moov first" : ", mdat first"));
            Bytes f = mp4co64::WithCo64(
                plain, tc.layout, [&](uint32_t, uint32_t, uint64_t o) { return o + tc.co64Add; });
            ASSERT_NE(plain.size(), f.size());
            ASSERT_GE(mp4b::FindBox(f, "co64"), 0);
            if (tc.stcoBad) f = WithStcoPastTheEnd(f);
            MediaInfo info{};
            const std::vector<ReadBack> got = ReadTracks(f, &info);
            EXPECT_EQ(plainInfo.duration, info.duration);
            EXPECT_EQ(plainInfo.video[0].frameRate, info.video[0].frameRate);
            for (uint32_t type = 1; type <= 3; ++type) {
                SCOPED_TRACE("type " + std::to_string(type));
                EXPECT_EQ(c.tracks[type == 2   ? 0
                                   : type == 1 ? 1
                                               : 2]
                              .sizes.size(),
                          got[type].data.size());
                EXPECT_EQ(want[type].data, got[type].data);
                EXPECT_EQ(want[type].times, got[type].times);
                EXPECT_EQ(PLAYER_E_END_OF_STREAM, got[type].last);
            }
            // A seek into the middle finds its chunk through the table.
            Opened o(f);
            uint32_t t = 2500;
            ASSERT_TRUE(Mp4Reader_Seek(o.reader, &t, 0));
            EXPECT_EQ(2000u, t);
            std::vector<uint8_t> buf(4096);
            MediaSample s{};
            ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
            EXPECT_EQ(want[TRACK_TYPE_VIDEO].data[20], Bytes(buf.begin(), buf.begin() + s.length));
            ASSERT_EQ(0, o.Read(TRACK_TYPE_AUDIO, buf, s));
            const auto& times = want[TRACK_TYPE_AUDIO].times;
            const size_t k = size_t(std::find(times.begin(), times.end(), s.time) - times.begin());
            ASSERT_LT(k, times.size());
            EXPECT_GE(s.time, 2000u);
            EXPECT_EQ(want[TRACK_TYPE_AUDIO].data[k], Bytes(buf.begin(), buf.begin() + s.length));
        }
    }
}

// A co64 entry past 4 GiB names a position no file stream reaches (its
// low 32 bits are the true offset here, so a reader that dropped the high
// word would play it): its chunk is unreadable as one past the file's end
// is. The track ends before it, the other tracks play whole, and a seek
// into it fails with nothing moved.
TEST(Mp4Reader, AChunkPast4GiBEndsItsTrackThere) {
    for (bool moovFirst : {false, true}) {
        SCOPED_TRACE(moovFirst ? "moov first" : "mdat first");
        mp4b::Clip c = mp4b::RecorderLike(4);  // video in chunks of 5 samples
        c.moovFirst = moovFirst;
        const Bytes plain = mp4b::Build(c).file;
        const std::vector<ReadBack> want = ReadTracks(plain);
        // Video is the first track: its chunk 2 (samples 10-14, from 1000 ms)
        // is the one past 4 GiB.
        const Bytes f = mp4co64::WithCo64(
            plain, mp4co64::Layout::kReplace, [](uint32_t table, uint32_t chunk, uint64_t o) {
                return table == 0 && chunk == 2 ? o + (1ull << 32) : o;
            });
        const std::vector<ReadBack> got = ReadTracks(f);
        ASSERT_EQ(10u, got[TRACK_TYPE_VIDEO].data.size());
        EXPECT_EQ(PLAYER_E_END_OF_STREAM, got[TRACK_TYPE_VIDEO].last);
        EXPECT_TRUE(std::equal(got[TRACK_TYPE_VIDEO].data.begin(), got[TRACK_TYPE_VIDEO].data.end(),
                               want[TRACK_TYPE_VIDEO].data.begin()));
        EXPECT_EQ(want[TRACK_TYPE_AUDIO].data, got[TRACK_TYPE_AUDIO].data);
        EXPECT_EQ(want[TRACK_TYPE_TEXT].data, got[TRACK_TYPE_TEXT].data);

        Opened o(f);
        std::vector<uint8_t> buf(4096);
        MediaSample s{};
        ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
        uint32_t t = 1000;  // the sync sample 10, in the unreadable chunk
        EXPECT_FALSE(Mp4Reader_Seek(o.reader, &t, 0));
        ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
        EXPECT_EQ(1u, Index(Bytes(buf.begin(), buf.begin() + 4)));
        t = 2000;  // sample 20 of chunk 4 reads again
        ASSERT_TRUE(Mp4Reader_Seek(o.reader, &t, 0));
        ASSERT_EQ(0, o.Read(TRACK_TYPE_VIDEO, buf, s));
        EXPECT_EQ(20u, Index(Bytes(buf.begin(), buf.begin() + 4)));

        // Every entry past 4 GiB: the clip opens with its tracks and nothing
        // of them reads.
        const Bytes far =
            mp4co64::WithCo64(plain, mp4co64::Layout::kReplace,
                              [](uint32_t, uint32_t, uint64_t o) { return o + (3ull << 32); });
        MediaInfo info{};
        const std::vector<ReadBack> none = ReadTracks(far, &info);
        EXPECT_EQ(3u, info.audioCount + info.videoCount + info.textCount);
        for (uint32_t type = 1; type <= 3; ++type) {
            EXPECT_TRUE(none[type].data.empty()) << "type " << type;
            EXPECT_EQ(PLAYER_E_END_OF_STREAM, none[type].last) << "type " << type;
        }
    }
}

// Damaged co64 tables end cleanly, like damaged stco ones.
TEST(Mp4ReaderDamage, CorruptedCo64GivesCleanResults) {
    const Damage cases[] = {
        {"co64 count huge", "co64", 12, 0xFFFFFFFF},
        {"co64 count one past the box", "co64", 12, 0},  // set below
        {"co64 high word all ones", "co64", 16, 0xFFFFFFFF},
        {"co64 low word past the end", "co64", 20, 0xFFFFFF00},
        {"co64 size cutting an entry in half", "co64", 0, 20},
    };
    const Bytes plain =
        mp4co64::WithCo64(mp4b::Build(mp4b::RecorderLike(3)).file, mp4co64::Layout::kReplace);
    for (const auto& tc : cases) {
        for (int occurrence = 0; occurrence < 3; ++occurrence) {
            SCOPED_TRACE(std::string(tc.name) + " in track " + std::to_string(occurrence));
            Bytes f = plain;
            long at = -1;
            for (int k = 0; k <= occurrence; ++k) at = mp4b::FindBox(f, tc.box, size_t(at + 1));
            ASSERT_GE(at, 0);
            uint32_t value = tc.value ? tc.value : mp4co64::Get32(f, size_t(at) + 12) + 1;
            mp4b::Poke32(f, size_t(at) + tc.field, value);
            Exercise(f);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
