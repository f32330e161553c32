// The main dialog's Left and Right keys on clips whose pictures carry their
// own number (tests/engine/data/make_numbered_clips.sh), MPEG-4 with B-VOPs
// and H.263, read from the screen: paused, each key steps the position 100 ms
// on or back, which the time label and the seek slider show, and shows the
// picture there, the last one not after it, in time order across the key
// frames; playing, Right shows no key frame from before. The paused picture stays whole when a window covers it and goes,
// and when the dialog is minimised and restored.
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/numbered_clip.h"
#include "tests/win32/app/app_quorvel_dialog_test.h"

using maindlg::Dialog;
using maindlg::PumpUntil;

namespace {

struct KeyClip {
    const char* name;
    const char* file;
};

const KeyClip kClips[] = {{"Mpeg4BVops", "numbered_mpeg4_bvop.mp4"}, {"H263", "numbered_h263.mp4"}};

// What the video area shows: the picture sits at the control's corner at
// its own size.
struct Shown {
    uitest::Picture picture;
    int number = -1;
};

Shown ReadVideoArea(const Dialog& d) {
    RECT r = {};
    GetWindowRect(::GetDlgItem(d.hwnd(), IDC_VIDEO), &r);
    r.right = r.left + numbered::kWidth;
    r.bottom = r.top + numbered::kHeight;
    Shown s;
    s.picture = uitest::CaptureScreen(r);
    if (s.picture.empty()) return s;
    s.number = numbered::Read([&](int x, int y) {
        int sum = 0, n = 0;
        for (int dy = -4; dy < 4; ++dy)
            for (int dx = -4; dx < 4; ++dx) {
                const COLORREF c = s.picture.At(x + dx, y + dy);
                if (c == CLR_INVALID) continue;
                sum += (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
                ++n;
            }
        return n ? sum / n : -1;
    });
    return s;
}

// Two captures of one picture: the same but for a few pixels.
bool SamePicture(const uitest::Picture& a, const uitest::Picture& b) {
    if (a.empty() || a.width != b.width || a.height != b.height) return false;
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    return differ < a.pixels.size() / 200;
}

class QuorvelDlgStepTest : public ::testing::TestWithParam<KeyClip> {
protected:
    void SetUp() override {
        const std::string path =
            std::string(DC_TESTDATA) + "/numbered/" + std::string(GetParam().file);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, f) << path << " is missing: tests/engine/data/make_numbered_clips.sh "
                              << "makes it (the ctest fixture app_numbered_clips_setup)";
        std::fclose(f);
        d.dlg->OpenSingleFile(uitest::WinePath(path).c_str());
        p = d.dlg->GetPlayer();
        ASSERT_NE(nullptr, p);
        // Playing: the clock runs (the controller reads playing from the
        // open on).
        ASSERT_TRUE(PumpUntil(
            [&] { return p->GetState() == CTRL_STATE_PLAYING && p->GetPosition() > 300; }));
    }
    int SliderPos() const { return d.dlg->GetSeekSlider()->GetPos(); }
    // Paused on picture n, with the slider at its time.
    bool PausedOn(int n, Shown* s) {
        return PumpUntil([&] {
            *s = ReadVideoArea(d);
            return p->GetState() == CTRL_STATE_PAUSED && s->number == n &&
                   SliderPos() == int(numbered::TimeOf(n));
        });
    }
    // Paused, a seek as the keys make it (the controller's flagged seek) to
    // picture n.
    void SeekTo(int n, Shown* s) {
        ASSERT_EQ(1, p->SeekFlagged(int(numbered::TimeOf(n))));
        ASSERT_TRUE(PausedOn(n, s)) << "picture " << s->number << ", slider " << SliderPos();
    }
    // A key on the paused clip: waits for the picture after it (another one
    // than before, unless `same`) and checks that the slider and the label
    // stand 100 ms on or back (within the clip) and the picture is the one
    // there.
    void Step(WORD vk, Shown* now, bool same = false) {
        const int from = now->number;
        const int duration = int(p->Info().duration);
        int target = SliderPos() + (vk == VK_RIGHT ? 100 : -100);
        target = target < 0 ? 0 : target > duration ? duration : target;
        const int expected = numbered::AtTime(uint32_t(target));
        d.Key(vk);
        ASSERT_TRUE(PumpUntil([&] {
            *now = ReadVideoArea(d);
            return p->GetState() == CTRL_STATE_PAUSED && now->number >= 0 &&
                   (same || now->number != from) && SliderPos() == target;
        })) << "from picture "
            << from << ": picture " << now->number << ", slider " << SliderPos();
        EXPECT_EQ(expected, now->number) << "from picture " << from;
        char label[16];
        std::snprintf(label, sizeof label, "00:%02d/00:20", target / 1000);
        EXPECT_EQ(label, d.Text(IDC_TIME_LABEL));
    }
    Dialog d;
    CPlayerCtrl* p = nullptr;
};

TEST_P(QuorvelDlgStepTest, LeftAndRightStepPictureByPicture) {
    // Playing: Right in the middle of a second goes on from the picture a
    // little ahead; a key frame from before would show a picture up to a
    // second back.
    Shown now;
    ASSERT_TRUE(PumpUntil([&] {
        now = ReadVideoArea(d);
        const int inSecond = now.number % numbered::kFps;
        return now.number >= numbered::kFps && inSecond >= 7 && inSecond <= 11;
    })) << "picture "
        << now.number;
    const int before = now.number;
    d.Key(VK_RIGHT);
    int seen = 0;
    ASSERT_TRUE(PumpUntil([&] {
        const Shown s = ReadVideoArea(d);
        if (s.number < 0) return false;
        ++seen;
        EXPECT_GE(s.number, before - 2) << "playing, Right went back from picture " << before;
        return s.number >= before + 12;
    })) << "the clip did not play on";
    EXPECT_GT(seen, 3);

    // Paused a little before a key frame, then ten steps on and back.
    d.Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PAUSED; }));
    SeekTo(5 * numbered::kFps - 4, &now);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 10 && !HasFatalFailure(); ++i) Step(VK_RIGHT, &now);
    for (int i = 0; i < 10 && !HasFatalFailure(); ++i) Step(VK_LEFT, &now);
}

// At the clip's start Left stays on the first picture; at its end Right
// stays on the last.
TEST_P(QuorvelDlgStepTest, TheStepsStopAtTheEnds) {
    d.Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PAUSED; }));
    struct End {
        const char* name;
        int from;
        WORD vk;
        int stays;
    };
    const End ends[] = {{"start", 1, VK_LEFT, 0},
                        {"end", numbered::kPictures - 2, VK_RIGHT, numbered::kPictures - 1}};
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        Shown now;
        SeekTo(e.from, &now);
        if (HasFatalFailure()) return;
        Step(e.vk, &now);
        if (HasFatalFailure()) return;
        EXPECT_EQ(e.stays, now.number);
        Step(e.vk, &now, true);
        EXPECT_EQ(e.stays, now.number);
    }
}

// The paused picture, covered by another window that then goes, and after
// the dialog was minimised and restored, is whole again: the output draws
// it again for the paints of its window.
TEST_P(QuorvelDlgStepTest, ThePausedPictureStaysWholeWhenUncovered) {
    d.Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return p->GetState() == CTRL_STATE_PAUSED; }));
    Shown paused;
    SeekTo(40, &paused);
    if (HasFatalFailure()) return;
    RECT video = {};
    GetWindowRect(::GetDlgItem(d.hwnd(), IDC_VIDEO), &video);
    struct Hide {
        const char* name;
        std::function<void()> hide, show;
    };
    std::unique_ptr<uitest::RecordingWindow> cover;
    const Hide hides[] = {
        {"covered by a window",
         [&] {
             cover =
                 uitest::MakeTopWindow(video.left + 40, video.top + 40, 200, 150, RGB(0, 200, 0));
         },
         [&] { cover.reset(); }},
        {"minimised", [&] { ShowWindow(d.hwnd(), SW_MINIMIZE); },
         [&] {
             ShowWindow(d.hwnd(), SW_RESTORE);
             uitest::BringToFront(d.hwnd());
         }},
    };
    for (const Hide& h : hides) {
        SCOPED_TRACE(h.name);
        h.hide();
        ASSERT_TRUE(PumpUntil([&] { return ReadVideoArea(d).number < 0; }))
            << "the picture still reads";
        h.show();
        Shown back;
        EXPECT_TRUE(PumpUntil([&] {
            back = ReadVideoArea(d);
            return SamePicture(back.picture, paused.picture);
        })) << "picture "
            << back.number;
        EXPECT_EQ(40, back.number);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, QuorvelDlgStepTest, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<KeyClip>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
