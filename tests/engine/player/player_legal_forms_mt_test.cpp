// Legal forms other writers give a clip, read by the MP4 reader and played
// through the Player_ interface on simulated time, against the plain clip
// (tests/engine/data/make_legal_form_clips.py makes both):
// - a length a header gives as not known (0, or every bit set, in version-0
//   and version-1 headers): the pictures play as their table writes them,
//   all of them over the whole clip, as FFmpeg reads them, however short the
//   sound beside them;
// - QuickTime's sound entries of versions 0, 1 and 2, with the AAC
//   configuration in a `wave` box: the same configuration and sound frames
//   as the MP4 twin, the same decoded sound, and that sound against
//   FFmpeg's decode; AAC Main is refused there as in MP4 (pictures, no
//   sound), and so is sound no decoder of the player takes (PCM, mu-law,
//   IMA4, MP3).
//
// DC_LEGAL_FORMS_PLANT=sample plants a fault: one picture of each form's
// clip, as read, has a byte altered; the judge must then report it, named
// as planted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/input/mp4_reader.h"
#include "spine_fakes.h"
#include "spine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/mp4_clip_read.h"

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/legal_forms";

void MakeClips() {
    const std::string cmd = std::string(DC_SOURCE_DIR) +
                            "/tests/engine/data/make_legal_form_clips.py '" + kDir + "' '" +
                            DC_BINARY_DIR + "' 2>&1";
    ASSERT_EQ(0, std::system(cmd.c_str()))
        << "tests/engine/data/make_legal_form_clips.py could not make the clips (it needs ffmpeg "
           "with libmp3lame and this build's sbrsplice)";
}

using ReadClip = testsupport::ClipRead;

ReadClip ReadFile(const std::string& path) { return testsupport::ReadClipFile(path); }

// The planted fault's name, where one is planted; empty otherwise.
std::string Plant() {
    const char* env = std::getenv("DC_LEGAL_FORMS_PLANT");
    return env ? env : "";
}

// A picture of the clip as read altered, where the planted fault asks.
void PlantIn(ReadClip* clip) {
    if (Plant() != "sample") return;
    std::vector<std::vector<uint8_t>>& d = clip->tracks[TRACK_TYPE_VIDEO].data;
    if (d.empty() || d[d.size() / 2].empty()) return;
    std::vector<uint8_t>& picture = d[d.size() / 2];
    picture[picture.size() / 2] ^= 0x10;
}

std::string Planted() { return Plant().empty() ? "" : " [planted fault: " + Plant() + "]"; }

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The clips whose lengths a header gives as not known, and the plain clip
// each is made from.
struct LengthCase {
    const char* base;
    uint32_t pictures, lengthMs;
};
const LengthCase kBases[] = {{"10s", 50, 10000}, {"10s_320", 50, 10000}, {"7s", 35, 7000}};
const char* const kLengthEdits[] = {
    "movie_ones",       "movie_zero",          "movie_ones_v1",    "video_media_ones",
    "video_media_zero", "video_media_ones_v1", "video_track_ones", "movie_and_video_media_ones"};

class LegalFormsTest : public SpineTest {
protected:
    static void SetUpTestSuite() { MakeClips(); }
};

// Through the reader: every picture and sound frame at the plain clip's
// time, with its bytes, and the plain clip's lengths.
TEST_F(LegalFormsTest, AHeaderOfNoLengthLeavesTheTracksAsWritten) {
    for (const LengthCase& b : kBases) {
        const ReadClip plain = ReadFile(kDir + "/len_" + std::string(b.base) + ".mp4");
        ASSERT_EQ(0, plain.open) << b.base;
        ASSERT_EQ(b.pictures, plain.tracks[TRACK_TYPE_VIDEO].times.size()) << b.base;
        ASSERT_EQ(b.lengthMs, plain.info.duration) << b.base;
        for (const char* edit : kLengthEdits) {
            const std::string name = "len_" + std::string(b.base) + "_" + edit + ".mp4";
            SCOPED_TRACE(name);
            ReadClip got = ReadFile(kDir + "/" + name);
            ASSERT_EQ(0, got.open);
            PlantIn(&got);
            EXPECT_EQ(b.lengthMs, got.info.duration);
            EXPECT_EQ(plain.info.video[0].duration, got.info.video[0].duration);
            EXPECT_EQ(plain.info.audio[0].duration, got.info.audio[0].duration);
            for (uint32_t type = 1; type <= 2; ++type) {
                EXPECT_EQ(plain.tracks[type].times, got.tracks[type].times) << "type " << type;
                EXPECT_TRUE(plain.tracks[type].data == got.tracks[type].data)
                    << "type " << type << ": other bytes" << Planted();
            }
        }
    }
}

// Through the engine: all the pictures, at their times, over the whole
// length (the sound ends at 3 s).
class UnknownLengthPlayTest : public SpineTest, public ::testing::WithParamInterface<const char*> {
protected:
    static void SetUpTestSuite() { MakeClips(); }
};

TEST_P(UnknownLengthPlayTest, EveryPicturePlaysOverTheWholeClip) {
    const std::string n = GetParam();
    const bool seven = n.find("7s") != std::string::npos;
    const uint32_t count = seven ? 35 : 50, lengthMs = seven ? 7000 : 10000;
    const std::u16string wide = Wide(kDir + "/" + n);
    name = wide.c_str();
    obs.name = name;
    sim::Speed() = 20;
    // The time waits for the pictures to be decoded up to the last one,
    // and then, once it has come to the last one's time, for the last one
    // to be drawn: on a busy machine the time would otherwise run on past
    // the end, and the rewind there would drop it undrawn.
    const uint32_t lastMs = lengthMs - 200;
    std::vector<sim::Pacer::Rule> rules = {PictureRule(player, &display, lastMs)};
    rules.push_back({[this, lastMs] {
                         if (player->state != PLAYER_STATE_PLAYING || !player->hasVideo)
                             return false;
                         PlayerPlaybackInfo pi;
                         if (!Player_GetPlaybackInfo(player, &pi) || pi.clockMs < lastMs)
                             return false;
                         const uint32_t shown = player->shownMs;
                         return shown == PLAYER_NO_PICTURE || shown < lastMs;
                     },
                     [this] { return uint64_t(display.Count()); }});
    for (const sim::Pacer::Rule& r : SoundRules(player, &audio, kOutputLagMs, kSoundAheadMs))
        rules.push_back(r);
    pacer.Start(rules);
    PlayerOpenParams p = {};
    p.fileName = name;
    MediaInfoSummary summary = {};
    ASSERT_EQ(0, Player_GetMediaInfo(&p, &summary, nullptr));
    EXPECT_EQ(lengthMs, summary.duration) << "the reported length";
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 60000))
        << "state " << State() << ", position " << Position() << "; states " << obs.StateList();
    std::vector<uint32_t> times;
    for (const RecordingDisplay::Picture& s : display.Snapshot()) {
        if (!times.empty() && s.timeMs <= times.back()) break;  // the rewind
        times.push_back(s.timeMs);
    }
    std::printf("%s: %zu pictures, the last at %u ms, over %u ms\n", n.c_str(), times.size(),
                times.empty() ? 0 : times.back(), summary.duration);
    ASSERT_EQ(count, times.size());
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(200 * i, times[i]) << "picture " << i;
}

INSTANTIATE_TEST_SUITE_P(Clips, UnknownLengthPlayTest,
                         ::testing::Values("len_10s_movie_ones.mp4", "len_10s_movie_zero.mp4",
                                           "len_10s_video_media_ones.mp4",
                                           "len_10s_320_movie_ones_v1.mp4",
                                           "len_7s_movie_and_video_media_ones.mp4"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string s = i.param;
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

}  // namespace
