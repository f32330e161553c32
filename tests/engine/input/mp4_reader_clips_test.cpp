// The MP4 reader on clips of the damaged set (tests/engine/data/make_damaged_clips.py,
// made by the testdata_damaged setup from the sample card's clips), against
// FFmpeg's counts that the set records and against the intact clip each
// one was made from; on the card's clips with their times garbled here; and
// on FFmpeg's clips with 64-bit chunk offsets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/mp4_reader.h"
#include "tests/support/mp4_clip_read.h"
#include "engine/player_result.h"
#include "mp4_co64.h"
#include "tests/support/damaged_set.h"

namespace {

// The test data of this tree, or of DC_TESTDATA where the run names one.
std::string TestData() {
    const char* env = std::getenv("DC_TESTDATA");
    return env && *env ? env : DC_TESTDATA;
}

const std::string kSet = TestData() + "/damaged";
const std::string kCard = TestData() + "/card";
const char kMadeBy[] =
    " (the testdata_damaged setup makes it: tests/engine/data/make_damaged_clips.py)";

// The rows of damaged.tsv, by clip name.
using Row = testsupport::DamagedRow;

std::map<std::string, Row> LoadSet() {
    std::map<std::string, Row> rows;
    for (const Row& r : testsupport::ReadDamagedSet(kSet + "/damaged.tsv"))
        if (r.wellFormed) rows[r.name] = r;
    return rows;
}

using Track = testsupport::ClipTrack;
using ReadClip = testsupport::ClipRead;

ReadClip ReadFile(const std::string& path) { return testsupport::ReadClipFile(path); }

// The intact clip a row was made from: on the card, or made with the set.
std::string SourceOf(const Row& row) {
    return (row.source.rfind("sources/", 0) == 0 ? kSet : kCard) + "/" + row.source;
}

// The samples of `got` are those of the intact clip: all of them, or with
// `prefix` the first ones, up to where the file was cut.
void ExpectSamplesOf(const ReadClip& intact, const ReadClip& got, bool prefix) {
    for (uint32_t type = 1; type <= 3; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        const Track& a = intact.tracks[type];
        const Track& b = got.tracks[type];
        if (prefix) {
            ASSERT_LE(b.data.size(), a.data.size());
        } else {
            ASSERT_EQ(a.data.size(), b.data.size());
        }
        for (size_t i = 0; i < b.data.size(); ++i) {
            ASSERT_EQ(a.times[i], b.times[i]) << "sample " << i;
            ASSERT_EQ(a.data[i], b.data[i]) << "sample " << i;
        }
    }
}

struct ClipCase {
    const char* name;
    bool cut;          // the file ends early: the samples before the cut
    bool ffmpegWhole;  // FFmpeg decodes every sample the file holds
};

// Clips whose tables describe every sample intact, and ones whose tables
// do but whose file is cut: every sample there plays, and the reported
// length covers them. Where FFmpeg decodes every sample, the counts are
// its own; where it loses some (a sample-to-chunk table out of order), the
// reader keeps at least what it keeps.
TEST(Mp4ReaderClips, IntactSamplesPlayAtLeastAsFfmpegDecodesThem) {
    const std::map<std::string, Row> set = LoadSet();
    ASSERT_FALSE(set.empty()) << "no " << kSet << "/damaged.tsv" << kMadeBy;
    const ClipCase cases[] = {
        {"rec_movie_header_short.mp4", false, true}, {"infi_movie_header_short.mp4", false, true},
        {"ff_movie_header_short.mp4", false, true},  {"rec_headers_short.mp4", false, true},
        {"infi_headers_short.mp4", false, true},     {"ff_headers_short.mp4", false, true},
        {"rec_cut_short_header.mp4", true, true},    {"ff_cut_short_header.mp4", true, true},
        {"ff_audio_stsc_swapped.mp4", false, false}, {"ff_video_stsc_swapped.mp4", false, false},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set.count(c.name)) << "not in the set" << kMadeBy;
        const Row& row = set.at(c.name);
        ASSERT_FALSE(row.ffmpegRefuses);
        const ReadClip intact = ReadFile(SourceOf(row));
        const ReadClip got = ReadFile(kSet + "/" + c.name);
        ASSERT_EQ(0, intact.open) << SourceOf(row);
        ASSERT_EQ(0, got.open);
        ExpectSamplesOf(intact, got, c.cut);
        if (HasFatalFailure()) return;
        const size_t pictures = got.tracks[TRACK_TYPE_VIDEO].data.size();
        const size_t frames = got.tracks[TRACK_TYPE_AUDIO].data.size();
        if (!c.cut) {
            EXPECT_EQ(row.audioFrames, frames);
        }
        // MPEG-4 video without B-pictures gives a picture per sample, AAC a
        // sound frame per sample; FFmpeg leaves out the frame of encoder
        // priming that an edit list trims.
        if (c.cut) {
            // FFmpeg decodes what there is of the sample the cut runs
            // through; the reader gives out whole samples only.
            EXPECT_NEAR(double(row.ffmpegPictures), double(pictures), 1.0);
            EXPECT_NEAR(double(row.ffmpegAudioFrames), double(frames), 1.0);
        } else if (c.ffmpegWhole) {
            EXPECT_EQ(row.ffmpegPictures, pictures);
            EXPECT_GE(frames, row.ffmpegAudioFrames);
            EXPECT_LE(frames, row.ffmpegAudioFrames + 1);
        } else {
            EXPECT_GE(pictures, row.ffmpegPictures);
            EXPECT_GE(frames, row.ffmpegAudioFrames);
        }
        if (!c.cut) {
            EXPECT_EQ(intact.info.duration, got.info.duration);
            EXPECT_EQ(intact.info.video[0].frameRate, got.info.video[0].frameRate);
        }
        // The length covers every sample, but for the encoder's priming
        // that an edit list trims from the start of the sound (its last
        // frame starts up to 1024 samples past the length).
        for (uint32_t type = 1; type <= 3; ++type) {
            for (uint32_t t : got.tracks[type].times) ASSERT_LE(t, got.info.duration + 50);
        }
        std::printf("%-30s %zu pictures (FFmpeg %u), %zu sound frames (FFmpeg %u), %u ms\n", c.name,
                    pictures, row.ffmpegPictures, frames, row.ffmpegAudioFrames, got.info.duration);
    }
}

// A video time table of garbage (every step 0xFFFFFFFF), alone or with no
// lengths anywhere, and a video media header without a time scale: the
// sound and the data records play whole and unchanged; every picture plays
// in order, as FFmpeg decodes them, evenly spread over the clip's length
// (the video's own header, or the other tracks'); the clip ends within
// twice its intact length, and reports its length.
TEST(Mp4ReaderClips, AVideoTimeTableOfGarbageSpreadsThePicturesOverTheClip) {
    const std::map<std::string, Row> set = LoadSet();
    ASSERT_FALSE(set.empty()) << "no " << kSet << "/damaged.tsv" << kMadeBy;
    for (const char* name :
         {"rec_video_delta_huge.mp4", "infi_video_delta_huge.mp4",
          "rec_durations_zero_delta_huge.mp4", "infi_durations_zero_delta_huge.mp4",
          "rec_video_timescale_zero.mp4", "infi_video_timescale_zero.mp4"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(set.count(name)) << "not in the set" << kMadeBy;
        const Row& row = set.at(name);
        const ReadClip intact = ReadFile(SourceOf(row));
        const ReadClip got = ReadFile(kSet + "/" + name);
        ASSERT_EQ(0, intact.open) << SourceOf(row);
        ASSERT_EQ(0, got.open);
        for (uint32_t type : {uint32_t(TRACK_TYPE_AUDIO), uint32_t(TRACK_TYPE_TEXT)}) {
            EXPECT_EQ(intact.tracks[type].data, got.tracks[type].data) << "type " << type;
            EXPECT_EQ(intact.tracks[type].times, got.tracks[type].times) << "type " << type;
        }
        const Track& video = got.tracks[TRACK_TYPE_VIDEO];
        EXPECT_EQ(intact.tracks[TRACK_TYPE_VIDEO].data, video.data);
        EXPECT_EQ(row.ffmpegPictures, video.data.size());
        ASSERT_GT(video.times.size(), 2u);
        // Evenly: every step the same but for the truncation to ms.
        uint32_t shortest = 0xFFFFFFFFu, longest = 0;
        for (size_t i = 1; i < video.times.size(); ++i) {
            ASSERT_GE(video.times[i], video.times[i - 1]) << "picture " << i;
            const uint32_t step = video.times[i] - video.times[i - 1];
            shortest = step < shortest ? step : shortest;
            longest = step > longest ? step : longest;
        }
        EXPECT_LE(longest, shortest + 1);
        // Over the clip: the pictures end with the other tracks.
        EXPECT_NEAR(double(row.lengthMs), double(video.end), 150.0);
        uint32_t last = 0;
        for (uint32_t type = 1; type <= 3; ++type)
            for (uint32_t t : got.tracks[type].times) last = t > last ? t : last;
        EXPECT_LT(last, 2 * row.lengthMs);
        // The reported length is that of the intact tracks.
        EXPECT_NEAR(double(row.lengthMs), double(got.info.duration), 300.0);
        std::printf(
            "%-36s %zu pictures (FFmpeg %u), a picture every %u ms, the last at %u ms, ending at "
            "%u ms; clip %u ms (intact %u ms)\n",
            name, video.data.size(), row.ffmpegPictures, shortest, video.times.back(), video.end,
            got.info.duration, row.lengthMs);
    }
}

// FFmpeg's clip with its sample-to-chunk entries out of order (each entry
// whole) or the first at chunk 0, its sample sizes in compact tables, a
// box before its first (free, skip, wide, uuid), or QuickTime's old layout
// (wide, mdat, moov): every sample reads as from the intact clip, with its
// length; at least the pictures and sound frames FFmpeg decodes of it.
TEST(Mp4ReaderClips, TablesOutOfOrderAndOtherLegalFormsReadAsTheIntactClip) {
    const std::map<std::string, Row> set = LoadSet();
    ASSERT_FALSE(set.empty()) << "no " << kSet << "/damaged.tsv" << kMadeBy;
    for (const char* name :
         {"ff_video_stsc_first_chunk_zero.mp4", "ff_audio_stsc_first_chunk_zero.mp4",
          "ff_audio_stsc_two_pairs_swapped.mp4", "ff_video_stsc_shuffled_1.mp4",
          "ff_video_stsc_shuffled_2.mp4", "ff_video_stsc_shuffled_3.mp4",
          "ff_audio_stsc_shuffled_1.mp4", "ff_audio_stsc_shuffled_2.mp4",
          "ff_audio_stsc_shuffled_3.mp4", "ff_audio_stz2.mp4", "ff_video_stz2.mp4",
          "ff_both_stz2.mp4", "ff_first_box_free.mp4", "ff_first_box_skip.mp4",
          "ff_first_box_wide.mp4", "ff_first_box_uuid.mp4", "ff_quicktime_layout.mp4"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(set.count(name)) << "not in the set" << kMadeBy;
        const Row& row = set.at(name);
        const ReadClip intact = ReadFile(SourceOf(row));
        const ReadClip got = ReadFile(kSet + "/" + name);
        ASSERT_EQ(0, intact.open) << SourceOf(row);
        ASSERT_EQ(0, got.open);
        ExpectSamplesOf(intact, got, false);
        EXPECT_EQ(intact.info.duration, got.info.duration);
        const size_t pictures = got.tracks[TRACK_TYPE_VIDEO].data.size();
        const size_t frames = got.tracks[TRACK_TYPE_AUDIO].data.size();
        if (!row.ffmpegRefuses) {
            EXPECT_GE(pictures, row.ffmpegPictures);
            EXPECT_GE(frames, row.ffmpegAudioFrames);
        }
        std::printf("%-38s %zu pictures (FFmpeg %s%u), %zu sound frames (FFmpeg %u), %u ms\n", name,
                    pictures, row.ffmpegRefuses ? "refuses it, " : "", row.ffmpegPictures, frames,
                    row.ffmpegAudioFrames, got.info.duration);
    }
}

// FFmpeg's clip with every time step of one track at each magnitude (none,
// a tick, 1 s, 30 s, 59 s, 61 s, an hour, garbage), with its length
// headers or without any, the movie header 0xFFFFFFF0 or the only length
// over video steps of garbage, and an older clip's time tables and
// lengths: every sample plays with its bytes, in order; the other track
// keeps its times; the damaged track's samples play over the whole clip
// (the sound at its frames' own step); nothing ends past twice the clip's
// length, and the clip reports its length.
TEST(Mp4ReaderClips, StepsOfEveryMagnitudeKeepTheClipsLength) {
    const std::map<std::string, Row> set = LoadSet();
    ASSERT_FALSE(set.empty()) << "no " << kSet << "/damaged.tsv" << kMadeBy;
    size_t rows = 0;
    for (const auto& entry : set) {
        const Row& row = entry.second;
        const bool video = row.kind.rfind("video_steps_", 0) == 0 ||
                           row.kind.find("_video_steps_garbage") != std::string::npos;
        const bool sound = row.kind.rfind("audio_steps_", 0) == 0;
        if (row.source != "sources/ff_3s.mp4" || !(video || sound || row.kind == "stale_times"))
            continue;
        ++rows;
        SCOPED_TRACE(row.name);
        const ReadClip intact = ReadFile(SourceOf(row));
        const ReadClip got = ReadFile(kSet + "/" + row.name);
        ASSERT_EQ(0, intact.open) << SourceOf(row);
        ASSERT_EQ(0, got.open);
        for (uint32_t type : {uint32_t(TRACK_TYPE_AUDIO), uint32_t(TRACK_TYPE_VIDEO)}) {
            SCOPED_TRACE("type " + std::to_string(type));
            const Track& a = intact.tracks[type];
            const Track& b = got.tracks[type];
            EXPECT_EQ(a.data, b.data);
            for (size_t i = 1; i < b.times.size(); ++i)
                ASSERT_GE(b.times[i], b.times[i - 1]) << "sample " << i;
            EXPECT_LT(b.end, 2 * row.lengthMs);
            // The sound keeps its times, broken or not: its frames fix them.
            const bool kept = type == TRACK_TYPE_AUDIO || (sound && type == TRACK_TYPE_VIDEO);
            // A damaged track plays over the clip, not over a part of it;
            // an older clip's steps, plausible, are taken as they are.
            if (row.kind == "stale_times") continue;
            if (kept) {
                EXPECT_EQ(a.times, b.times);
            } else {
                EXPECT_GT(b.end, row.lengthMs - 200);
            }
        }
        EXPECT_NEAR(double(row.lengthMs), double(got.info.duration), 300.0);
        std::printf(
            "%-50s %u ms (intact %u ms), the last picture at %u ms, the last sound at %u ms\n",
            row.name.c_str(), got.info.duration, row.lengthMs,
            got.tracks[TRACK_TYPE_VIDEO].times.back(), got.tracks[TRACK_TYPE_AUDIO].times.back());
    }
    EXPECT_EQ(37u, rows) << "rows of the set" << kMadeBy;
}

// Legal clips of FFmpeg's muxer whose pictures stand minutes apart over
// 4 s of sound, their headers written from their tables (a slide show, a
// recording paused for 5 minutes): the clip's length is FFmpeg's, every
// picture comes at FFmpeg's time for it, and the sound keeps the times of
// its frames.
TEST(Mp4ReaderClips, PicturesFarApartPlayAtFfmpegsTimes) {
    const std::vector<testsupport::LongStepClip> clips =
        testsupport::ReadLongSteps(kSet + "/long_steps.tsv");
    ASSERT_EQ(2u, clips.size()) << "clips in " << kSet << "/long_steps.tsv" << kMadeBy;
    for (const testsupport::LongStepClip& c : clips) {
        SCOPED_TRACE(c.name);
        const ReadClip got = ReadFile(kSet + "/" + c.name);
        ASSERT_EQ(0, got.open);
        EXPECT_NEAR(double(c.lengthMs), double(got.info.duration), 2.0);
        const std::vector<uint32_t>& times = got.tracks[TRACK_TYPE_VIDEO].times;
        ASSERT_EQ(c.pictureMs.size(), times.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(double(c.pictureMs[i]), double(times[i]), 1.0) << "picture " << i;
        const Track& sound = got.tracks[TRACK_TYPE_AUDIO];
        ASSERT_FALSE(sound.times.empty());
        for (size_t i = 1; i < sound.times.size(); ++i)
            ASSERT_LE(sound.times[i] - sound.times[i - 1], 24u) << "sound frame " << i;
        EXPECT_NEAR(double(c.ffmpegAudioMs), double(sound.end), 50.0);
    }
}

// What FFmpeg decodes of a clip: pictures and sound frames (ffprobe
// -count_frames); -1 each where it cannot be run.
std::pair<int, int> FfmpegCounts(const std::string& path) {
    std::pair<int, int> n{-1, -1};
    FILE* p = popen(("ffprobe -v quiet -count_frames -of csv=p=0 -show_entries "
                     "stream=codec_type,nb_read_frames '" +
                     path + "'")
                        .c_str(),
                    "r");
    if (!p) return n;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        const std::string l(line);
        if (l.rfind("video,", 0) == 0) n.first = std::atoi(l.c_str() + 6);
        if (l.rfind("audio,", 0) == 0) n.second = std::atoi(l.c_str() + 6);
    }
    pclose(p);
    return n;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// FFmpeg's muxer with the movie box after the media data and before it
// (+faststart), 3 s of MPEG-4 at 15 fps and AAC in chunks of 0.3 s, each
// clip rewritten with its chunk offsets in co64 tables as some muxers write
// them: every sample reads as from the original, FFmpeg decodes as many
// pictures of it, and the clip keeps its length.
TEST(Mp4ReaderClips, ClipsWithSixtyFourBitChunkOffsetsPlayAsTheirOriginals) {
    const std::string dir = TestData() + "/co64";
    for (bool faststart : {false, true}) {
        const std::string name = faststart ? "ff_moov_first" : "ff_moov_last";
        SCOPED_TRACE(name);
        const std::string original = dir + "/" + name + ".mp4";
        const std::string co64 = dir + "/" + name + "_co64.mp4";
        if (ReadFile(original).open != 0) {
            const std::string cmd =
                "mkdir -p '" + dir +
                "' && ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=15 "
                "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -c:v mpeg4 -q:v 5 "
                "-c:a aac -b:a 64k -threads 1 -fflags +bitexact -flags:v +bitexact "
                "-flags:a +bitexact -chunk_duration 300000 " +
                std::string(faststart ? "-movflags +faststart " : "") + "-f mp4 '" + original +
                ".tmp' && mv '" + original + ".tmp' '" + original + "'";
            ASSERT_EQ(0, std::system(cmd.c_str()))
                << "ffmpeg could not make " << original << " (scripts/install-deps.sh installs it)";
        }
        std::ifstream in(original, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const std::vector<uint8_t> edited = mp4co64::WithCo64(bytes, mp4co64::Layout::kReplace);
        const std::string text(edited.begin(), edited.end());
        ASSERT_NE(std::string::npos, text.find("co64"));
        ASSERT_EQ(std::string::npos, text.find("stco"));
        ASSERT_TRUE(WriteFile(co64, edited)) << co64;

        const ReadClip intact = ReadFile(original);
        const ReadClip got = ReadFile(co64);
        ASSERT_EQ(0, intact.open);
        ASSERT_EQ(0, got.open);
        ExpectSamplesOf(intact, got, false);
        EXPECT_EQ(intact.info.duration, got.info.duration);
        EXPECT_EQ(intact.info.video[0].frameRate, got.info.video[0].frameRate);

        const std::pair<int, int> ff = FfmpegCounts(co64);
        ASSERT_GE(ff.first, 0) << "ffprobe could not count " << co64
                               << " (scripts/install-deps.sh installs it)";
        const size_t pictures = got.tracks[TRACK_TYPE_VIDEO].data.size();
        const size_t frames = got.tracks[TRACK_TYPE_AUDIO].data.size();
        EXPECT_EQ(45u, pictures);
        EXPECT_EQ(size_t(ff.first), pictures);
        // FFmpeg leaves out the frame of encoder priming that the edit list trims.
        EXPECT_GE(frames, size_t(ff.second));
        EXPECT_LE(frames, size_t(ff.second) + 1);
        std::printf("%s: %zu pictures (FFmpeg %d), %zu sound frames (FFmpeg %d), %u ms\n",
                    name.c_str(), pictures, ff.first, frames, ff.second, got.info.duration);
    }
}

// The card's clips with every length header 0 (movie, tracks, media) and
// every time-to-sample step of every track a random number past 2^31
// ticks (fixed seeds): the sound's AAC frames give the clip its length, as
// in the intact clip; the sound keeps its times, the pictures and the data
// records (two a second) play whole and in order, spread over it.
std::vector<uint8_t> WithoutLengthsOrTimes(std::vector<uint8_t> f, uint32_t seed) {
    std::mt19937 random(seed);
    auto be32 = [&f](size_t at) {
        return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 |
               f[at + 3];
    };
    auto poke = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    std::function<void(size_t, size_t)> walk = [&](size_t pos, size_t end) {
        while (pos + 8 <= end) {
            const uint32_t size = be32(pos);
            if (size < 8 || size > end - pos) return;
            const std::string type(f.begin() + long(pos) + 4, f.begin() + long(pos) + 8);
            const bool v1 = size > 8 && f[pos + 8] == 1;
            if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" ||
                type == "stbl") {
                walk(pos + 8, pos + size);
            } else if (type == "mvhd" || type == "mdhd") {
                poke(pos + (v1 ? 32 : 24), 0);
                if (v1) poke(pos + 36, 0);
            } else if (type == "tkhd") {
                poke(pos + (v1 ? 36 : 28), 0);
                if (v1) poke(pos + 40, 0);
            } else if (type == "stts") {
                const uint32_t n = be32(pos + 12);
                for (uint32_t k = 0; k < n && pos + 24 + 8 * size_t(k) <= pos + size; ++k)
                    poke(pos + 20 + 8 * size_t(k), uint32_t(random()) | 1u << 31);
            }
            pos += size;
        }
    };
    walk(0, f.size());
    return f;
}

TEST(Mp4ReaderClips, NoLengthsAndEveryTimeTableGarbageTakeTheSoundsLength) {
    for (const char* name :
         {"REC_20240315_093000.mp4", "INFINITE/INFI_20240315_093004.mp4",
          "INFINITE/INFI_20240315_093008.mp4", "INFINITE/INFI_20240315_093011.mp4",
          "EVENT/EVT_20240315_093015.mp4"}) {
        const std::string path = kCard + "/RIVAVEZU/" + name;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << "no " << path << kMadeBy;
        const ReadClip intact = ReadFile(path);
        ASSERT_EQ(0, intact.open) << path;
        ASSERT_GT(intact.tracks[TRACK_TYPE_TEXT].data.size(), intact.info.duration / 1000)
            << "the data records are meant to come more than once a second";
        for (uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(name) + ", seed " + std::to_string(seed));
            const std::string garbled = ::testing::TempDir() + "/garbled.mp4";
            ASSERT_TRUE(WriteFile(garbled, WithoutLengthsOrTimes(bytes, seed)));
            const ReadClip got = ReadFile(garbled);
            ASSERT_EQ(0, got.open);
            const Track& sound = got.tracks[TRACK_TYPE_AUDIO];
            EXPECT_EQ(intact.tracks[TRACK_TYPE_AUDIO].data, sound.data);
            EXPECT_EQ(intact.tracks[TRACK_TYPE_AUDIO].times, sound.times);
            for (uint32_t type : {uint32_t(TRACK_TYPE_VIDEO), uint32_t(TRACK_TYPE_TEXT)}) {
                const Track& t = got.tracks[type];
                EXPECT_EQ(intact.tracks[type].data, t.data) << "type " << type;
                for (size_t i = 1; i < t.times.size(); ++i)
                    ASSERT_GE(t.times[i], t.times[i - 1]) << "type " << type << ", sample " << i;
                EXPECT_NEAR(double(sound.end), double(t.end), 2.0) << "type " << type;
            }
            EXPECT_NEAR(double(intact.info.duration), double(got.info.duration), 2.0);
            std::printf("%-36s seed %u: %u ms (intact %u ms), the last picture at %u ms\n", name,
                        seed, got.info.duration, intact.info.duration,
                        got.tracks[TRACK_TYPE_VIDEO].times.back());
        }
    }
}

}  // namespace
