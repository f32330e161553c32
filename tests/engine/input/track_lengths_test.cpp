// The length model of a clip's tracks (engine/input/track_lengths.cpp),
// one row of the table per rule of its head: each row a clip's tracks as
// the reader hands them over (headers, time tables, format steps) and the
// lengths the model must answer.
#include "engine/input/track_lengths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/media_sample.h"

namespace {

constexpr uint64_t kUnknown32 = 0xFFFFFFFFu;
constexpr uint64_t kUnknown64 = ~uint64_t(0);
constexpr uint32_t kVideo = TRACK_TYPE_VIDEO, kSound = TRACK_TYPE_AUDIO;
// An AAC frame of 1024 samples at 22,050 Hz, in ms.
constexpr double kAacStepMs = 1024000.0 / 22050;

using Runs = std::vector<std::pair<uint64_t, uint32_t>>;  // samples, delta

struct Spec {
    uint32_t type, timescale;
    Runs runs;
    uint64_t media = 0;  // the media header's duration (its time scale); 0: none
    uint64_t track = 0;  // the track header's (the movie's time scale)
    uint32_t editMs = 0;
    uint32_t version = 0;  // of the headers
};

// 15 pictures a second at 15 kHz, and AAC at 22,050 Hz.
Spec Pictures(uint64_t count, uint64_t mediaMs, uint64_t trackMs) {
    return {kVideo, 15000, {{count, 1000}}, mediaMs * 15, trackMs, 0, 0};
}
Spec Sound(uint64_t frames, uint64_t mediaTicks, uint64_t trackMs) {
    return {kSound, 22050, {{frames, 1024}}, mediaTicks, trackMs, 0, 0};
}

struct Row {
    const char* rule;
    const char* what;
    std::vector<Spec> tracks;
    uint64_t movie;  // the movie header's duration; 0: none
    uint32_t movieTimescale;
    uint32_t clipMs;
    std::vector<uint32_t> trackMs;
    uint32_t slackMs;
};

void Visit(const void* owner, StepVisit visit, void* ctx) {
    for (const auto& r : *static_cast<const Runs*>(owner)) visit(ctx, r.first, r.second);
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"1. Unknown",
         "movie and video media headers of every bit set: 10 s of pictures beside 3 s of sound",
         {{kVideo, 15000, {{150, 1000}}, kUnknown32, 10000, 0, 0}, Sound(64, 64 * 1024, 2972)},
         kUnknown32,
         1000,
         10000,
         {10000, 2972},
         0},
        {"1. Unknown",
         "version-1 headers of every bit set: the pictures as written",
         {{kVideo, 15000, {{150, 1000}}, kUnknown64, 10000, 0, 1}, Sound(64, 64 * 1024, 2972)},
         kUnknown64,
         1000,
         10000,
         {10000, 2972},
         0},
        {"2. Agrees",
         "a media header 0.9 s past its table agrees: the track plays as written, "
         "as long as the header",
         {Pictures(60, 4900, 4900), Sound(88, 88 * 1024, 4086)},
         4900,
         1000,
         4900,
         {4900, 4086},
         0},
        {"3. LastStep",
         "a last picture of step 0 lasts to the media header's end",
         {{kVideo, 15000, {{59, 1000}, {1, 0}}, 60000, 0, 0, 0}},
         0,
         1000,
         4000,
         {4000},
         0},
        {"3. LastStep",
         "with no media header, as long as the step before it",
         {{kVideo, 15000, {{59, 1000}, {1, 0}}, 0, 0, 0, 0}},
         0,
         1000,
         4000,
         {4000},
         0},
        {"4. AsWritten",
         "10 s of pictures whose headers agree, beside 3 s of sound",
         {Pictures(150, 10000, 10000), Sound(64, 64 * 1024, 2972)},
         0,
         1000,
         10000,
         {10000, 2972},
         0},
        {"4. AsWritten",
         "an edit list is a header: no other length, sound cut to a third",
         {{kVideo, 15000, {{60, 1000}}, 0, 0, 4000, 0}, Sound(41, 0, 0)},
         0,
         1000,
         4000,
         {4000, 1904},
         0},
        {"5. Witnesses",
         "no length at all: pictures of 1 s steps but one of 100 s, by their likely "
         "length",
         {{kVideo, 1000, {{29, 1000}, {1, 100000}, {30, 1000}}, 0, 0, 0, 0}},
         0,
         1000,
         60000,
         {60000},
         0},
        {"6. Reference",
         "pictures of 1 s steps and no headers against 4 s of sound that counts "
         "more",
         {{kVideo, 15000, {{40, 15000}}, 0, 0, 0, 0}, Sound(88, 88 * 1024, 4086)},
         4086,
         1000,
         4086,
         {4086, 4086},
         2},
        {"7. Fits",
         "pictures 0.4 s past the clip's length, with no header, keep their steps",
         {{kVideo, 15000, {{67, 1000}}, 0, 0, 0, 0}, Sound(88, 88 * 1024, 4086)},
         4086,
         1000,
         4466,
         {4466, 4086},
         0},
        {"8. LeastStep",
         "steps under a millisecond in a track that falls short are broken",
         {{kVideo, 15000, {{60, 1}}, 0, 0, 0, 0}, Sound(88, 88 * 1024, 4086)},
         4086,
         1000,
         4086,
         {4086, 4086},
         90},
        {"9. StandIn",
         "sound's broken steps take its format's step",
         {{kSound, 22050, {{40, 1024}, {1, 2000000}, {47, 1024}}, 0, 0, 0, 0},
          Pictures(60, 4000, 4000)},
         4000,
         1000,
         4086,
         {4086, 4000},
         0},
        {"10. Coarse",
         "a stand-in the time scale cannot hold: every step at 90 kHz",
         {{kVideo, 10, {{60, 100}}, 0, 0, 0, 0}, Sound(88, 88 * 1024, 4086)},
         4086,
         1000,
         4086,
         {4086, 4086},
         90},
        {"11. LongSteps",
         "one step of 100 s among pictures of 15 a second is broken",
         {{kVideo, 15000, {{30, 1000}, {1, 1500000}, {29, 1000}}, 0, 0, 0, 0},
          Sound(88, 88 * 1024, 4086)},
         4086,
         1000,
         4086,
         {4000, 4086},
         0},
        {"12. Lengths",
         "an edit list trims the priming: the sound lasts as the edit",
         {{kSound, 22050, {{66, 1024}}, 66 * 1024, 3000, 3000, 0}, Pictures(45, 3000, 3000)},
         3000,
         1000,
         3000,
         {3000, 3000},
         0},
        {"12. Lengths",
         "a track header within a tick of the table (movie time scale 1): the "
         "table's milliseconds",
         {{kVideo, 15000, {{61, 1000}}, 0, 4, 0, 0}},
         4,
         1,
         4066,
         {4066},
         0},
    };
    return rows;
}

TEST(TrackLengths, EachRuleHasItsRow) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(std::string(row.rule) + ": " + row.what);
        std::vector<TrackTimes> t(row.tracks.size());
        const uint32_t movieMs = TrackLengths_HeaderMs(
            row.movie, row.tracks.empty() ? 0 : row.tracks[0].version, row.movieTimescale);
        for (size_t i = 0; i < t.size(); ++i) {
            const Spec& s = row.tracks[i];
            uint64_t count = 0;
            for (const auto& r : s.runs) count += r.first;
            t[i] = TrackTimes{};
            t[i].type = s.type;
            t[i].timescale = s.timescale;
            t[i].sampleCount = count;
            t[i].sampleRate = s.type == kSound ? s.timescale : 0;
            t[i].formatStepMs = s.type == kSound ? kAacStepMs : 0;
            t[i].mediaMs = TrackLengths_HeaderMs(s.media, s.version, s.timescale);
            t[i].mediaTicks = t[i].mediaMs ? s.media : 0;
            t[i].trackMs = TrackLengths_HeaderMs(s.track, s.version, row.movieTimescale);
            t[i].editMs = s.editMs;
            t[i].movieTimescale = row.movieTimescale;
            t[i].steps = {&s.runs, Visit};
        }
        const uint32_t clip = TrackLengths_Judge(t.data(), uint32_t(t.size()), movieMs);
        EXPECT_NEAR(double(row.clipMs), double(clip), double(row.slackMs)) << "the clip";
        for (size_t i = 0; i < t.size() && i < row.trackMs.size(); ++i)
            EXPECT_NEAR(double(row.trackMs[i]), double(t[i].durationMs), double(row.slackMs))
                << "track " << i;
    }
}

// Rule 10: the stand-in at 90 kHz takes every step; rule 3: the plan
// gives the last sample its step only where it is written as 0.
TEST(TrackLengths, PlanStepsAsTheRulesSay) {
    Runs coarse = {{60, 100}};
    Runs sound = {{88, 1024}};
    TrackTimes t[2] = {};
    t[0].type = kVideo;
    t[0].timescale = 10;
    t[0].sampleCount = 60;
    t[0].steps = {&coarse, Visit};
    t[1].type = kSound;
    t[1].timescale = 22050;
    t[1].sampleCount = 88;
    t[1].sampleRate = 22050;
    t[1].formatStepMs = kAacStepMs;
    t[1].mediaMs = 4086;
    t[1].mediaTicks = 88 * 1024;
    t[1].steps = {&sound, Visit};
    TrackLengths_Judge(t, 2, 4086);
    EXPECT_EQ(90000u, t[0].plan.timescale);
    EXPECT_TRUE(t[0].plan.fixAll);
    EXPECT_EQ(t[0].plan.standIn, StepPlan_Step(t[0].plan, 100, false));

    Runs zeroLast = {{59, 1000}, {1, 0}};
    TrackTimes v = {};
    v.type = kVideo;
    v.timescale = 15000;
    v.sampleCount = 60;
    v.mediaMs = 4100;
    v.mediaTicks = 61500;
    v.steps = {&zeroLast, Visit};
    TrackLengths_Judge(&v, 1, 0);
    EXPECT_EQ(2500u, StepPlan_Step(v.plan, 0, true)) << "to the media header's end";
    EXPECT_EQ(0u, StepPlan_Step(v.plan, 0, false)) << "a step of 0 within the track stays";
    EXPECT_EQ(1000u, StepPlan_Step(v.plan, 1000, true));
}

}  // namespace
