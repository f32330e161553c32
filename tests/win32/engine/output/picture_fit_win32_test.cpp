// Colour-bar clips played and paused in a control of the player's picture
// area (641x480) on the real DirectDraw output, the screen read back: a
// picture larger than the area shows whole, shrunk with its shape kept, at
// the area's corner, the rest of the area black; one that fits keeps its
// own size there. The shown picture is held against FFmpeg's decode of the
// clip at the shown size (converted to RGB as the program converts), its
// seven bars in their places and colours, and the date text stays on it.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/output/color_convert.h"
#include "engine/player.h"
#include "engine/win_outputs.h"
#include "tests/harness/harness.h"
#include "tests/harness/player_window.h"

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/bars";
const int kAreaW = 641, kAreaH = 480;  // control 1001 of the main dialog
const int kHostX = 40, kHostY = 30;    // the host window on the screen
const int kChildX = 8, kChildY = 26;   // the control in it
const int kTextRows = 24;              // the date's line at the picture's top

const char kDate[] = "2024/03/15 09:30:00";
std::atomic<int> g_pictures{0};
void DateText(uint32_t*, char* text, uint32_t* length) {
    g_pictures++;
    std::memcpy(text, kDate, sizeof kDate);
    *length = sizeof kDate - 1;
}

struct Observer {
    PlayerContext* player = nullptr;
    std::atomic<int> opened{0};
    static void OnOpened(void* u) {
        DdrawRendererSetTextCallback(DateText);
        static_cast<Observer*>(u)->opened++;
    }
    static void OnEnded(void*) {}
    static void OnStatus(void*) {}
};

// FFmpeg's picture at the shown size (a 4:2:0 YUV4MPEG2 file of one
// picture), converted to RGB 5-6-5 by the program's own conversion, which
// leaves an odd last row and column alone: only width x height of it, the
// even part, is compared.
struct Reference {
    int width = 0, height = 0;  // the picture's
    std::vector<uint16_t> rgb;
    bool Load(const std::string& unixPath) {
        FILE* f = std::fopen(uitest::WinePath(unixPath).c_str(), "rb");
        if (!f) return false;
        std::vector<uint8_t> data;
        uint8_t buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            data.insert(data.end(), buf, buf + n);
        std::fclose(f);
        const std::string text(data.begin(), data.begin() + std::min<size_t>(data.size(), 256));
        if (std::sscanf(text.c_str(), "YUV4MPEG2 W%d H%d", &width, &height) != 2) return false;
        const size_t header = text.find('\n'), frame = text.find('\n', header + 1);
        if (header == std::string::npos || frame == std::string::npos || width < 2 || height < 2)
            return false;
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        const size_t at = frame + 1;
        if (data.size() < at + size_t(width) * height + 2 * size_t(cw) * ch) return false;
        // Into planes whose luma pitch is twice the chroma pitch.
        const int pitch = 2 * cw;
        std::vector<uint8_t> y(size_t(pitch) * height), u(size_t(cw) * ch), v(size_t(cw) * ch);
        for (int r = 0; r < height; ++r)
            std::memcpy(&y[size_t(r) * pitch], &data[at + size_t(r) * width], size_t(width));
        std::memcpy(u.data(), &data[at + size_t(width) * height], u.size());
        std::memcpy(v.data(), &data[at + size_t(width) * height + u.size()], v.size());
        const PlanarPicture planes = {y.data(), u.data(), v.data(), pitch};
        rgb.assign(size_t(width) * height, 0);
        ColorConvert_VideoI420ToRgb565(reinterpret_cast<uint8_t*>(rgb.data()), width * 2, &planes,
                                       width, height);
        return true;
    }
    int evenWidth() const { return width & ~1; }
    int evenHeight() const { return height & ~1; }
    COLORREF At(int x, int y) const {
        const uint16_t p = rgb[size_t(y) * width + x];
        const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        return RGB(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
    }
};

// PSNR of the shown picture against the reference, below the text line.
double Psnr(const uitest::Picture& shown, const Reference& ref) {
    double sum = 0;
    long n = 0;
    for (int y = kTextRows; y < ref.evenHeight(); ++y)
        for (int x = 0; x < ref.evenWidth(); ++x) {
            const COLORREF a = shown.At(x, y), b = ref.At(x, y);
            const int d[3] = {GetRValue(a) - GetRValue(b), GetGValue(a) - GetGValue(b),
                              GetBValue(a) - GetBValue(b)};
            for (int c : d) sum += double(c) * c;
            n += 3;
        }
    const double mse = n ? sum / n : 1e9;
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class PictureFitTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        clip = kDir + "/bars_" + GetParam() + ".mp4";
        ASSERT_TRUE(uitest::WineFileExists(clip))
            << "no clip " << clip << " (the testdata_bars setup makes it: "
            << "tests/engine/data/make_bar_clips.sh)";
        ASSERT_TRUE(ref.Load(kDir + "/bars_" + GetParam() + ".y4m")) << "no FFmpeg picture";
        window = uitest::MakeTopWindow(kHostX, kHostY, kAreaW + 2 * kChildX, kAreaH + kChildY + 8,
                                       RGB(0, 160, 0));
        area = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, kChildX, kChildY,
                               kAreaW, kAreaH, window->hwnd(), nullptr, GetModuleHandleA(nullptr),
                               nullptr);
        ASSERT_NE(nullptr, area);
        // The player's dialog paints its picture control with a hollow
        // brush; a plain static would paint itself white.
        window->answer = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg != WM_CTLCOLORSTATIC) return false;
            *r = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        };
        uitest::PumpFor(50);
        player = uitest::CreateObservedPlayer(&obs);
        ASSERT_NE(nullptr, player);
        uitest::SetWindowOutputs(player, area, PLAYER_VIDEO_OUTPUT_DDRAW, PLAYER_AUDIO_OUTPUT_WAVE);
    }
    void TearDown() override {
        if (player) {
            auto destroyed = std::async(std::launch::async, [this] { Player_Destroy(player); });
            EXPECT_EQ(std::future_status::ready, destroyed.wait_for(std::chrono::seconds(10)));
        }
        if (area) DestroyWindow(area);
    }
    uitest::Picture Shown() {
        RECT r = {};
        GetWindowRect(area, &r);
        return uitest::CaptureScreen(r);
    }
    // Plays the clip until pictures come, then pauses it.
    void PlayAndPause() {
        const std::u16string name = uitest::WineName(clip);
        PlayerOpenParams p = {};
        p.fileName = name.c_str();
        g_pictures = 0;
        ASSERT_EQ(1, Player_Open(player, &p));
        ASSERT_TRUE(uitest::PumpUntil([&] { return obs.opened.load() != 0; }, 10000))
            << "the clip did not open";
        Player_Play(player);
        ASSERT_TRUE(uitest::PumpUntil([] { return g_pictures.load() >= 5; }, 10000))
            << "no pictures drawn";
        Player_Pause(player);
        ASSERT_TRUE(uitest::PumpUntil(
            [&] {
                PlayerStatus st = {};
                Player_PeekStatus(player, &st);
                return st.state == PLAYER_STATE_PAUSED;
            },
            10000))
            << "the pause did not hold";
    }

    std::string clip;
    Reference ref;
    std::unique_ptr<uitest::RecordingWindow> window;
    HWND area = nullptr;
    Observer obs;
    PlayerContext* player = nullptr;
};

TEST_P(PictureFitTest, TheWholePictureShowsInTheArea) {
    PlayAndPause();
    if (HasFatalFailure()) return;
    // Paused: the picture on the screen stands still. Wait for it to match
    // (presentation may lag), then look at what stands there.
    const double kMinPsnr = 40.0;
    uitest::Picture shown;
    uitest::PumpUntil(
        [&] {
            shown = Shown();
            return !shown.empty() && Psnr(shown, ref) >= kMinPsnr;
        },
        10000);
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(kAreaW, shown.width);
    ASSERT_EQ(kAreaH, shown.height);
    shown.SavePng(uitest::WinePath(kDir + "/shown_" + GetParam() + ".png").c_str());

    EXPECT_GE(Psnr(shown, ref), kMinPsnr)
        << "the shown picture is not FFmpeg's at " << ref.width << "x" << ref.height;
    // The seven bars across the top two thirds, each in its seventh of the
    // width, in FFmpeg's colour, and no two alike.
    std::vector<COLORREF> bars;
    for (int k = 0; k < 7; ++k) {
        const int x = (2 * k + 1) * ref.width / 14, y = ref.height / 3;
        SCOPED_TRACE(testing::Message() << "bar " << k << " at " << x << "," << y);
        EXPECT_TRUE(uitest::ColorNear(ref.At(x, y), shown.At(x, y), 12))
            << std::hex << ref.At(x, y) << " shown " << shown.At(x, y);
        for (COLORREF other : bars) EXPECT_FALSE(uitest::ColorNear(other, shown.At(x, y), 24));
        bars.push_back(shown.At(x, y));
    }
    // The last bar reaches the picture's last column.
    const int y3 = ref.height / 3;
    EXPECT_TRUE(uitest::ColorNear(ref.At(ref.evenWidth() - 1, y3), shown.At(ref.width - 1, y3), 24))
        << std::hex << shown.At(ref.width - 1, y3);
    std::printf("%s shown at %dx%d, %.1f dB against FFmpeg's picture\n", GetParam(), ref.width,
                ref.height, Psnr(shown, ref));
    // The picture ends at its shown size; the rest of the area is black.
    int notBlack = 0, looked = 0;
    for (int y = 0; y < kAreaH; y += 7)
        for (int x = 0; x < kAreaW; x += 7) {
            if (x < ref.width && y < ref.height) continue;
            ++looked;
            if (!uitest::ColorNear(RGB(0, 0, 0), shown.At(x, y), 8)) ++notBlack;
        }
    EXPECT_EQ(0, notBlack) << "of " << looked << " points beside and below the picture";
    // Its last row and column are picture (the bottom's black strip aside,
    // the lower bars' colours).
    const COLORREF lastRow = shown.At(ref.width / 14, ref.height - 2);
    EXPECT_TRUE(uitest::ColorNear(ref.At(ref.width / 14, ref.height - 2), lastRow, 24))
        << std::hex << lastRow;
    // The date in red on the picture's top line, at the font's own size.
    RECT top = {0, 0, ref.width, kTextRows};
    EXPECT_GT(shown.CountColor(RGB(255, 0, 0), top, 40), 20) << "no date on the picture";
}

INSTANTIATE_TEST_SUITE_P(Bars, PictureFitTest,
                         ::testing::Values("1280x720", "1920x1080", "640x480", "320x240"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string("Size") + i.param;
                         });

}  // namespace
