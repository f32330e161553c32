// Command-state updates: a target's ON_UPDATE_COMMAND_UI handlers set the
// items of a real popup menu (enabled, greyed, checked, text), commands
// without a handler are greyed or left alone, and a control stands in for
// a menu item.
#include "classlib/afxcmdui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Command ids used only by this file's map and menu, next to the stock edit ids.
const UINT ID_TEST_CHECK = 0x8101;
const UINT ID_TEST_TEXT = 0x8102;

// The update handlers answer from the public fields, so each case sets those fields before the
// menu is updated. asked counts calls to the Copy and Cut handlers only.
class Target : public CCmdTarget {
public:
    BOOL canCopy = FALSE, canCut = FALSE;
    int check = 0;
    int asked = 0;

    void OnUpdateCopy(CCmdUI* ui) {
        ++asked;
        ui->Enable(canCopy);
    }
    void OnUpdateCut(CCmdUI* ui) {
        ++asked;
        ui->Enable(canCut);
    }
    // The cases pass 0, 1 and 2 as check, and the table expects both 1 and 2 to read as
    // MF_CHECKED.
    void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(check); }
    void OnUpdateText(CCmdUI* ui) { ui->SetText("Renamed"); }

    DECLARE_MESSAGE_MAP()
};

// ID_EDIT_PASTE has no entry here, which gives the cases a command without a handler.
BEGIN_MESSAGE_MAP(Target, CCmdTarget)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateCut)
ON_UPDATE_COMMAND_UI(ID_TEST_CHECK, OnUpdateCheck)
ON_UPDATE_COMMAND_UI(ID_TEST_TEXT, OnUpdateText)
END_MESSAGE_MAP()

// Copy, separator, Cut, Paste (no handler), check item, text item, submenu.
HMENU MakeMenu() {
    // Cut starts greyed, so a handler has to enable it again. The submenu repeats ID_EDIT_COPY
    // under another item, so the test can tell whether the update walks into it.
    HMENU m = ::CreatePopupMenu();
    ::AppendMenuA(m, MF_STRING, ID_EDIT_COPY, "Copy");
    ::AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(m, MF_STRING | MF_GRAYED, ID_EDIT_CUT, "Cut");
    ::AppendMenuA(m, MF_STRING, ID_EDIT_PASTE, "Paste");
    ::AppendMenuA(m, MF_STRING, ID_TEST_CHECK, "Check");
    ::AppendMenuA(m, MF_STRING, ID_TEST_TEXT, "Text");
    // The popup is appended by handle and becomes part of m, so DestroyMenu(m) at the end of each
    // case frees both menus.
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, ID_EDIT_COPY, "Inner");
    ::AppendMenuA(m, MF_POPUP, (UINT_PTR)sub, "More");
    return m;
}

bool Grayed(HMENU m, UINT id) { return (::GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

TEST(CmdUI, MenuItemsFollowTheHandlers) {
    struct Case {
        const char* name;
        BOOL canCopy, canCut, disableIfNoHandler;
        int check;
        bool copyGrayed, cutGrayed, pasteGrayed, checked;
    };
    // Take the first case: Copy's handler enables it, and Cut's disables it. Paste has no handler,
    // and disableIfNoHandler is TRUE, so Paste is greyed. In the last case the flag is FALSE, so
    // Paste keeps the enabled state MakeMenu gave it.
    const Case cases[] = {
        {"copy on, cut off", TRUE, FALSE, TRUE, 0, false, true, true, false},
        {"both on", TRUE, TRUE, TRUE, 1, false, false, true, true},
        {"both off", FALSE, FALSE, TRUE, 0, true, true, true, false},
        {"no handler left alone", TRUE, TRUE, FALSE, 2, false, false, false, true},
    };
    for (const Case& k : cases) {
        Target t;
        t.canCopy = k.canCopy;
        t.canCut = k.canCut;
        t.check = k.check;
        HMENU m = MakeMenu();
        // Updates m's items through t's handlers. The third argument decides whether an id that
        // has no handler is greyed.
        AfxUpdateMenuCmdUI(m, &t, k.disableIfNoHandler);
        EXPECT_EQ(k.copyGrayed, Grayed(m, ID_EDIT_COPY)) << k.name;
        EXPECT_EQ(k.cutGrayed, Grayed(m, ID_EDIT_CUT)) << k.name;
        EXPECT_EQ(k.pasteGrayed, Grayed(m, ID_EDIT_PASTE)) << k.name;
        EXPECT_EQ(k.checked, (::GetMenuState(m, ID_TEST_CHECK, MF_BYCOMMAND) & MF_CHECKED) != 0)
            << k.name;
        char text[32] = {};
        ::GetMenuStringA(m, ID_TEST_TEXT, text, sizeof(text), MF_BYCOMMAND);
        EXPECT_STREQ("Renamed", text) << k.name;
        // Two means one call from Copy and one from Cut. A third call would mean the submenu's
        // copy item was updated too.
        EXPECT_EQ(2, t.asked) << k.name << ": the submenu is not walked";
        // The separator and the submenu are untouched.
        EXPECT_NE(nullptr, ::GetSubMenu(m, 6)) << k.name;
        EXPECT_EQ(7, ::GetMenuItemCount(m)) << k.name;
        ::DestroyMenu(m);
    }
}

// DoUpdate returns whether a handler answered. GetEnabled reads back 1 for enabled, 0 for disabled
// and -1 for untouched, as the three checks show.
TEST(CmdUI, DoUpdateReportsTheAnswer) {
    Target t;
    t.canCopy = TRUE;
    CCmdUI ui;
    ui.m_nID = ID_EDIT_COPY;
    EXPECT_TRUE(ui.DoUpdate(&t, TRUE));
    EXPECT_EQ(1, ui.GetEnabled());
    ui.m_nID = ID_EDIT_PASTE;
    EXPECT_FALSE(ui.DoUpdate(&t, TRUE));
    EXPECT_EQ(0, ui.GetEnabled()) << "no handler: disabled";
    EXPECT_FALSE(ui.DoUpdate(&t, FALSE));
    EXPECT_EQ(-1, ui.GetEnabled()) << "no handler, left alone";
}

// With m_pOther set, the update goes to the window instead of a menu item: Enable sets the
// window's enabled state and SetCheck sets the button's check.
TEST(CmdUI, ControlStandsInForAnItem) {
    HWND button = ::CreateWindowA("BUTTON", "b", WS_POPUP | BS_CHECKBOX, 0, 0, 20, 20, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, button);
    CWnd w;
    // w only wraps the raw handle here. Detach comes before the test destroys the button itself.
    w.Attach(button);
    Target t;
    t.check = 1;
    CCmdUI ui;
    ui.m_pOther = &w;
    ui.m_nID = ID_EDIT_CUT;
    // canCut is still FALSE, so this first update disables the button.
    ui.DoUpdate(&t, TRUE);
    EXPECT_FALSE(::IsWindowEnabled(button));
    t.canCut = TRUE;
    ui.DoUpdate(&t, TRUE);
    EXPECT_TRUE(::IsWindowEnabled(button));
    ui.m_nID = ID_TEST_CHECK;
    ui.DoUpdate(&t, TRUE);
    EXPECT_EQ(BST_CHECKED, ::SendMessageA(button, BM_GETCHECK, 0, 0));
    w.Detach();
    ::DestroyWindow(button);
}

}  // namespace
