// The spine on the clips whose pictures carry their own number
// (tests/engine/data/make_numbered_clips.sh), through the reader and the
// real decoders, on the recording devices: which picture each drawn one is.
// For the test programs of this folder, one source file each.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "spine_fakes.h"
#include "spine_fixture.h"
#include "tests/support/numbered_clip.h"

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/numbered";

struct NumberedClip {
    const char* name;
    const char* file;
    numbered::Rate rate;
};

void PrintTo(const NumberedClip& c, std::ostream* os) { *os << c.name; }

// The number of a drawn picture, from its luma blocks; -1 when it is none
// of the clip's pictures.
int NumberOf(const RecordingDisplay::Picture& p, int pictures) {
    const size_t perRow = numbered::kWidth / 16;
    return numbered::Read(
        [&](int x, int y) {
            const size_t i = size_t(y / 16) * perRow + size_t(x / 16);
            return i < p.blocks.size() ? int(p.blocks[i] / 64) : -1;
        },
        pictures);
}

class NumberedSpineTest : public SpineTest {
protected:
    static void MakeClips() {
        const std::string cmd = "MKCLIP='" + std::string(DC_BINARY_DIR) +
                                "/tools/mkclip/mkclip' '" + std::string(DC_SOURCE_DIR) +
                                "/tests/engine/data/make_numbered_clips.sh' '" + kDir + "'";
        ASSERT_EQ(0, std::system(cmd.c_str())) << "make_numbered_clips.sh failed";
    }
    // Opens the clip, plays it, pauses it and seeks the paused clip to atMs.
    void OpenPaused(const NumberedClip& c, uint32_t atMs) {
        OpenPlaying(c);
        if (HasFatalFailure()) return;
        ASSERT_EQ(1, Player_Pause(player));
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
        ASSERT_TRUE(Redrawn());
        shown = Number(display.Snapshot().back());
        SeekPaused(atMs);
    }
    void OpenPlaying(const NumberedClip& c) {
        rate = c.rate;
        path = kDir + "/" + c.file;
        wide = std::u16string(path.begin(), path.end());
        name = wide.c_str();
        obs.name = name;
        display.keepBlocks = true;
        sim::Speed() = 2;
        PaceWithVideo(rate.TimeOf(rate.pictures - 1));
        ASSERT_EQ(1, Open());
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    }
    int Number(const RecordingDisplay::Picture& p) const { return NumberOf(p, rate.pictures); }
    // The paused picture has been drawn a few times more: what is shown
    // now stays.
    bool Redrawn() {
        const size_t n = display.Snapshot().size();
        return WaitFor([&] { return display.Snapshot().size() >= n + 3; });
    }
    // An exact seek of the paused clip: waits until it has landed and
    // checks every picture drawn since the seek. The clip stands at the
    // target.
    void SeekPaused(uint32_t targetMs) {
        const int expected = rate.AtTime(targetMs);
        SCOPED_TRACE("seek to " + std::to_string(targetMs) + ", picture " +
                     std::to_string(expected));
        const size_t before = display.Snapshot().size();
        ASSERT_EQ(1, Player_Seek(player, targetMs, 1));
        // Paused again, a picture is drawn only once the seek has found it.
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }, 10000))
            << "state " << State() << " position " << Position();
        ASSERT_TRUE(Redrawn()) << "no picture after the seek";
        // Until the seek takes hold the paused picture is drawn again; from
        // the first other picture on, only the one at the target.
        const auto pics = display.Snapshot();
        size_t i = before;
        while (i < pics.size() && shown >= 0 && Number(pics[i]) == shown) ++i;
        for (; i < pics.size(); ++i)
            ASSERT_EQ(expected, Number(pics[i]))
                << "picture drawn at " << pics[i].timeMs << " after the seek";
        EXPECT_EQ(rate.TimeOf(expected), pics.back().timeMs);
        EXPECT_EQ(targetMs, Position()) << "the position is the target";
        shown = expected;
    }
    // Waits until the paused clip shows another picture than `from` (at
    // the clip's start or end, until it has drawn `from` again a few times
    // after the step), and takes it as shown.
    void Settle(int from, bool mayStay, size_t before) {
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto pics = display.Snapshot();
                if (State() != PLAYER_STATE_PAUSED || pics.size() <= before) return false;
                const int n = Number(pics.back());
                return n >= 0 && (n != from || (mayStay && pics.size() >= before + 3));
            },
            10000))
            << "from picture " << from << ": state " << State() << ", picture "
            << Number(display.Snapshot().back()) << ", position " << Position();
        ASSERT_TRUE(Redrawn());
        shown = Number(display.Snapshot().back());
    }
    numbered::Rate rate = numbered::k15;
    std::string path;
    std::u16string wide;
    int shown = -1;
};

}  // namespace
