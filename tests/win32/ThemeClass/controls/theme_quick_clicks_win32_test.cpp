// Two quick real clicks on a skinned button-like control: the second one
// arrives as a double click, and must still count as a click, as it does on
// a standard button.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ThemeClass/controls/ThemeButton.h"
#include "ThemeClass/controls/ThemeCheck.h"
#include "ThemeClass/controls/ThemeRadio.h"
#include "theme_fixture.h"

using themetest::SkinStage;

namespace {

constexpr UINT kId = 6100;
const RECT kPlace = {20, 20, 160, 50};

// Counts the double clicks the system queues for one window, so that a row
// knows its second click really came as one.
HWND g_watched = nullptr;
int g_doubleClicks = 0;
HHOOK g_hook = nullptr;

LRESULT CALLBACK WatchQueue(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (m->hwnd == g_watched && m->message == WM_LBUTTONDBLCLK) ++g_doubleClicks;
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

struct DoubleClickWatch {
    explicit DoubleClickWatch(HWND h) {
        g_watched = h;
        g_doubleClicks = 0;
        g_hook = SetWindowsHookExA(WH_GETMESSAGE, WatchQueue, nullptr, GetCurrentThreadId());
    }
    ~DoubleClickWatch() {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        g_watched = nullptr;
    }
};

}  // namespace

TEST(ThemeQuickClicks, TheSecondOfTwoQuickClicksIsAClickToo) {
    struct Case {
        const char* name;
        std::function<CButton*(CWnd* parent)> make;
        int checkAfter;         // the check state after both clicks; -1: none kept
        int skinDownNotices;    // WM_SKIN_LBUTTONDOWN posted to the parent
        int skinDoubleNotices;  // WM_SKIN_LBUTTONDBLCLK posted to the parent
    };
    const Case cases[] = {
        {"push button",
         [](CWnd* parent) {
             auto* b = new CThemeButton;
             b->Create(WS_CHILD | WS_VISIBLE, kPlace, parent, kId);
             b->SetText("Push");
             return b;
         },
         -1, 1, 1},
        {"check box: toggled twice",
         [](CWnd* parent) {
             auto* c = new CThemeCheck;
             c->Create(WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, kPlace, parent, kId);
             c->SetText("Check");
             return c;
         },
         0, 0, 0},
        {"push-like check box: toggled twice",
         [](CWnd* parent) {
             auto* c = new CThemeCheck;
             c->Create(WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, kPlace, parent, kId);
             c->SetText("Toggle");
             return c;
         },
         0, 0, 0},
        {"radio button: stays checked",
         [](CWnd* parent) {
             auto* r = new CThemeRadio;
             r->Create(WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, kPlace, parent, kId);
             r->SetText("Radio");
             return r;
         },
         1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinStage stage;
        uitest::MoveCursorClient(stage.parent(), 390, 290);
        std::unique_ptr<CButton> control(c.make(stage.parentWnd()));
        ASSERT_TRUE(control->GetSafeHwnd());
        themetest::Settle();
        stage.log().Clear();
        {
            DoubleClickWatch watch(control->GetSafeHwnd());
            uitest::DoubleClickClient(control->GetSafeHwnd(), 60, 15);
            themetest::Settle();
            ASSERT_EQ(1, g_doubleClicks) << "the second click came as a double click";
        }
        EXPECT_EQ(2, stage.log().CountCommand(kId, BN_CLICKED));
        EXPECT_EQ(0, stage.log().CountCommand(kId, BN_DOUBLECLICKED));
        if (c.checkAfter >= 0) {
            EXPECT_EQ(c.checkAfter, control->GetCheck());
        }
        EXPECT_EQ(c.skinDownNotices, stage.log().Count(WM_SKIN_LBUTTONDOWN));
        EXPECT_EQ(c.skinDoubleNotices, stage.log().Count(WM_SKIN_LBUTTONDBLCLK));
        EXPECT_EQ(nullptr, ::GetCapture()) << "no capture is left behind";
        control->DestroyWindow();
    }
}
