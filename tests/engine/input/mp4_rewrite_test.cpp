// Legal rewrites play as the clip: each intact clip of the rewrite set (the
// sample card's, FFmpeg's with B-pictures, H.263 in 3GP and FFmpeg's -f mov,
// GStreamer's mp4mux, qtmux and 3gppmux; made by the testdata_rewrite setup,
// tests/engine/data/make_rewrite_sources.sh) is written out again in forms
// drawn from fixed seeds (tests/support/mp4_rewrite.h), and each rewrite,
// read through the MP4 reader, gives the clip's samples byte for byte, at
// the clip's times, with its decoder configuration and sound format, and
// the clip's length (less the samples a rewrite drops).
//
// DC_REWRITE_PLANT=time or =byte plants a fault: one sample time shifted by
// a millisecond, or one byte altered, in one rewrite of each clip as read;
// the judge must then report that rewrite, named as planted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/input/mp4_reader.h"
#include "engine/player_result.h"
#include "tests/support/files.h"
#include "tests/support/mp4_rewrite.h"
#include "tests/support/result_text.h"

namespace {

std::string TestData() {
    const char* env = std::getenv("DC_TESTDATA");
    return env && *env ? env : DC_TESTDATA;
}

const char kMadeBy[] =
    " (the testdata_rewrite setup makes it: tests/engine/data/make_rewrite_sources.sh)";

// Rewrites of each clip: 11 clips, 1,100 rewrites.
constexpr uint32_t kRewritesPerClip = 100;
constexpr uint32_t kPlantedSeed = 7;
// A length is whole milliseconds of a header's time scale, which a writer
// rounds either way: a rewrite's may lie a millisecond off the clip's.
constexpr uint32_t kLengthSlackMs = 1;

using Bytes = std::vector<uint8_t>;

struct TrackRead {
    std::vector<uint32_t> times;
    uint32_t end = 0;  // where its last sample ends, ms
    std::vector<Bytes> data;
};

struct ClipRead {
    int32_t open = -1;
    MediaInfo info{};
    Bytes config[4];  // the decoder configuration of each type's track
    TrackRead tracks[4];
};

ClipRead ReadBytes(const Bytes& bytes) {
    ClipRead out;
    Stream* stream = nullptr;
    if (bytes.empty() || Stream_CreateFile(&stream, reinterpret_cast<const char16_t*>(bytes.data()),
                                           uint32_t(bytes.size()), 0) < 0)
        return out;
    Mp4Reader* reader = nullptr;
    if (Mp4Reader_Create(&reader, stream) >= 0) {
        out.open = Mp4Reader_ParseTopLevel(reader, &out.info);
        static Bytes buf(1 << 20);
        for (uint32_t type = 1; out.open >= 0 && type <= 3; ++type) {
            const uint8_t* cfg = nullptr;
            uint32_t n = 0;
            if (Mp4Reader_DecoderConfig(reader, type, &cfg, &n))
                out.config[type].assign(cfg, cfg + n);
            for (uint32_t k = 0; k < 100000; ++k) {
                MediaSample s{};
                s.data = buf.data();
                s.capacity = uint32_t(buf.size());
                s.type = type;
                if (Mp4Reader_ReadSample(reader, &s) < 0) break;
                out.tracks[type].times.push_back(s.time);
                out.tracks[type].end = s.time + s.duration;
                out.tracks[type].data.emplace_back(buf.begin(), buf.begin() + s.length);
            }
        }
    }
    Mp4Reader_Destroy(reader);
    Stream_Close(stream);
    return out;
}

const char* kTypeName[] = {"", "sound", "video", "data"};

// The first way the rewrite differs from the clip; empty when it does not.
// `kept`: how many samples of each type the rewrite keeps (all: SIZE_MAX);
// `length`: the length it must report, within `slack` ms.
std::string Differs(const ClipRead& clip, const ClipRead& got, const size_t kept[4],
                    uint32_t length, uint32_t slack) {
    char buf[256];
    if (got.open < 0) {
        std::snprintf(buf, sizeof buf, "refused (%s)", testsupport::ResultHex(got.open).c_str());
        return buf;
    }
    if (got.info.duration + slack < length || got.info.duration > length + slack) {
        std::snprintf(buf, sizeof buf, "length %u ms, not %u", got.info.duration, length);
        return buf;
    }
    if (got.info.audioCount != clip.info.audioCount || got.info.videoCount != clip.info.videoCount)
        return "other tracks";
    if (clip.info.audioCount) {
        const AudioTrackInfo &a = clip.info.audio[0], &b = got.info.audio[0];
        if (a.sampleRate != b.sampleRate || a.channels != b.channels || a.codec != b.codec) {
            std::snprintf(buf, sizeof buf, "sound %u Hz x%u codec %u, not %u Hz x%u codec %u",
                          b.sampleRate, b.channels, b.codec, a.sampleRate, a.channels, a.codec);
            return buf;
        }
    }
    for (uint32_t type = 1; type <= 3; ++type) {
        if (clip.config[type] != got.config[type])
            return std::string(kTypeName[type]) + " decoder configuration";
        const TrackRead& a = clip.tracks[type];
        const TrackRead& b = got.tracks[type];
        const size_t want = std::min(kept[type], a.data.size());
        if (b.data.size() != want) {
            std::snprintf(buf, sizeof buf, "%zu %s samples, not %zu", b.data.size(),
                          kTypeName[type], want);
            return buf;
        }
        for (size_t i = 0; i < want; ++i) {
            if (a.times[i] != b.times[i]) {
                std::snprintf(buf, sizeof buf, "%s sample %zu at %u ms, not %u", kTypeName[type], i,
                              b.times[i], a.times[i]);
                return buf;
            }
            if (a.data[i] != b.data[i]) {
                std::snprintf(buf, sizeof buf, "%s sample %zu: other bytes", kTypeName[type], i);
                return buf;
            }
        }
    }
    return "";
}

// The length a rewrite must report: the clip's, or, where a track is cut
// short, the longest of the tracks as they stand: a track cut short lasts
// its length in the clip less the span of its dropped samples.
uint32_t LengthOf(const ClipRead& clip, uint32_t droppedType, size_t kept) {
    if (!droppedType) return clip.info.duration;
    auto cut = [&](uint32_t type, uint32_t length) {
        if (type != droppedType) return length;
        const TrackRead& t = clip.tracks[type];
        const uint32_t dropped = t.end - t.times[kept];
        return length > dropped ? length - dropped : 0;
    };
    uint32_t len = 0;
    for (uint32_t i = 0; i < clip.info.audioCount && i < 1; ++i)
        len = std::max(len, cut(TRACK_TYPE_AUDIO, clip.info.audio[i].duration));
    for (uint32_t i = 0; i < clip.info.videoCount && i < 1; ++i)
        len = std::max(len, cut(TRACK_TYPE_VIDEO, clip.info.video[i].duration));
    for (uint32_t i = 0; i < clip.info.textCount && i < 1; ++i)
        len = std::max(len, cut(TRACK_TYPE_TEXT, clip.info.text[i].duration));
    return len;
}

std::string BaseName(const std::string& p) { return p.substr(p.find_last_of('/') + 1); }

struct Tally {
    uint32_t rewrites = 0, identical = 0, refused = 0;
};

TEST(Mp4Rewrite, LegalRewritesReadAsTheClip) {
    std::vector<std::string> sources = testsupport::ReadLines(TestData() + "/rewrite/sources.txt");
    ASSERT_GE(sources.size(), 11u) << "no " << TestData() << "/rewrite/sources.txt" << kMadeBy;
    const char* plantEnv = std::getenv("DC_REWRITE_PLANT");
    const std::string plant = plantEnv ? plantEnv : "";
    // The differences shown of each clip (DC_REWRITE_SHOW: more).
    const char* showEnv = std::getenv("DC_REWRITE_SHOW");
    const size_t shown = showEnv ? size_t(std::atoi(showEnv)) : 3;
    std::map<std::string, Tally> bySource, byForm;
    Tally all;
    std::map<std::string, std::vector<std::string>> failures;  // source: first few
    for (const std::string& path : sources) {
        SCOPED_TRACE(path);
        const Bytes bytes = testsupport::ReadFileBytes(path);
        ASSERT_FALSE(bytes.empty()) << "no " << path << kMadeBy;
        mp4rewrite::Clip model;
        ASSERT_TRUE(mp4rewrite::Read(bytes, &model)) << "not an intact clip: " << path;
        const ClipRead clip = ReadBytes(bytes);
        ASSERT_EQ(0, clip.open) << "the clip itself does not open";
        const std::vector<uint32_t> types = mp4rewrite::TypesOf(model);
        const std::string name = BaseName(path);
        for (uint32_t seed = 0; seed < kRewritesPerClip; ++seed) {
            // Planted, the planted rewrite of each clip is enough.
            if (!plant.empty() && seed != kPlantedSeed) continue;
            const mp4rewrite::Form form = mp4rewrite::Draw(model, mp4rewrite::SeedOf(seed));
            const mp4rewrite::Rewrite rw = mp4rewrite::Write(model, form);
            ClipRead got = ReadBytes(rw.file);
            size_t kept[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
            uint32_t droppedType = 0;
            if (form.dropTrack >= 0 && types[size_t(form.dropTrack)]) {
                droppedType = types[size_t(form.dropTrack)];
                kept[droppedType] = rw.kept[size_t(form.dropTrack)];
            }
            const bool planted = !plant.empty() && seed == kPlantedSeed && got.open >= 0;
            if (planted) {
                TrackRead& t = got.tracks[got.tracks[2].data.empty() ? 1 : 2];
                const size_t i = t.data.size() / 2;
                if (plant == "time") t.times[i] += 1;
                if (plant == "byte" && !t.data[i].empty()) t.data[i][t.data[i].size() / 2] ^= 0x10;
            }
            const std::string diff = Differs(
                clip, got, kept,
                droppedType ? LengthOf(clip, droppedType, kept[droppedType]) : clip.info.duration,
                kLengthSlackMs);
            const bool same = diff.empty();
            for (Tally* t : {&all, &bySource[name]}) {
                t->rewrites++;
                t->identical += same;
                t->refused += got.open < 0;
            }
            for (const std::string& f : mp4rewrite::FormNames(rw.form)) {
                byForm[f].rewrites++;
                byForm[f].identical += same;
                byForm[f].refused += got.open < 0;
            }
            if (!same) {
                std::vector<std::string>& v = failures[name];
                if (v.size() < shown || planted)
                    v.push_back("seed " + std::to_string(seed) + ": " + diff +
                                (planted ? " [planted fault: " + plant + "]" : "") + " -- " +
                                rw.form.Describe());
                else if (v.size() == shown)
                    v.push_back("...");
            }
        }
    }
    std::printf("%-28s %8s %9s %7s\n", "clip", "rewrites", "identical", "refused");
    for (const auto& s : bySource)
        std::printf("%-28s %8u %9u %7u\n", s.first.c_str(), s.second.rewrites, s.second.identical,
                    s.second.refused);
    std::printf("\n%-32s %8s %9s %7s\n", "form", "rewrites", "identical", "refused");
    for (const auto& f : byForm)
        std::printf("%-32s %8u %9u %7u\n", f.first.c_str(), f.second.rewrites, f.second.identical,
                    f.second.refused);
    std::printf("\nall: %u rewrites of %zu clips, %u identical, %u refused\n", all.rewrites,
                sources.size(), all.identical, all.refused);
    for (const auto& f : failures)
        for (const std::string& line : f.second) ADD_FAILURE() << f.first << " " << line;
    if (plant.empty()) {
        EXPECT_GE(all.rewrites, 1000u);
    }
    EXPECT_EQ(all.rewrites, all.identical) << "rewrites that differ from their clip";
}

}  // namespace
