// The media source over the MP4 reader: container probe, defaults of the
// media info, play range, time offsets and the open/close paths.
#include "engine/input/source.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/player_result.h"
#include "mp4_builder.h"

namespace {

using mp4b::Bytes;

// Opens a clip held in memory (the URL word with its size names a block).
struct MemSource {
    // Holds the clip for the source's whole life: the constructor points words.url at this buffer,
    // so the bytes must not move or be freed while src is open.
    Bytes bytes;
    SourceOpenWords words{};
    MediaSource* src = nullptr;
    // Both results start at -1, so a test that asserts 0 fails when the open failed and
    // Source_GetInfo never ran.
    int32_t open = -1;
    MediaInfo info{};
    int32_t getInfo = -1;

    // Source_GetInfo runs only after a successful open; otherwise getInfo keeps -1 and src may
    // stay null.
    explicit MemSource(Bytes b) : bytes(std::move(b)) {
        words.url = reinterpret_cast<const char16_t*>(bytes.data());
        words.size = uint32_t(bytes.size());
        open = Source_Open(&src, &words);
        if (open >= 0) getInfo = Source_GetInfo(src, &info);
    }
    // Source_Close runs whether or not the open succeeded, the same way the probe loop below
    // closes a src that may be null.
    ~MemSource() { Source_Close(src); }
    // Every call resets the sample and reuses one static 64 KiB buffer shared by all MemSource
    // objects, so each read overwrites the last sample's bytes; the tests here look only at result
    // codes and times.
    int32_t Read(uint32_t type, MediaSample& s) {
        static uint8_t buf[1 << 16];
        s = MediaSample{};
        s.data = buf;
        s.capacity = sizeof buf;
        s.type = type;
        return Source_ReadSample(src, &s);
    }
};

// Writes a clip to a file in the temp directory for tests that open by path, and deletes it when
// the object goes out of scope.
struct TempClip {
    std::u16string path;
    // The path from FileIO_GetTempPath is copied, then released with free; an empty b opens and
    // closes the file with nothing written, which is how the empty-file case gets a file of zero
    // bytes.
    TempClip(const char16_t* name, const Bytes& b) {
        char16_t* p = FileIO_GetTempPath(name);
        path = p;
        std::free(p);
        FileIO* io = FileIO_Open(path.c_str(), 7);
        if (io) {
            if (!b.empty()) FileIO_Write(io, b.data(), uint32_t(b.size()));
            FileIO_Close(io);
        }
    }
    ~TempClip() { FileIO_Delete(path.c_str()); }
};

// head is the whole file handed to Source_Open, and result the code that the open must return.
struct ProbeCase {
    const char* name;
    Bytes head;
    int32_t result;
};

TEST(Source, ContainerProbe) {
    Bytes clip = mp4b::Build(mp4b::RecorderLike(1)).file;
    Bytes moovFirst;
    {
        mp4b::Clip c = mp4b::RecorderLike(1);
        c.moovFirst = true;
        moovFirst = mp4b::Build(c).file;
    }
    // An mdat with 16 zero bytes, then the clip's moov and everything after it, so this file has
    // no ftyp box at all.
    Bytes mdatFirst = mp4b::Box("mdat", Bytes(16, 0));
    mp4b::Append(mdatFirst, Bytes(clip.begin() + mp4b::FindBox(clip, "moov"), clip.end()));
    // Boxes that may come first (padding, QuickTime's wide, a writer's
    // own), before the clip: the first box of substance lies behind them,
    // past the first 4096 bytes too.
    auto behind = [](const Bytes& lead, const Bytes& rest) {
        Bytes f = lead;
        mp4b::Append(f, rest);
        return f;
    };
    // A size of 1 means a 64-bit size follows the type; 24 covers the 16-byte header plus the 8
    // zero bytes appended next.
    Bytes largeFree = {0, 0, 0, 1, 'f', 'r', 'e', 'e', 0, 0, 0, 0, 0, 0, 0, 24};
    mp4b::Append(largeFree, Bytes(8, 0));
    const Bytes uuid = mp4b::Box("uuid", Bytes(24, 7));
    const Bytes wide = mp4b::Box("wide", Bytes());
    // The first nine cases must open; each one after them must be refused. Worked number for the
    // wrap case: a 16-byte free, then a free whose 64-bit size is 0xFFFFFFFFFFFFFFF0, which is
    // 2^64 - 16, so 16 + size wraps to position 0. A size of 4 is smaller than the 8-byte box
    // header, and seven bytes cannot hold even one header.
    const ProbeCase cases[] = {
        {"ftyp", clip, 0},
        {"moov first after ftyp", moovFirst, 0},
        {"mdat first", mdatFirst, 0},
        {"free of 5000 bytes first", behind(mp4b::Box("free", Bytes(5000, 0)), clip), 0},
        {"skip first", behind(mp4b::Box("skip", Bytes(16, 0)), clip), 0},
        {"uuid first", behind(uuid, clip), 0},
        {"free with a 64-bit size first", behind(largeFree, clip), 0},
        {"QuickTime's wide, mdat and moov", behind(wide, mdatFirst), 0},
        {"wide, uuid and free before ftyp",
         behind(behind(wide, uuid), behind(mp4b::Box("free", Bytes(3, 0)), clip)), 0},
        {"free", mp4b::Box("free", Bytes(32, 0)), PLAYER_E_UNSUPPORTED_FILE},
        {"free, then text", behind(mp4b::Box("free", Bytes(32, 0)), Bytes(64, 'x')),
         PLAYER_E_UNSUPPORTED_FILE},
        {"free running past the file", behind(Bytes{0, 0, 0x80, 0, 'f', 'r', 'e', 'e'}, clip),
         PLAYER_E_UNSUPPORTED_FILE},
        {"free of size 4", behind(Bytes{0, 0, 0, 4, 'f', 'r', 'e', 'e'}, clip),
         PLAYER_E_UNSUPPORTED_FILE},
        // 64-bit sizes that would carry the position past the end of its
        // range: to just before the file's start, and round to its start.
        {"uuid of 64-bit size 2^64 - 1",
         behind(Bytes{0, 0, 0, 1, 'u', 'u', 'i', 'd'}, behind(Bytes(18, 0xFF), Bytes{0, '1'})),
         PLAYER_E_UNSUPPORTED_FILE},
        {"free of 64-bit size back round to the start",
         behind(mp4b::Box("free", Bytes(8, 0)),
                behind(Bytes{0, 0, 0, 1, 'f', 'r', 'e', 'e'}, behind(Bytes(7, 0xFF), Bytes{0xF0}))),
         PLAYER_E_UNSUPPORTED_FILE},
        {"a box of another kind first", behind(mp4b::Box("junk", Bytes(8, 0)), clip),
         PLAYER_E_UNSUPPORTED_FILE},
        {"matroska-like",
         Bytes{0x1A, 0x45, 0xDF, 0xA3, 0x93, 0x42, 0x82, 0x88, 'm', 'a', 't', 'r', 'o', 's', 'k',
               'a'},
         PLAYER_E_UNSUPPORTED_FILE},
        {"seven bytes", Bytes{0, 0, 0, 8, 'f', 't', 'y'}, PLAYER_E_UNSUPPORTED_FILE},
    };
    // Every case reuses one temp file name; the TempClip is destroyed at the end of each pass, so
    // the next case writes a fresh file.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TempClip f(u"dc_source_probe.mp4", tc.head);
        SourceOpenWords w{f.path.c_str(), nullptr, 0, nullptr};
        MediaSource* src = nullptr;
        EXPECT_EQ(tc.result, Source_Open(&src, &w));
        // src is set only when the open succeeds; every refusal leaves it null.
        EXPECT_EQ(tc.result == 0, src != nullptr);
        if (src) {
            // w.size goes in as 0 and must come back as the file's length in bytes.
            EXPECT_EQ(uint32_t(tc.head.size()), w.size);  // a local file's size comes back
        }
        Source_Close(src);
    }
    {
        // A file that exists but holds no bytes is an unsupported file, not a missing one.
        SCOPED_TRACE("empty file");
        TempClip f(u"dc_source_empty.mp4", Bytes());
        SourceOpenWords w{f.path.c_str(), nullptr, 0, nullptr};
        MediaSource* src = nullptr;
        EXPECT_EQ(PLAYER_E_UNSUPPORTED_FILE, Source_Open(&src, &w));
    }
    {
        SCOPED_TRACE("missing file");
        // A path that cannot be found yields FILE_NOT_FOUND, and no source is handed back.
        SourceOpenWords w{u"/nonexistent/dir/clip.mp4", nullptr, 0, nullptr};
        MediaSource* src = nullptr;
        EXPECT_EQ(PLAYER_E_FILE_NOT_FOUND, Source_Open(&src, &w));
        EXPECT_EQ(nullptr, src);
    }
}

// A size word of 123456 that does not match the file still opens a local path and reads its one
// video track.
TEST(Source, SizeWordLeftFromAnEarlierOpenStillOpensTheFile) {
    TempClip f(u"dc_source_size.mp4", mp4b::Build(mp4b::RecorderLike(1)).file);
    SourceOpenWords w{f.path.c_str(), nullptr, 123456, nullptr};
    MediaSource* src = nullptr;
    ASSERT_EQ(0, Source_Open(&src, &w));
    MediaInfo info{};
    ASSERT_EQ(0, Source_GetInfo(src, &info));
    EXPECT_EQ(1u, info.videoCount);
    Source_Close(src);
}

// With no buffer size in either track, the source must fill in maximum sample sizes: 640 x 480 / 2
// = 153600 for video, and 48000 / 4 = 12000 capped to 8192 for sound.
TEST(Source, InfoDefaults) {
    mp4b::Clip c = mp4b::RecorderLike(2);
    c.tracks[0].bufferSize = 0;  // no maximum sample size from the esds
    c.tracks[0].width = 640;
    c.tracks[0].height = 480;
    c.tracks[0].sampleEntry = "mp4v";
    c.tracks[1].bufferSize = 0;
    c.tracks[1].sampleRate = 48000;
    MemSource s(mp4b::Build(c).file);
    ASSERT_EQ(0, s.open);
    ASSERT_EQ(0, s.getInfo);
    EXPECT_EQ(1000u, s.info.bufferingTime);
    EXPECT_EQ(640u * 480 / 2, s.info.video[0].maxSampleSize);  // width x height / 2
    EXPECT_EQ(8192u, s.info.audio[0].maxSampleSize);           // 48000 / 4, at most 8192
    EXPECT_EQ(MakeFourCC('M', 'P', '4', 'V'), s.info.video[0].codec);
    MediaInfoSummary sum;
    MediaInfo_Export(&sum, &s.info);
    EXPECT_EQ(1u, sum.audioCount);
    EXPECT_EQ(1u, sum.videoCount);
    EXPECT_EQ(1u, sum.textCount);
    // Slots past the tracks present export as zero.
    EXPECT_EQ(0u, sum.audio[1].codec);
    EXPECT_EQ(0u, sum.video[1].width);
    EXPECT_EQ(640u, sum.video[0].width);
    EXPECT_EQ(48000u, sum.audio[0].sampleRate);
    EXPECT_EQ(CODEC_TAG_BLBX, sum.text[0].codec);
    // What the decoder learns shows in the summary.
    s.info.audio[0].codec = 253;
    MediaInfo_Export(&sum, &s.info);
    EXPECT_EQ(253u, sum.audio[0].codec);
}

// A range ending at 10000 ms stops the text track after 11 samples, the last at 10000 ms; later
// reads keep returning end of stream until the range is cleared with an end of 0.
TEST(Source, PlayRangeEnd) {
    MemSource s(mp4b::Build(mp4b::RecorderLike(20)).file);
    ASSERT_EQ(0, s.getInfo);
    ASSERT_EQ(1, Source_SetRange(s.src, 0, 10000, 1, 0));
    MediaSample m;
    uint32_t last = 0;
    int32_t rc;
    int n = 0;
    while ((rc = s.Read(TRACK_TYPE_TEXT, m)) == 0) last = m.time, ++n;
    EXPECT_EQ(PLAYER_E_END_OF_STREAM, rc);
    EXPECT_EQ(10000u, last);
    EXPECT_EQ(11, n);
    EXPECT_EQ(PLAYER_E_END_OF_STREAM, s.Read(TRACK_TYPE_TEXT, m));
    EXPECT_EQ(PLAYER_E_END_OF_STREAM, s.Read(TRACK_TYPE_TEXT, m));
    // Without the range, reading goes on.
    ASSERT_EQ(1, Source_SetRange(s.src, 0, 0, 0, 0));
    EXPECT_EQ(0, s.Read(TRACK_TYPE_TEXT, m));
}

// An offset of 500 ms on audio moves sound sample times from 0 and 128 to 500 and 628; the first
// video sample still reads at 0.
TEST(Source, TimeOffsetMovesSampleTimesOnly) {
    MemSource s(mp4b::Build(mp4b::RecorderLike(3)).file);
    ASSERT_EQ(0, s.getInfo);
    Source_AddTimeOffset(s.src, 500, TRACK_TYPE_AUDIO);
    MediaSample m;
    ASSERT_EQ(0, s.Read(TRACK_TYPE_AUDIO, m));
    EXPECT_EQ(500u, m.time);
    ASSERT_EQ(0, s.Read(TRACK_TYPE_AUDIO, m));
    EXPECT_EQ(628u, m.time);
    ASSERT_EQ(0, s.Read(TRACK_TYPE_VIDEO, m));
    EXPECT_EQ(0u, m.time);
    // The frame kept at 256 ms is within a range end of 300, but its time
    // with the offset (756) is past it.
    Source_SetRange(s.src, 0, 300, 1, 0);
    ASSERT_EQ(PLAYER_E_END_OF_STREAM, s.Read(TRACK_TYPE_AUDIO, m));
    Source_SetRange(s.src, 0, 0, 0, 0);
    // With the range and the offset both cleared, the next audio read returns 384 ms.
    Source_AddTimeOffset(s.src, 0, TRACK_TYPE_AUDIO);
    ASSERT_EQ(0, s.Read(TRACK_TYPE_AUDIO, m));
    EXPECT_EQ(384u, m.time);
}

// Two video reads come before the start position is set; a start position of 0 must not seek, so
// the third read continues at 200 ms.
TEST(Source, StartPositionAndSeeks) {
    MemSource s(mp4b::Build(mp4b::RecorderLike(5)).file);
    ASSERT_EQ(0, s.getInfo);
    MediaSample m;
    ASSERT_EQ(0, s.Read(TRACK_TYPE_VIDEO, m));
    ASSERT_EQ(0, s.Read(TRACK_TYPE_VIDEO, m));
    uint32_t pos = 0;
    EXPECT_EQ(0, Source_SetStartPosition(s.src, &pos));  // no seek for 0
    ASSERT_EQ(0, s.Read(TRACK_TYPE_VIDEO, m));
    EXPECT_EQ(200u, m.time);
    pos = 2300;
    // 2300 ms comes back as 2000 ms, and reading resumes there; a position of 99000 is refused
    // with a random-access error.
    EXPECT_EQ(0, Source_SetStartPosition(s.src, &pos));
    EXPECT_EQ(2000u, pos);
    ASSERT_EQ(0, s.Read(TRACK_TYPE_VIDEO, m));
    EXPECT_EQ(2000u, m.time);
    pos = 99000;
    EXPECT_EQ(PLAYER_E_RANDOM_ACCESS, Source_SetStartPosition(s.src, &pos));
    // A range start clamps the seek.
    Source_SetRange(s.src, 3000, 0, 1, 1);
    pos = 1000;
    // The range start of 3000 raises the 1000 ms request to 3000 ms, and Source_SeekTime returns
    // 1.
    EXPECT_EQ(1, Source_SeekTime(s.src, &pos, 0));
    EXPECT_EQ(3000u, pos);
    ASSERT_EQ(0, s.Read(TRACK_TYPE_VIDEO, m));
    EXPECT_EQ(3000u, m.time);
    pos = 1000;
    EXPECT_EQ(1, Source_SeekFrame(s.src, &pos, 1));
    EXPECT_EQ(4000u, pos);  // clamped to 3000, then the first sync sample after it
}

// A clip with one track of two samples, 100 units each, whose kind is left at the builder's
// default.
TEST(Source, ReadsWithoutTrackOrOtherTypes) {
    mp4b::Clip c;
    mp4b::Track v;
    v.sizes = {10, 10};
    v.stts = {{2, 100}};
    c.tracks.push_back(v);
    MemSource s(mp4b::Build(c).file);
    ASSERT_EQ(0, s.getInfo);
    MediaSample m;
    // Asking for sound in a clip without a sound track yields NO_TRACK, while the unknown type 7
    // returns 0.
    EXPECT_EQ(PLAYER_E_NO_TRACK, s.Read(TRACK_TYPE_AUDIO, m));
    EXPECT_EQ(0, s.Read(7, m));  // another type reads nothing
    EXPECT_EQ(0, s.Read(TRACK_TYPE_VIDEO, m));
    EXPECT_EQ(1, Source_SelectTrack(s.src, 0, 9));
    EXPECT_EQ(0, Source_Control(s.src, SOURCE_CONTROL_PLAY));
    EXPECT_EQ(0, Source_CanReopenText(s.src, 0, nullptr));
    SourceProgress p;
    // For this clip held in memory, progress reports both fill and read at 100 percent.
    EXPECT_EQ(1, Source_GetProgress(s.src, &p));
    EXPECT_EQ(100u, p.fillPercent);
    EXPECT_EQ(100u, p.readPercent);
}

// Probing by path, without opening a source, must give the same length, video count and frame rate
// as a source opened on the same bytes.
TEST(Source, ProbeFileInfoMatchesAnOpenSource) {
    Bytes clip = mp4b::Build(mp4b::RecorderLike(2)).file;
    TempClip f(u"dc_source_probeinfo.mp4", clip);
    SourceOpenWords w{f.path.c_str(), nullptr, 0, nullptr};
    MediaInfo probed{};
    ASSERT_EQ(0, Source_ProbeFileInfo(&w, &probed));
    MemSource s(clip);
    ASSERT_EQ(0, s.getInfo);
    EXPECT_EQ(s.info.duration, probed.duration);
    EXPECT_EQ(s.info.videoCount, probed.videoCount);
    EXPECT_EQ(s.info.video[0].frameRate, probed.video[0].frameRate);
    SourceOpenWords bad{u"/nonexistent/x.mp4", nullptr, 0, nullptr};
    EXPECT_EQ(PLAYER_E_FILE_NOT_FOUND, Source_ProbeFileInfo(&bad, &probed));
}

// Two sources on one file, whose name has non-ASCII characters, keep separate read positions: five
// reads on a reach 400 ms, yet the first read on b is at 0.
TEST(Source, OneClipOpenedTwiceReadsIndependently) {
    TempClip f(u"dc_source_twice_클립.mp4", mp4b::Build(mp4b::RecorderLike(2)).file);
    SourceOpenWords w1{f.path.c_str(), nullptr, 0, nullptr}, w2 = w1;
    MediaSource *a = nullptr, *b = nullptr;
    ASSERT_EQ(0, Source_Open(&a, &w1));
    ASSERT_EQ(0, Source_Open(&b, &w2));
    MediaInfo ia{}, ib{};
    ASSERT_EQ(0, Source_GetInfo(a, &ia));
    ASSERT_EQ(0, Source_GetInfo(b, &ib));
    static uint8_t buf[8192];
    // m is reused across the five reads on a, and reset before the read on b.
    MediaSample m{buf, 0, sizeof buf, 0, 0, 0, TRACK_TYPE_VIDEO, 0};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(0, Source_ReadSample(a, &m));
    EXPECT_EQ(400u, m.time);
    m = MediaSample{buf, 0, sizeof buf, 0, 0, 0, TRACK_TYPE_VIDEO, 0};
    ASSERT_EQ(0, Source_ReadSample(b, &m));
    EXPECT_EQ(0u, m.time);
    Source_Close(a);
    Source_Close(b);
}

TEST(Source, HttpUrlTest) {
    EXPECT_EQ(1, Source_IsHttpUrl(u"http://x"));
    EXPECT_EQ(1, Source_IsHttpUrl(u"httpm://x"));
    EXPECT_EQ(0, Source_IsHttpUrl(u"https://x"));
    EXPECT_EQ(0, Source_IsHttpUrl(u"http:/"));
    EXPECT_EQ(0, Source_IsHttpUrl(nullptr));
}

}  // namespace

// Tracks that list no sample (a fragmented file's movie box) leave nothing
// to play: the source says so at once. One sample in any track is enough.
TEST(Source, TracksWithoutSamplesAreAnUnsupportedFile) {
    // The two cases without samples have the same lists; they differ in whether an audio track is
    // added (k > 0).
    struct Case {
        const char* name;
        std::vector<uint32_t> videoSizes, audioSizes;
        int32_t getInfo;
    };
    const Case cases[] = {
        {"video without samples", {}, {}, PLAYER_E_UNSUPPORTED_FILE},
        {"video and audio without samples", {}, {}, PLAYER_E_UNSUPPORTED_FILE},
        {"audio with one sample", {}, {10}, 0},
        {"video with samples", {10, 12}, {}, 0},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const Case& tc = cases[k];
        SCOPED_TRACE(tc.name);
        mp4b::Clip c;
        mp4b::Track v;
        v.kind = mp4b::kVideo;
        v.sizes = tc.videoSizes;
        // One stts entry whose count matches the sample sizes, so the count is 0 when a track
        // lists no sample.
        v.stts = {{uint32_t(tc.videoSizes.size()), 100}};
        c.tracks.push_back(v);
        // Every case except the first adds an audio track, with 1024 units per sample.
        if (k > 0) {
            mp4b::Track a;
            a.kind = mp4b::kAudio;
            a.sizes = tc.audioSizes;
            a.stts = {{uint32_t(tc.audioSizes.size()), 1024}};
            c.tracks.push_back(a);
        }
        MemSource s(mp4b::Build(c).file);
        // The open itself succeeds in every case; only Source_GetInfo reports whether the tracks
        // hold any sample to play.
        ASSERT_EQ(0, s.open);
        EXPECT_EQ(tc.getInfo, s.getInfo);
    }
}
