// Clips whose sound has a second of frames the decoder drops (made by
// tests/engine/data/make_lost_sound_clips.sh from FFmpeg's streams), played
// through the Player_ interface on the recording display and the simulated
// audio output. The sound's place on the
// clip's time line must not move for it, so the clock, which the sound
// drives, runs through the damage and every picture there is shown at its
// time: at the clip's start, where the first readable frame comes a second
// in, and after a seek into the damage, which plays on from its target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "spine_fakes.h"
#include "spine_fixture.h"

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/lost_sound";

struct LostSoundCase {
    const char* clip;
    uint32_t seekMs;  // 0: played from the start
    // The pictures of this stretch (15 a second) must all be shown.
    uint32_t fromMs, toMs;
};

void PrintTo(const LostSoundCase& c, std::ostream* os) { *os << c.clip; }

class LostSoundTest : public SpineTest, public ::testing::WithParamInterface<LostSoundCase> {
protected:
    static void SetUpTestSuite() {
        const std::string cmd = std::string(DC_SOURCE_DIR) +
                                "/tests/engine/data/make_lost_sound_clips.sh '" + kDir + "' '" +
                                DC_BINARY_DIR + "' 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str()))
            << "tests/engine/data/make_lost_sound_clips.sh could not make the clips (it needs "
               "ffmpeg, python3 and the mkclip tool of this build)";
    }
};

TEST_P(LostSoundTest, ShowsThePicturesOverTheDamage) {
    const LostSoundCase& c = GetParam();
    const std::string path = kDir + "/" + c.clip + ".mp4";
    ASSERT_TRUE(std::ifstream(path).good()) << "no " << path;
    const std::u16string wide(path.begin(), path.end());
    name = wide.c_str();
    obs.name = name;
    sim::Speed() = 4;
    PaceWithVideo(5933);
    ASSERT_EQ(1, Open());
    size_t seekAt = 0, from = 0;
    if (c.seekMs) {
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() > 300; }));
        {
            std::lock_guard<std::mutex> g(obs.lock);
            seekAt = obs.states.size();
        }
        from = display.Snapshot().size();
        ASSERT_EQ(1, Player_Seek(player, c.seekMs, 1));
        // It plays on from the target: the position of the first playing
        // status after the play the seek starts again with.
        uint32_t resumed = 0xFFFFFFFFu;
        ASSERT_TRUE(WaitFor([&] { return obs.ResumedAt(seekAt, &resumed); }))
            << "no play after the seek: " << obs.StateList();
        EXPECT_NEAR(double(c.seekMs), double(resumed), 70.0) << obs.StateList();
    }
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 30000))
        << "no end: state " << State() << ", position " << Position() << "; " << obs.StateList();
    {
        std::lock_guard<std::mutex> g(obs.lock);
        EXPECT_TRUE(obs.errors.empty());
    }
    // The pictures shown (after the seek) over the damaged stretch, in order.
    const auto shown = display.Snapshot();
    std::string times;
    uint32_t over = 0;
    for (size_t i = from; i < shown.size(); ++i) {
        if (shown[i].timeMs < c.fromMs || shown[i].timeMs >= c.toMs) continue;
        ++over;
        times += std::to_string(shown[i].timeMs) + " ";
    }
    EXPECT_EQ((c.toMs - c.fromMs) * 15 / 1000, over) << "shown: " << times;
    // And the clip's sound goes on after the damage.
    EXPECT_GT(audio.Played(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Clips, LostSoundTest,
                         ::testing::Values(LostSoundCase{"lost_0_1000", 0, 0, 1000},
                                           LostSoundCase{"lost_2000_3000", 2000, 2000, 3000}),
                         [](const ::testing::TestParamInfo<LostSoundCase>& i) {
                             return std::string(i.param.clip);
                         });

}  // namespace
