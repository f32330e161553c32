// The skinned dialog in real windows: its painted caption and background,
// OK/Cancel messages to the parent, controls freed with the window, moving
// by the body, border resizing through the frame window, layered
// attributes, re-anchoring of attached windows, replacement of template
// controls and the skin profile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ThemeClass/controls/ThemeButton.h"
#include "ThemeClass/controls/ThemeCheck.h"
#include "ThemeClass/lists/ThemeCombo.h"
#include "ThemeClass/draw/ThemeConfig.h"
#include "ThemeClass/dialog/ThemeDialog.h"
#include "ThemeClass/controls/ThemeEdit.h"
#include "ThemeClass/controls/ThemeGroup.h"
#include "ThemeClass/lists/ThemeListBox.h"
#include "ThemeClass/picture/ThemePicture.h"
#include "ThemeClass/controls/ThemeProgress.h"
#include "ThemeClass/controls/ThemeRadio.h"
#include "ThemeClass/controls/ThemeScroll.h"
#include "ThemeClass/controls/ThemeSlider.h"
#include "ThemeClass/controls/ThemeStatic.h"
#include "theme_dialog_scene.h"
#include "theme_dialog_test.h"
#include "theme_fixture.h"

using themetest::Count;
using themetest::NearColor;
using themetest::Shot;

using namespace dlgtest;

// ---- the dialog window ---------------------------------------------------------

TEST(ThemeDialog, CaptionAreaFollowsTheWindowWidthAtCreation) {
    // The default scene builds the dialog from the plain template. The test expects the client and
    // window widths to be equal, so the dialog has no system frame around its client, and it
    // expects no system menu style.
    DialogScene s;
    CRect client;
    CRect win;
    s.dlg->GetClientRect(&client);
    s.dlg->GetWindowRect(&win);
    EXPECT_EQ(win.Width(), client.Width()) << "no system frame";
    EXPECT_EQ(0u, s.dlg->GetStyle() & WS_SYSMENU);
    // The template's own width decided the right edge: the margin is kept
    // on both sides whatever that width was.
    TestDialog d2;
    // A second dialog is made straight from the plain template with no scene, so only creation
    // sets its caption area. The area's right edge is expected 27 pixels inside the client's right
    // edge; at a 400-pixel client that is 373, the value the next test sets by hand.
    ASSERT_TRUE(d2.Create(IDD_SKIN_PLAIN, nullptr));
    CRect c2;
    d2.GetClientRect(&c2);
    EXPECT_EQ(c2.right - 27, d2.GetCaptionArea().right);
    d2.DestroyWindow();
}

TEST(ThemeDialog, DefaultCaptionLookAndShadow) {
    DialogScene s(IDD_SKIN_PLAIN, 400, 200);
    // 27 pixels in from each side gives 27 to 373 across and 8 to 24 down, a 16-pixel strip. The
    // bounding box found below must stay inside it.
    s.dlg->SetCaptionArea(CRect(27, 8, 400 - 27, 24));  // as creation makes it at 400 px
    // A run of wide W glyphs is longer than the 346-pixel area, so it has to be clipped at the
    // right. The test expects its white pixels to pass x=300 but stop before 373.
    s.dlg->SetCaption("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    s.dlg->Invalidate();
    uitest::Picture p = Shot(s.hwnd());
    ASSERT_FALSE(p.empty());
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    // Finds the bounding box of near-white pixels in the top 60 rows, white being the caption's
    // text colour when nothing else is set.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
            if (uitest::ColorNear(p.At(x, y), 0xFFFFFF, 40)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "white caption pixels";
    EXPECT_GE(minX, 27);
    EXPECT_LE(minX, 30) << "left-aligned at the area's left";
    EXPECT_LT(maxX, 373) << "cut at the area's right";
    EXPECT_GT(maxX, 300) << "a long caption reaches the right";
    EXPECT_GE(minY, 8);
    EXPECT_LT(maxY, 24);
    // Bold 12-pixel glyphs: strokes two pixels wide somewhere.
    const RECT band = {27, 8, 373, 26};
    const int black = Count(p, band, NearColor(0x000000, 40));
    EXPECT_GT(black, 20) << "shadow one pixel off";
    EXPECT_EQ(kDefaultBack, p.At(200, 150)) << "background colour";

    // With magenta as the shadow colour, neither black nor magenta may appear in the band. Magenta
    // therefore means no shadow at all, not a magenta one.
    s.dlg->SetShadowColor(0xFF00FF);
    s.dlg->Invalidate();
    p = Shot(s.hwnd());
    EXPECT_EQ(0, Count(p, band, NearColor(0x000000, 40))) << "magenta shadow: none";
    EXPECT_EQ(0, Count(p, band, NearColor(0xFF00FF, 10)));
}

TEST(ThemeDialog, CaptionWithBreakGivesTwoLinesAndJoinedWindowText) {
    DialogScene s(IDD_SKIN_PLAIN, 400, 200);
    // A 40-pixel-high area splits at y=28 into the two halves that each must hold one line.
    s.dlg->SetCaptionArea(CRect(27, 8, 373, 48));
    s.dlg->SetShadowColor(0xFF00FF);
    // The escaped literal passes a backslash followed by an n, not a newline. The dialog turns
    // that pair into a real line break for the painted caption, while its window text joins the
    // two parts with nothing between them.
    s.dlg->SetCaption("WWWW\\nWWWW");
    CString text;
    s.dlg->GetWindowText(text);
    EXPECT_STREQ("WWWWWWWW", text);
    EXPECT_STREQ("WWWW\nWWWW", s.dlg->GetCaption());
    s.dlg->Invalidate();
    const uitest::Picture p = Shot(s.hwnd());
    const RECT top = {27, 8, 373, 28};
    const RECT bottom = {27, 28, 373, 48};
    // From x=150 rightwards no white may appear. Each four-W line is too short to reach that
    // column, which shows the text really broke instead of running on one line.
    const RECT right = {150, 8, 373, 48};
    EXPECT_GT(Count(p, top, NearColor(0xFFFFFF, 40)), 10) << "first line in the upper half";
    EXPECT_GT(Count(p, bottom, NearColor(0xFFFFFF, 40)), 10) << "second line in the lower half";
    EXPECT_EQ(0, Count(p, right, NearColor(0xFFFFFF, 40))) << "each line is short";
}

TEST(ThemeDialog, BackgroundImageByPathByNameAndMissing) {
    const COLORREF kImage = RGB(20, 140, 60);
    const std::string full =
        themetest::WriteBmp("skin_dlg_back.bmp", 30, 30, [&](int, int) { return kImage; });
    // The bare name is looked for in "Image\" beside the program.
    const CString imageDir = GetAppFolder() + "Image\\";
    // A bare name is looked for in Image beside the program. The folder may already exist, so a
    // failing CreateDirectoryA is ignored, and CopyFileA with FALSE overwrites any copy left by an
    // earlier run.
    CreateDirectoryA(imageDir, nullptr);
    CopyFileA(full.c_str(), imageDir + "skin_dlg_bare.bmp", FALSE);
    struct Case {
        const char* name;
        std::string arg;
        BOOL loads;
        COLORREF centre;
    };
    // GetBackDrawType is expected to be 2 when an image loaded and 1 when the load failed. The
    // centre pixel then shows the image or the default back colour.
    const Case cases[] = {
        {"full path", full, TRUE, kImage},
        {"bare name", "skin_dlg_bare.bmp", TRUE, kImage},
        {"missing file", "no_such_image.bmp", FALSE, kDefaultBack},
    };
    for (const Case& c : cases) {
        DialogScene s;
        // A failed load returns FALSE and leaves the dialog on its plain colour fill, so the
        // centre is never blank.
        EXPECT_EQ(c.loads, s.dlg->SetBackImage(c.arg.c_str())) << c.name;
        EXPECT_EQ(c.loads ? 2 : 1, s.dlg->GetBackDrawType()) << c.name;
        s.dlg->Invalidate();
        const uitest::Picture p = Shot(s.hwnd());
        EXPECT_EQ(c.centre, p.At(200, 120)) << c.name;
    }
    // A full path comes back unchanged. A temporary dialog without a window is enough for this
    // lookup.
    EXPECT_STREQ(full.c_str(), TestDialog().GetImagePath(full.c_str()));
}

TEST(ThemeDialog, OkAndCancelPostTheTemplateIdToTheParentThenEnd) {
    struct Case {
        const char* name;
        bool ok;
        UINT msg;
    };
    // OK goes through OnOK and Cancel through Close. Each must hide the dialog at once and send
    // its own message to the parent, with the template id in wParam and zero in lParam.
    for (const Case& c :
         {Case{"OK", true, WM_SKIN_DLGOK}, Case{"Cancel", false, WM_SKIN_DLGCANCEL}}) {
        DialogScene s;
        if (c.ok)
            s.dlg->OnOK();
        else
            s.dlg->Close();
        EXPECT_FALSE(s.dlg->IsWindowVisible()) << c.name << ": ended";
        // The notice is posted, not sent, so the host's log holds it only after the queue has been
        // pumped.
        uitest::PumpFor(50);
        const uitest::Message* m = s.stage.hostLog().Last(c.msg);
        ASSERT_NE(nullptr, m) << c.name;
        EXPECT_EQ((WPARAM)IDD_SKIN_PLAIN, m->wParam) << c.name;
        EXPECT_EQ(0, m->lParam) << c.name;
    }
    // Without a parent nothing is posted, and the dialog still ends.
    TestDialog d;
    // Created without a parent, so there is no window to post to. OnOK must still end the dialog
    // without failing.
    ASSERT_TRUE(d.Create(IDD_SKIN_PLAIN, nullptr));
    d.OnOK();
    EXPECT_FALSE(d.IsWindowVisible());
    d.DestroyWindow();
}

// The caption has its strip to itself, and a label without a back of its
// own shows the dialog's background under its text: the dialog paints
// under its children, and its caption lands on none of them.
TEST(ThemeDialog, CaptionStripFreeAndLabelShowsTheDialogBackground) {
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    s.dlg->SetCaption("Caption over nothing");
    // Only the label is replaced, because it has no back of its own and shows whatever the dialog
    // painted beneath it.
    CWnd* label = s.dlg->ReplaceControl(IDC_SK_LABEL);
    ASSERT_TRUE(label);
    const CRect caption(27, 8, 373, 24);
    // Walks every child window and checks that each visible one lies outside the caption strip, 27
    // to 373 across and 8 to 24 down.
    for (HWND h = ::GetWindow(s.hwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(h)) continue;
        CRect both;
        EXPECT_FALSE(both.IntersectRect(caption, ChildRect(s.dlg.get(), h)))
            << "control " << ::GetDlgCtrlID(h) << " lies under the caption";
    }
    // RDW_ERASE makes the dialog erase its background, and RDW_ALLCHILDREN makes every child
    // repaint over it. The shot then shows children over the dialog's own paint.
    RedrawWindow(s.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    const uitest::Picture p = Shot(s.hwnd());
    EXPECT_GT(Count(p, caption, NearColor(RGB(255, 255, 255), 8)), 30) << "caption drawn";
    const CRect r = ChildRect(s.dlg.get(), label->m_hWnd);
    // The text covers only part of the label, so more than half of its pixels must be the dialog's
    // default back colour.
    const int area = r.Width() * r.Height();
    EXPECT_GT(Count(p, r, NearColor(kDefaultBack, 8)), area / 2) << "the dialog shows through";
    EXPECT_EQ(0, Count(p, r, NearColor(RGB(0, 0, 0), 8))) << "nothing black behind the text";
    EXPECT_GT(Count(p, r, NearColor(0x450308, 60)), 5) << "the label's dark text";
}

TEST(ThemeDialog, DestructionFreesEveryControlOnce) {
    DialogScene s(IDD_SKIN_CONTROLS);
    // Seven controls of six kinds, with two push buttons, so one kind's list holds two entries.
    const UINT ids[] = {IDC_SK_LABEL,    IDC_SK_GROUP, IDC_SK_PUSH1, IDC_SK_RADIO,
                        IDC_SK_PROGRESS, IDC_SK_TRACK, IDC_SK_PUSH2};
    std::vector<HWND> made;
    for (UINT id : ids) {
        CWnd* p = s.dlg->ReplaceControl(id);
        ASSERT_NE(nullptr, p) << id;
        made.push_back(p->m_hWnd);
    }
    // A first WM_DESTROY frees them; a second finds nothing left.
    s.dlg->SendMessage(WM_DESTROY);
    for (int k = skin::kFirstKind; k <= skin::kLastKind; ++k)
        EXPECT_EQ(0, s.dlg->GetControlCount(k)) << k;
    for (HWND h : made) EXPECT_FALSE(IsWindow(h));
    // A second WM_DESTROY and then the real destruction find the lists already empty. Nothing is
    // freed twice and the counts stay zero.
    s.dlg->SendMessage(WM_DESTROY);
    s.dlg->DestroyWindow();
    for (int k = skin::kFirstKind; k <= skin::kLastKind; ++k)
        EXPECT_EQ(0, s.dlg->GetControlCount(k)) << k;
}

// ---- moving, resizing, transparency ----------------------------------------------

TEST(ThemeDialog, BorderZonesOfA300By200Client) {
    DialogScene s(IDD_SKIN_PLAIN, 300, 200);
    struct Case {
        int x, y, zone;
    };
    // x=7 falls in zone 1 and x=8 in the body, zone 0, so the left border strip is eight pixels
    // wide. (3,3) and (296,196) are opposite corners and (150,0) is the top edge. GetResizeZone
    // later reports these same numbers.
    for (const Case& c :
         {Case{3, 3, 5}, Case{7, 100, 1}, Case{8, 100, 0}, Case{296, 196, 8}, Case{150, 0, 2}})
        EXPECT_EQ(c.zone, s.dlg->HitTestBorder(c.x, c.y)) << c.x << "," << c.y;
    // With resizing on, hovering the corner shows the diagonal cursor.
    s.dlg->SetResizable(TRUE);
    // The real cursor is moved over the top-left corner zone, so the dialog itself has to set the
    // diagonal resize cursor once resizing is on.
    uitest::MoveCursorClient(s.hwnd(), 3, 3);
    uitest::PumpFor(50);
    EXPECT_EQ(LoadCursor(nullptr, IDC_SIZENWSE), GetCursor());
}

TEST(ThemeDialog, BodyPressMovesAndBorderPressWithoutResizingDoesNothing) {
    DialogScene s(IDD_SKIN_PLAIN, 300, 200);
    s.dlg->SetMouseDragMove(TRUE);
    // With this flag set, ncDowns collects the hit code and packed point of each press the dialog
    // hands to the system. The checks below read it back.
    s.dlg->recordNcDown = true;
    const CRect before = s.Window();
    // Drags from x=3, in the left border zone, while resizing is off. The window must neither move
    // nor resize, yet the zone is still recorded as 1.
    uitest::DragClient(s.hwnd(), POINT{3, 100}, POINT{60, 140});
    uitest::PumpFor(100);
    EXPECT_EQ(Show(before), Show(s.Window())) << "a press on the border with resizing off";
    EXPECT_EQ(1, s.dlg->GetResizeZone());
    EXPECT_TRUE(s.dlg->ncDowns.empty()) << "no move from the border";

    // A press on the body hands the window to the system's move loop as a
    // caption press at the screen point.
    uitest::ClickClient(s.hwnd(), 100, 120);
    uitest::PumpFor(100);
    ASSERT_EQ(1u, s.dlg->ncDowns.size());
    EXPECT_EQ((WPARAM)HTCAPTION, s.dlg->ncDowns[0].first);
    // lParam packs screen coordinates as two 16-bit words. The short casts keep the sign, so a
    // point left of or above the primary screen still compares correctly.
    const POINT at = uitest::ClientToScreenPoint(s.hwnd(), 100, 120);
    EXPECT_EQ(at.x, (short)LOWORD(s.dlg->ncDowns[0].second));
    EXPECT_EQ(at.y, (short)HIWORD(s.dlg->ncDowns[0].second));
    EXPECT_EQ(0, s.dlg->GetResizeZone());
    // Without dragging by the body nothing is handed over.
    s.dlg->ncDowns.clear();
    // With body dragging switched off, a body click hands nothing to the system.
    s.dlg->SetMouseDragMove(FALSE);
    uitest::ClickClient(s.hwnd(), 100, 120);
    uitest::PumpFor(50);
    EXPECT_TRUE(s.dlg->ncDowns.empty());
}

TEST(ThemeDialog, CornerResizeHeldAtTheLimitsAndFrameShownMeanwhile) {
    DialogScene s(IDD_SKIN_PLAIN, 300, 200);
    s.dlg->SetResizable(TRUE);
    const CRect before = s.Window();
    // The resize frame exists before any drag begins. It starts hidden and carries WS_EX_LAYERED,
    // so its keyed inside can show through.
    CDlgResizeWnd* frame = s.dlg->GetResizeWnd();
    ASSERT_NE(nullptr, frame);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_NE(0u, frame->GetExStyle() & WS_EX_LAYERED);

    // Inward to 30 x 30 with the real mouse: the frame follows, held at 50.
    uitest::MoveCursorClient(s.hwnd(), 297, 197);
    uitest::MouseDown();
    uitest::PumpFor(50);
    const POINT p1 = uitest::ClientToScreenPoint(s.hwnd(), 30, 30);
    uitest::MoveCursor(p1.x, p1.y);
    uitest::PumpFor(80);
    EXPECT_TRUE(frame->IsWindowVisible()) << "the outline shows while dragging";
    // Showing the frame must leave the dialog as the active window.
    EXPECT_EQ(s.hwnd(), GetActiveWindow()) << "the frame takes no activation";
    CRect fr;
    frame->GetWindowRect(&fr);
    EXPECT_EQ(Show(CRect(before.left, before.top, before.left + 50, before.top + 50)), Show(fr));
    // Its white outline with the dotted line over it, on the screen.
    uitest::FlushToScreen();
    int white = 0, dark = 0;
    for (int x = fr.left + 1; x < fr.right - 1; ++x) {
        const COLORREF c = uitest::ScreenPixel(x, fr.top);
        white += c == 0xFFFFFF;
        dark += c == 0x323232;
    }
    EXPECT_GT(white, 5);
    EXPECT_GT(dark, 5);
    // Releasing the button ends the drag. The frame hides, and the dialog takes the held 50 x 50
    // rectangle.
    uitest::MouseUp();
    uitest::PumpFor(80);
    EXPECT_FALSE(frame->IsWindowVisible()) << "hidden when the resize ends";
    EXPECT_EQ(Show(CRect(before.left, before.top, before.left + 50, before.top + 50)),
              Show(s.Window()));

    // Outward beyond 4000 (further than the screen: by messages).
    s.dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(47, 47));
    s.dlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30000, 47));
    s.dlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30000, 47));
    EXPECT_EQ(4000, s.Window().Width());
    EXPECT_EQ(50, s.Window().Height());
}

TEST(ThemeDialog, ResizeFramePaintsKeyInsideWhiteAndDottedOutline) {
    // The frame is drawn off-screen into a 40 x 30 picture with no window. The DC is attached to a
    // CDC only for the call and detached before returning, so the CDC's destructor does not delete
    // a DC it does not own.
    CDlgResizeWnd frame;
    const uitest::Picture pic = uitest::DrawnPicture(40, 30, [&](HDC dc) {
        CDC mem;
        mem.Attach(dc);
        frame.DrawFrame(&mem, CRect(0, 0, 40, 30));
        mem.Detach();
        return true;
    });
    ASSERT_FALSE(pic.empty());
    auto at = [&](int x, int y) { return pic.At(x, y); };
    // The inside is filled with magenta, the colour key. Because (1,1) is still key, the outline
    // takes only the outermost row and column, and the check on column 39 confirms the right edge.
    EXPECT_EQ(0xFF00FFu, at(20, 15)) << "inside: the key";
    EXPECT_EQ(0xFF00FFu, at(1, 1));
    int white = 0, dark = 0;
    for (int x = 0; x < 39; ++x) {
        white += at(x, 0) == 0xFFFFFF;
        dark += at(x, 0) == 0x323232;
    }
    EXPECT_GT(white, 5) << "white under the dots";
    EXPECT_GT(dark, 5) << "dots over the white";
    for (int y = 0; y < 29; ++y) EXPECT_NE(0xFF00FFu, at(39, y)) << "right edge outlined " << y;
}

TEST(ThemeDialog, LayeredAttributesReadBack) {
    DialogScene s;
    // An alpha of 0 is refused. The call returns FALSE, GetAlpha keeps 255 and no layered style is
    // added.
    EXPECT_FALSE(s.dlg->SetAlpha(0));
    EXPECT_EQ(255, s.dlg->GetAlpha());
    EXPECT_EQ(0u, s.dlg->GetExStyle() & WS_EX_LAYERED);

    // 128 makes the window layered with alpha only. The key starts at 1 only so that an unwritten
    // value would show.
    ASSERT_TRUE(s.dlg->SetAlpha(128));
    COLORREF key = 1;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(s.hwnd(), &key, &alpha, &flags));
    EXPECT_EQ(128, alpha);
    EXPECT_EQ((DWORD)LWA_ALPHA, flags) << "alpha only";

    // Adding a colour key keeps the alpha at 128. The flags become 3, which is LWA_COLORKEY
    // together with LWA_ALPHA.
    s.dlg->SetTransparentColor(0xFF00FF);
    ASSERT_TRUE(GetLayeredWindowAttributes(s.hwnd(), &key, &alpha, &flags));
    EXPECT_EQ(0xFF00FFu, key);
    EXPECT_EQ(128, alpha);
    EXPECT_EQ(3u, flags);
}

// ---- attached windows and re-anchoring -------------------------------------------

TEST(ThemeDialog, AttachedWindowFollowsItsLayoutRectangle) {
    SkinFolder skin("skin_dlg_attach");
    // A negative right value counts back from the client's right edge. Fill's huge right and
    // bottom are held to the client. Plain has no key in the section, so it must keep its own
    // place.
    skin.Write("ConfigPos.ini",
               "[Attach]\nBar(Pos)=10,10,-10,40\nFill(Pos)=0,0,10000000,10000000\n");
    DialogScene s(IDD_SKIN_PLAIN, 300, 200);
    s.dlg->SetSection("Attach");
    CWnd bar, fill, plain;
    bar.Create(nullptr, "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), s.dlg.get(), 2001);
    fill.Create(nullptr, "fill", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), s.dlg.get(), 2002);
    plain.Create(nullptr, "plain", WS_CHILD | WS_VISIBLE, CRect(3, 4, 13, 14), s.dlg.get(), 2003);
    s.dlg->AddChildWindow(&bar, "Bar");
    s.dlg->AddChildWindow(&fill, "Fill");
    s.dlg->AddChildWindow(&plain, "Plain");
    ASSERT_EQ(3, s.dlg->GetChildWindowCount());

    struct Case {
        int w;
        CRect bar;
    };
    // For widths 400 and then 300, the bar's right edge is the width less 10, so 390 and then 290.
    // Fill covers the whole client each time.
    for (const Case& c : {Case{400, CRect(10, 10, 390, 40)}, Case{300, CRect(10, 10, 290, 40)}}) {
        s.dlg->MoveWindow(300, 200, c.w, 200);
        EXPECT_EQ(Show(c.bar), Show(ChildRect(s.dlg.get(), bar.m_hWnd))) << c.w;
        EXPECT_EQ(Show(CRect(0, 0, c.w, 200)), Show(ChildRect(s.dlg.get(), fill.m_hWnd))) << c.w;
        EXPECT_EQ(Show(CRect(3, 4, 13, 14)), Show(ChildRect(s.dlg.get(), plain.m_hWnd)))
            << "no key: stays";
    }
    // A collapsed size re-places nothing.
    bar.MoveWindow(1, 1, 5, 5);
    // WM_SIZE reports a 7-pixel width without moving anything. At that collapsed size nothing is
    // re-placed, so the bar keeps the 1,1,6,6 it was given by hand.
    s.dlg->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(7, 200));
    EXPECT_EQ(Show(CRect(1, 1, 6, 6)), Show(ChildRect(s.dlg.get(), bar.m_hWnd)));
    bar.DestroyWindow();
    fill.DestroyWindow();
    plain.DestroyWindow();
}

TEST(ThemeDialog, LayoutTimerPlacesAttachedWindowsOnce) {
    SkinFolder skin("skin_dlg_timer");
    skin.Write("ConfigPos.ini", "[T]\nBar(Pos)=10,10,-10,40\n");
    // Set before Create so the dialog made next reads its profiles from this folder.
    g_strSkinDir = skin.dir.c_str();
    TestDialog dlg;
    CWnd bar;
    // Attached while the timer of the creation is still pending.
    ASSERT_TRUE(dlg.Create(IDD_SKIN_PLAIN, nullptr));
    dlg.SetSection("T");
    bar.Create(nullptr, "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dlg, 2001);
    dlg.AddChildWindow(&bar, "Bar");
    uitest::PumpFor(100);
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(Show(CRect(10, 10, client.right - 10, 40)), Show(ChildRect(&dlg, bar.m_hWnd)));
    // The bar is moved by hand after the timer fired. A second pump must leave it there, which
    // shows the timer does not fire again.
    bar.MoveWindow(1, 1, 5, 5);
    uitest::PumpFor(100);
    EXPECT_EQ(Show(CRect(1, 1, 6, 6)), Show(ChildRect(&dlg, bar.m_hWnd))) << "fired once";
    bar.DestroyWindow();
    dlg.DestroyWindow();
}

TEST(ThemeDialog, AttachedChildDialogKeepsItsPlaceRelativeToTheParent) {
    // The expected layout rectangle 50,60,150,120 is the child's screen rectangle 350,260,450,320
    // less the parent's client origin at 300,200. Moving the parent to 320,210 must then shift the
    // child by the same 20,10.
    DialogScene s(IDD_SKIN_PLAIN, 300, 200, 300, 200);
    TestDialog child;
    ASSERT_TRUE(child.Create(IDD_SKIN_PLAIN, nullptr));
    child.MoveWindow(350, 260, 100, 60);
    child.SetChildDialog(TRUE);
    s.dlg->AddChildDialog(&child, "Kid");
    EXPECT_STREQ("Kid", child.GetChildName());
    EXPECT_EQ(Show(CRect(50, 60, 150, 120)), Show(child.GetLayoutRect())) << "client coordinates";
    s.dlg->MoveWindow(320, 210, 300, 200);
    CRect r;
    child.GetWindowRect(&r);
    EXPECT_EQ(Show(CRect(370, 270, 470, 330)), Show(r)) << "moved with the parent";
    child.DestroyWindow();
}

// ---- template-control replacement --------------------------------------------------

TEST(ThemeDialog, ReplacementPicksTheKindKeepsIdAndRectangle) {
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    struct Case {
        const char* name;
        UINT id;
        std::function<bool(CWnd*)> isClass;
        int kind;
        const char* skinName;
        bool templateKept;
    };
    // The plain check box becomes a push button and takes Btn1, after PUSH1's Btn0. The
    // owner-drawn template becomes a check box. Only the track bar's template survives, hidden.
    const Case cases[] = {
        {"label", IDC_SK_LABEL, [](CWnd* p) { return dynamic_cast<CThemeStatic*>(p); },
         skin::kKindStatic, "Static0", false},
        {"group box", IDC_SK_GROUP, [](CWnd* p) { return dynamic_cast<CThemeGroup*>(p); },
         skin::kKindGroup, "Group0", false},
        {"push button", IDC_SK_PUSH1, [](CWnd* p) { return dynamic_cast<CThemeButton*>(p); },
         skin::kKindButton, "Btn0", false},
        {"plain check box is a push button", IDC_SK_PLAINCHECK,
         [](CWnd* p) { return dynamic_cast<CThemeButton*>(p); }, skin::kKindButton, "Btn1", false},
        {"owner-drawn is a check box", IDC_SK_OWNER,
         [](CWnd* p) { return dynamic_cast<CThemeCheck*>(p); }, skin::kKindCheck, "Check0", false},
        {"auto radio", IDC_SK_RADIO, [](CWnd* p) { return dynamic_cast<CThemeRadio*>(p); },
         skin::kKindRadio, "Radio0", false},
        {"progress", IDC_SK_PROGRESS, [](CWnd* p) { return dynamic_cast<CThemeProgress*>(p); },
         skin::kKindProgress, "Progress0", false},
        {"track bar", IDC_SK_TRACK, [](CWnd* p) { return dynamic_cast<CThemeSlider*>(p); },
         skin::kKindSlider, "Slider0", true},
    };
    for (const Case& c : cases) {
        // The template's handle and rectangle are read before replacement, because replacement may
        // destroy the template.
        HWND tmpl = s.dlg->GetDlgItem(c.id)->m_hWnd;
        const CRect rc = ChildRect(s.dlg.get(), tmpl);
        CWnd* p = s.dlg->ReplaceControl(c.id);
        ASSERT_NE(nullptr, p) << c.name;
        EXPECT_TRUE(c.isClass(p)) << c.name;
        EXPECT_EQ((int)c.id, p->GetDlgCtrlID()) << c.name;
        EXPECT_EQ(Show(rc), Show(ChildRect(s.dlg.get(), p->m_hWnd))) << c.name;
        EXPECT_TRUE(p->IsWindowVisible()) << c.name;
        EXPECT_EQ(c.templateKept, IsWindow(tmpl) != FALSE) << c.name;
        if (c.templateKept) {
            EXPECT_FALSE(IsWindowVisible(tmpl)) << c.name;
        }
        // ThemeKindRowOf gives the row for a kind, and its skinId reaches the control's skin name.
        // The name's number counts controls within that kind only.
        const ThemeKindRow* row = ThemeKindRowOf(c.kind);
        ASSERT_NE(nullptr, row) << c.name;
        EXPECT_STREQ(c.skinName, row->skinId(p)->GetName()) << c.name;
        // The newest control is the last entry in its kind's list.
        EXPECT_EQ(p, s.dlg->GetControl(c.kind, s.dlg->GetControlCount(c.kind) - 1)) << c.name;
    }
    // Text carried over.
    EXPECT_STREQ("Push",
                 static_cast<CThemeButton*>(s.dlg->GetControl(skin::kKindButton, 0))->GetText());
    EXPECT_STREQ("Group",
                 static_cast<CThemeGroup*>(s.dlg->GetControl(skin::kKindGroup, 0))->GetCaption());
    EXPECT_STREQ("Label",
                 static_cast<CThemeStatic*>(s.dlg->GetControl(skin::kKindStatic, 0))->GetText());
    themetest::Settle();
}

TEST(ThemeDialog, SkinNamesCountEveryButtonNamedOrNot) {
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    // An explicit name still uses up a number. The first button is Mine, and the next two unnamed
    // buttons become Btn1 and Btn2, not Btn0 and Btn1.
    CWnd* a = s.dlg->ReplaceControlWithSkin(IDC_SK_PUSH1, "Mine");
    CWnd* b = s.dlg->ReplaceControl(IDC_SK_PUSH2);
    CWnd* c = s.dlg->ReplaceControl(IDC_SK_PUSH3);
    ASSERT_TRUE(a && b && c);
    EXPECT_STREQ("Mine", static_cast<CThemeButton*>(a)->GetName());
    EXPECT_STREQ("Btn1", static_cast<CThemeButton*>(b)->GetName());
    EXPECT_STREQ("Btn2", static_cast<CThemeButton*>(c)->GetName());
}

TEST(ThemeDialog, UnknownOrMissingControlsAreLeftAlone) {
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    HWND scroll = s.dlg->GetDlgItem(IDC_SK_SCROLL)->m_hWnd;
    int kind = -1;
    // The generic creator does not make scroll bars. It returns null, reports kKindNone and leaves
    // the template visible. An id with no control returns null, and no kind gains an entry.
    EXPECT_EQ(nullptr, s.dlg->CreateThemeControl(IDC_SK_SCROLL, &kind, ""));
    EXPECT_EQ(skin::kKindNone, kind);
    EXPECT_TRUE(IsWindowVisible(scroll)) << "a scroll bar template is not replaced";
    EXPECT_EQ(nullptr, s.dlg->ReplaceControl(4242)) << "no such control";
    for (int k = skin::kFirstKind; k <= skin::kLastKind; ++k)
        EXPECT_EQ(0, s.dlg->GetControlCount(k));
}

TEST(ThemeDialog, DisabledTemplateStaysDisabled) {
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    // Disabled radio and check templates must give disabled skinned controls, with one entry each
    // in the check and radio lists.
    for (UINT id : {IDC_SK_RADIO_OFF, IDC_SK_CHECK_OFF}) {
        CWnd* p = s.dlg->ReplaceControl(id);
        ASSERT_NE(nullptr, p) << id;
        EXPECT_FALSE(p->IsWindowEnabled()) << id;
    }
    EXPECT_EQ(1, s.dlg->GetControlCount(skin::kKindCheck));
    EXPECT_EQ(1, s.dlg->GetControlCount(skin::kKindRadio));
}

TEST(ThemeDialog, ScrollBarOnlyByItsCreatorTemplateKeptHidden) {
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    HWND tmpl = s.dlg->GetDlgItem(IDC_SK_SCROLL)->m_hWnd;
    const CRect rc = ChildRect(s.dlg.get(), tmpl);
    // A scroll bar is made only by asking for its kind directly. An empty name gives Scroll0, and
    // the template is kept, hidden, at the same rectangle.
    CWnd* p = s.dlg->CreateControlOfKind(skin::kKindScroll, IDC_SK_SCROLL, "");
    ASSERT_NE(nullptr, dynamic_cast<CThemeScroll*>(p));
    EXPECT_STREQ("Scroll0", static_cast<CThemeScroll*>(p)->GetName());
    EXPECT_EQ(Show(rc), Show(ChildRect(s.dlg.get(), p->m_hWnd)));
    EXPECT_TRUE(IsWindow(tmpl));
    EXPECT_FALSE(IsWindowVisible(tmpl));
}

namespace {
// Kept global so the hook procedure can pass other events on through CallNextHookEx.
HHOOK g_refuseHook = nullptr;
LRESULT CALLBACK RefuseButtons(int code, WPARAM wParam, LPARAM lParam) {
    // A nonzero return for HCBT_CREATEWND makes the system refuse to create the window. The class
    // may be given as an atom, hence the IS_INTRESOURCE check. For a child window, hMenu holds its
    // control id, so only the BUTTON with IDC_SK_PUSH1's id is refused.
    if (code == HCBT_CREATEWND) {
        const CBT_CREATEWNDA* cw = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        const char* cls = cw->lpcs->lpszClass;
        if (!IS_INTRESOURCE(cls) && lstrcmpiA(cls, "BUTTON") == 0 &&
            (UINT_PTR)cw->lpcs->hMenu == IDC_SK_PUSH1)
            return 1;
    }
    return CallNextHookEx(g_refuseHook, code, wParam, lParam);
}
}  // namespace

TEST(ThemeDialog, FailedCreationKeepsTheTemplateAndReturnsNull) {
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    HWND tmpl = s.dlg->GetDlgItem(IDC_SK_PUSH1)->m_hWnd;
    // The thread hook wraps just the one replacement and is removed right after, so later
    // creations are not touched.
    g_refuseHook = SetWindowsHookExA(WH_CBT, RefuseButtons, nullptr, GetCurrentThreadId());
    CWnd* p = s.dlg->ReplaceControl(IDC_SK_PUSH1);
    UnhookWindowsHookEx(g_refuseHook);
    EXPECT_EQ(nullptr, p);
    EXPECT_TRUE(IsWindow(tmpl));
    EXPECT_TRUE(IsWindowVisible(tmpl));
    EXPECT_EQ(0, s.dlg->GetControlCount(skin::kKindButton));
    // The next attempt works and takes the first name.
    CWnd* q = s.dlg->ReplaceControl(IDC_SK_PUSH1);
    ASSERT_NE(nullptr, q);
    EXPECT_STREQ("Btn0", static_cast<CThemeButton*>(q)->GetName());
}

TEST(ThemeDialog, InputKindsReplacedKeepIdRectangleAndName) {
    DialogScene s(IDD_SKIN_INPUTS, 440, 300);
    struct Case {
        const char* name;
        UINT id;
        std::function<bool(CWnd*)> isClass;
        int kind;
        const char* skinName;
        bool templateKept;
        bool templateStyle;  // made with the template's style OR child, visible, tab stop
    };
    const Case cases[] = {
        {"edit", IDC_SK_EDIT, [](CWnd* p) { return dynamic_cast<CThemeEdit*>(p); }, skin::kKindEdit,
         "Edit0", false, true},
        {"disabled edit", IDC_SK_EDIT_OFF, [](CWnd* p) { return dynamic_cast<CThemeEdit*>(p); },
         skin::kKindEdit, "Edit1", false, true},
        {"list box", IDC_SK_LIST, [](CWnd* p) { return dynamic_cast<CThemeListBox*>(p); },
         skin::kKindListBox, "ListBox0", false, false},
        {"drop-down combo", IDC_SK_COMBO, [](CWnd* p) { return dynamic_cast<CThemeCombo*>(p); },
         skin::kKindCombo, "Combo0", true, true},
        {"drop-list combo", IDC_SK_COMBO_LIST,
         [](CWnd* p) { return dynamic_cast<CThemeCombo*>(p); }, skin::kKindCombo, "Combo1", true,
         true},
        {"black frame is a picture", IDC_SK_PICTURE,
         [](CWnd* p) { return dynamic_cast<CThemePicture*>(p); }, skin::kKindPicture, "Picture0",
         false, false},
        {"metafile is a picture", IDC_SK_METAFILE,
         [](CWnd* p) { return dynamic_cast<CThemePicture*>(p); }, skin::kKindPicture, "Picture1",
         false, false},
        {"icon is a label", IDC_SK_ICON, [](CWnd* p) { return dynamic_cast<CThemeStatic*>(p); },
         skin::kKindStatic, "Static0", false, false},
    };
    for (const Case& c : cases) {
        HWND tmpl = s.dlg->GetDlgItem(c.id)->m_hWnd;
        const CRect rc = ChildRect(s.dlg.get(), tmpl);
        // The template's style is read before replacement, since the edit and both list box
        // templates are destroyed by it.
        const DWORD tmplStyle = (DWORD)GetWindowLongA(tmpl, GWL_STYLE);
        CWnd* p = s.dlg->ReplaceControl(c.id);
        ASSERT_NE(nullptr, p) << c.name;
        EXPECT_TRUE(c.isClass(p)) << c.name;
        EXPECT_EQ((int)c.id, p->GetDlgCtrlID()) << c.name;
        // Every bit the template keeps passes, its enabled state and edit
        // and combo styles alike.
        if (c.templateStyle) {
            EXPECT_EQ(themetest::Hex(tmplStyle | 0x50010000), themetest::Hex(p->GetStyle()))
                << c.name;
        }
        CRect want = rc;
        // A combo is as high as its strip, whatever the template's height.
        if (auto* combo = dynamic_cast<CThemeCombo*>(p))
            want.bottom = want.top + combo->GetStripHeight();
        EXPECT_EQ(Show(want), Show(ChildRect(s.dlg.get(), p->m_hWnd))) << c.name;
        EXPECT_TRUE(p->IsWindowVisible()) << c.name;
        EXPECT_EQ(c.templateKept, IsWindow(tmpl) != FALSE) << c.name;
        if (c.templateKept) {
            EXPECT_FALSE(IsWindowVisible(tmpl)) << c.name;
            EXPECT_EQ((int)c.id, GetDlgCtrlID(tmpl)) << c.name;
        }
        const ThemeKindRow* row = ThemeKindRowOf(c.kind);
        ASSERT_NE(nullptr, row) << c.name;
        EXPECT_STREQ(c.skinName, row->skinId(p)->GetName()) << c.name;
        EXPECT_EQ(p, s.dlg->GetControl(c.kind, s.dlg->GetControlCount(c.kind) - 1)) << c.name;
    }
    // Edits are listed in the order they were replaced: index 0 is the enabled one and index 1 the
    // disabled one.
    auto* on = static_cast<CThemeEdit*>(s.dlg->GetControl(skin::kKindEdit, 0));
    auto* off = static_cast<CThemeEdit*>(s.dlg->GetControl(skin::kKindEdit, 1));
    EXPECT_TRUE(on->IsWindowEnabled());
    EXPECT_FALSE(off->IsWindowEnabled()) << "the template's disabled state";
    // The disabled state must reach the edit inside the skinned control as well, not only its
    // outer window.
    ASSERT_NE(nullptr, off->GetEdit());
    EXPECT_FALSE(off->GetEdit()->IsWindowEnabled()) << "the inner edit takes no input either";
    // The first picture's caption Pic is the black frame template's text, carried over.
    auto* pic = static_cast<CThemePicture*>(s.dlg->GetControl(skin::kKindPicture, 0));
    EXPECT_STREQ("Pic", pic->GetCaption());
    themetest::Settle();
}

TEST(ThemeDialog, ComboKeepsItsStringsInOrderAndItsText) {
    struct Case {
        const char* name;
        UINT id;
        std::vector<std::string> items;
        int select;            // -1: type the text instead
        const char* typed;     // the drop-down's own text
        const char* expected;  // the skinned combo's edit text
    };
    // The drop-down carries typed text. The drop-list carries its selection: index 1 gives two,
    // and index 2 picks an empty string, so its text is empty too.
    const Case cases[] = {
        {"typed text", IDC_SK_COMBO, {"zeta", "alpha", "Mid dle"}, -1, "free text", "free text"},
        {"selected item", IDC_SK_COMBO_LIST, {"one", "two", "three"}, 1, "", "two"},
        {"empty list, empty text", IDC_SK_COMBO, {}, -1, "", ""},
        {"empty strings kept", IDC_SK_COMBO_LIST, {"", "b", ""}, 2, "", ""},
    };
    for (const Case& c : cases) {
        DialogScene s(IDD_SKIN_INPUTS, 440, 300);
        HWND tmpl = s.dlg->GetDlgItem(c.id)->m_hWnd;
        // Strings go into the template before replacement. The skinned combo must return them at
        // the same indexes, zeta before alpha, with empty strings kept.
        for (const std::string& item : c.items)
            SendMessageA(tmpl, CB_ADDSTRING, 0, (LPARAM)item.c_str());
        if (c.select >= 0)
            SendMessageA(tmpl, CB_SETCURSEL, (WPARAM)c.select, 0);
        else
            SetWindowTextA(tmpl, c.typed);
        auto* combo = dynamic_cast<CThemeCombo*>(s.dlg->ReplaceControl(c.id));
        ASSERT_NE(nullptr, combo) << c.name;
        ASSERT_EQ((int)c.items.size(), combo->GetCount()) << c.name;
        for (int i = 0; i < (int)c.items.size(); ++i) {
            CString got;
            combo->GetLBText(i, got);
            EXPECT_EQ(c.items[i], std::string(got)) << c.name << " item " << i;
        }
        CString text;
        combo->GetText(text);
        EXPECT_STREQ(c.expected, text) << c.name;
        // The kept template still holds its own list after the copy.
        EXPECT_EQ((int)c.items.size(), (int)SendMessageA(tmpl, CB_GETCOUNT, 0, 0))
            << c.name << ": the hidden template keeps its list";
    }
}

// ---- skin profile files --------------------------------------------------------------

TEST(ThemeDialog, ProfileKeysPlaceColourAndShowControls) {
    SkinFolder skin("skin_dlg_keys");
    // Btn0 counts from the right edge. At a 400-pixel width, -110 and -10 give 290 and 390.
    skin.Write("ConfigPos.ini", "[Keys]\nBtn0(Pos)=-110,10,-10,40\nBtn1(Pos)=10,60,110,90\n");
    // A red of 300 is cut to its low byte, 300 minus 256, which is 44.
    skin.Write("ConfigColor.ini", "[Keys]\nBtn0(Back)=300,0,0\n");
    skin.Write("ConfigValue.ini",
               "[Keys]\nBtn0(Visible)=2\nBtn1(Visible)=0\nBtn0(OutlineThick)=0\n");
    // An empty Caption value leaves the template's text.
    skin.Write("ConfigText.ini", "[Keys]\nBtn0(Caption)=\n");
    DialogScene s(IDD_SKIN_CONTROLS, 400, 300);
    s.dlg->SetSection("Keys");
    auto* b0 = static_cast<CThemeButton*>(s.dlg->ReplaceControlWithSkin(IDC_SK_PUSH1, "Btn0"));
    auto* b1 = static_cast<CThemeButton*>(s.dlg->ReplaceControlWithSkin(IDC_SK_PUSH2, "Btn1"));
    ASSERT_TRUE(b0 && b1);
    EXPECT_EQ(Show(CRect(-110, 10, -10, 40)), Show(b0->GetLayoutRect()));
    EXPECT_EQ(Show(CRect(290, 10, 390, 40)), Show(ChildRect(s.dlg.get(), b0->m_hWnd)));
    EXPECT_TRUE(b0->IsWindowVisible()) << "Visible 2 shows";
    EXPECT_FALSE(b1->IsWindowVisible()) << "Visible 0 hides";
    EXPECT_STREQ("Push", b0->GetText()) << "an empty value leaves the caption";
    const uitest::Picture p = Shot(s.hwnd());
    EXPECT_EQ(RGB(44, 0, 0), p.At(293, 12)) << "300 keeps its low 8 bits";

    // Saved as the pixels of the moment.
    s.dlg->SaveLayout();
    EXPECT_EQ("290,10,390,40", skin.Read("ConfigPos.ini", "Keys", "Btn0(Pos)"));
    CRect w = s.Window();
    EXPECT_EQ(std::to_string(w.left) + "," + std::to_string(w.top) + "," + std::to_string(w.right) +
                  "," + std::to_string(w.bottom),
              skin.Read("ConfigPos.ini", "Keys", "Dlg(Pos)"));
    // Resizing re-anchors the edge-relative button.
    s.dlg->MoveWindow(300, 200, 500, 300);
    EXPECT_EQ(Show(CRect(390, 10, 490, 40)), Show(ChildRect(s.dlg.get(), b0->m_hWnd)));
}

TEST(ThemeDialog, DialogKeysAndLongValues) {
    SkinFolder skin("skin_dlg_own");
    // Dlg(Child)=1 makes a child dialog, which ignores Dlg(Pos). Transparent in the value file is
    // the alpha, 200. Transparent in the colour file is the key, black.
    skin.Write("ConfigValue.ini",
               "[Child]\nDlg(Child)=1\nDlg(Transparent)=200\n[Top]\nDlg(MouseDragMove)=1\n");
    skin.Write("ConfigPos.ini", "[Child]\nDlg(Pos)=0,0,50,50\n[Top]\nDlg(Pos)=0,0,120,80\n");
    skin.Write("ConfigColor.ini", "[Child]\nDlg(Transparent)=0,0,0\nDlg(Back)=1,2,3\n");
    const std::string longText(300, 'x');
    skin.Write("ConfigText.ini", "[Top]\nDlg(Caption)=" + longText + "\n");
    {
        DialogScene s(IDD_SKIN_PLAIN, 300, 200);
        const CRect before = s.Window();
        s.dlg->SetSkin("Child");
        EXPECT_TRUE(s.dlg->IsChildDialog());
        EXPECT_EQ(Show(before), Show(s.Window())) << "a child dialog ignores Dlg(Pos)";
        EXPECT_EQ(200, s.dlg->GetAlpha());
        EXPECT_EQ(0u, s.dlg->GetTransparentColor()) << "black key";
        // Back 1,2,3 read as red, green, blue gives the COLORREF 0x030201, with red in the low
        // byte.
        EXPECT_EQ(0x030201u, s.dlg->GetBackColor());
    }
    {
        DialogScene s(IDD_SKIN_PLAIN, 300, 200);
        s.dlg->SetSkin("Top");
        EXPECT_EQ(120, s.Window().Width()) << "Dlg(Pos) moves a top dialog";
        // The 300-character value comes back as 259 characters. ReadConfigText also returns 259,
        // so the cut happens on reading.
        EXPECT_EQ(259, s.dlg->GetCaption().GetLength()) << "cut to 259";
        CString v;
        EXPECT_EQ(259, s.dlg->ReadConfigText("Top", "Dlg(Caption)", v));
    }
}

TEST(ThemeDialog, ReloadResetsFirstThenReadsChildLayoutFromTheParent) {
    SkinFolder skin("skin_dlg_reload");
    // The kid's position sits in the parent's section under its attached name. Its back colour
    // sits in its own section.
    skin.Write("ConfigPos.ini", "[Parent]\nKid(Pos)=5,5,50,50\n");
    skin.Write("ConfigColor.ini", "[Kid]\nDlg(Back)=1,2,3\n");
    DialogScene s(IDD_SKIN_PLAIN, 300, 200);
    s.dlg->SetSection("Parent");
    s.dlg->SetBackColor(0x123456);
    TestDialog kid;
    ASSERT_TRUE(kid.Create(IDD_SKIN_PLAIN, nullptr));
    kid.SetSection("Kid");
    s.dlg->AddChildDialog(&kid, "Kid");
    // A throwaway rectangle, so the reload has to replace it with the parent's Kid(Pos).
    kid.SetLayoutRect(CRect(0, 0, 1, 1));
    // Attached to itself and in a cycle: the reload still ends.
    s.dlg->AddChildDialog(s.dlg.get(), "Self");
    kid.AddChildDialog(s.dlg.get(), "Back");
    s.dlg->ReloadSkin();
    // ReloadSkin resets first, so the hand-set 0x123456 goes back to the default, because the
    // Parent section has no Dlg(Back).
    EXPECT_EQ(kDefaultBack, s.dlg->GetBackColor()) << "reset to the built-in look";
    EXPECT_EQ(Show(CRect(5, 5, 50, 50)), Show(kid.GetLayoutRect()));
    EXPECT_EQ(0x030201u, kid.GetBackColor()) << "the child's own section";
    kid.DestroyWindow();
}

TEST(ThemeDialog, InactiveImageRepaintsOnlyTheCaptionStrip) {
    const COLORREF kActive = RGB(20, 140, 60);
    const COLORREF kInactive = RGB(30, 40, 150);
    const std::string active =
        themetest::WriteBmp("skin_dlg_active.bmp", 30, 30, [&](int, int) { return kActive; });
    const std::string inactive =
        themetest::WriteBmp("skin_dlg_inactive.bmp", 30, 30, [&](int, int) { return kInactive; });
    DialogScene s;
    ASSERT_TRUE(s.dlg->SetBackImage(active.c_str()));
    // Both images are single-coloured, so each probe tells which image painted that pixel.
    ASSERT_TRUE(s.dlg->LoadInactiveImageFile(inactive.c_str()));
    s.dlg->Invalidate();
    uitest::Picture p = Shot(s.hwnd());
    EXPECT_EQ(kActive, p.At(200, 28));
    EXPECT_EQ(kActive, p.At(200, 100));

    // Bringing the host to the front deactivates the dialog. Only the caption strip is repainted:
    // y=28 inside it changes, and y=31 below it keeps the active image.
    uitest::BringToFront(s.stage.host());
    p = Shot(s.hwnd());
    EXPECT_FALSE(s.dlg->IsActiveLook());
    EXPECT_EQ(kInactive, p.At(200, 28)) << "the strip shows the inactive image";
    EXPECT_EQ(kActive, p.At(200, 31)) << "below it nothing was repainted";

    uitest::BringToFront(s.hwnd());
    p = Shot(s.hwnd());
    EXPECT_TRUE(s.dlg->IsActiveLook());
    EXPECT_EQ(kActive, p.At(200, 28));
}

TEST(ThemeDialog, ProfileKeysReachEditListComboAndPicture) {
    SkinFolder skin("skin_dlg_inputs");
    skin.Write("ConfigColor.ini",
               "[In]\nEdit0(Back)=0,160,0\nListBox0(Back)=0,0,200\nCombo0(Back)=200,0,0\n");
    skin.Write("ConfigValue.ini",
               "[In]\nListBox0(ItemHeight)=23\nCombo0(ListBoxHeight)=77\n"
               "Picture0(FontSize)=19\nEdit0(FontSize)=17\n");
    skin.Write("ConfigText.ini", "[In]\nEdit0(Text)=from skin\nPicture0(Caption)=Skinned\n");
    // At a 440-pixel width, Picture0's -100 and -10 resolve to 340 and 430, as checked below.
    skin.Write("ConfigPos.ini", "[In]\nPicture0(Pos)=-100,200,-10,260\n");
    DialogScene s(IDD_SKIN_INPUTS, 440, 300);
    s.dlg->SetSection("In");
    auto* edit = static_cast<CThemeEdit*>(s.dlg->ReplaceControlWithSkin(IDC_SK_EDIT, "Edit0"));
    auto* list =
        static_cast<CThemeListBox*>(s.dlg->ReplaceControlWithSkin(IDC_SK_LIST, "ListBox0"));
    auto* combo = static_cast<CThemeCombo*>(s.dlg->ReplaceControlWithSkin(IDC_SK_COMBO, "Combo0"));
    auto* pic =
        static_cast<CThemePicture*>(s.dlg->ReplaceControlWithSkin(IDC_SK_PICTURE, "Picture0"));
    ASSERT_TRUE(edit && list && combo && pic);

    CString text;
    edit->GetText(text);
    EXPECT_STREQ("from skin", text);
    EXPECT_EQ(17, edit->GetFontSize());
    list->AddString("row");  // rows take the height when added
    EXPECT_EQ(23, list->GetItemHeight(0));
    EXPECT_EQ(77, combo->GetListBoxHeight());
    EXPECT_STREQ("Skinned", pic->GetCaption());
    EXPECT_EQ(Show(CRect(-100, 200, -10, 260)), Show(pic->GetLayoutRect()));
    EXPECT_EQ(Show(CRect(340, 200, 430, 260)), Show(ChildRect(s.dlg.get(), pic->m_hWnd)));

    RedrawWindow(s.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    const uitest::Picture p = Shot(s.hwnd());
    struct Spot {
        const char* name;
        CWnd* w;
        COLORREF colour;
    };
    for (const Spot& sp : {Spot{"edit", edit, RGB(0, 160, 0)}, Spot{"list", list, RGB(0, 0, 200)},
                           Spot{"combo", combo, RGB(200, 0, 0)}}) {
        const CRect r = ChildRect(s.dlg.get(), sp.w->m_hWnd);
        // The two-pixel inset keeps any border out, so only the skinned back colour is counted.
        const RECT inner = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        EXPECT_GT(Count(p, inner, NearColor(sp.colour, 8)), 10) << sp.name;
    }
}

// ---- background fills, colour key, maximised gating, own tool tip -------------

namespace {

// A 12 x 12 checker of 6-pixel squares: two colours, period 12 both ways.
constexpr COLORREF kCheckA = RGB(200, 40, 40);
constexpr COLORREF kCheckB = RGB(40, 40, 200);
// Valid only for 0 to 11 on each axis. Callers pass bitmap coordinates or values taken modulo 12.
COLORREF Checker(int x, int y) { return ((x < 6) != (y < 6)) ? kCheckB : kCheckA; }

// What WM_ERASEBKGND leaves on a 32-bit surface of the client's size, or of
// only the rectangle part of it, moved to its place, as a control asks for
// what lies under it.
uitest::Picture EraseInto(CWnd* dlg, const RECT* part = nullptr) {
    // The picture has the size of the whole client or of the part only.
    CRect rc;
    dlg->GetClientRect(&rc);
    if (part) rc = *part;
    return uitest::DrawnPicture(rc.Width(), rc.Height(), [&](HDC mem) {
        // Shifting the viewport origin lets the dialog draw in its own client coordinates while
        // the part's top-left pixel lands at (0,0). The origin is restored before returning.
        SetViewportOrgEx(mem, -rc.left, -rc.top, nullptr);
        dlg->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem));
        SetViewportOrgEx(mem, 0, 0, nullptr);
        return true;
    });
}

}  // namespace

TEST(ThemeDialog, BackImageFillTypesOnTheScreen) {
    const std::string img = themetest::WriteBmp("skin_dlg_checker.bmp", 12, 12, Checker);
    struct Probe {
        int x, y;
        COLORREF want;
    };
    struct Case {
        const char* name;
        int fill;
        std::vector<Probe> probes;
        bool tiled;
    };
    // Aligned keeps the 12 x 12 square at the left, centred down the 200-pixel client at rows 94
    // to 105. (1,95) is then image (1,1), colour A, and (7,95) is image (7,1), colour B. Tiled
    // (390,186) reduces to (6,6), colour A. The nine-part (399,199) is image (11,11), colour A.
    const Case cases[] = {
        {"nine-part frame: corners at their own size",
         0,
         {{0, 0, kCheckA},
          {3, 3, kCheckA},
          {399, 0, kCheckB},
          {0, 199, kCheckB},
          {399, 199, kCheckA}},
         false},
        {"stretched: one square per quarter",
         1,
         {{50, 50, kCheckA}, {300, 50, kCheckB}, {50, 150, kCheckB}, {300, 150, kCheckA}},
         false},
        {"tiled from the origin",
         2,
         {{0, 0, kCheckA}, {6, 0, kCheckB}, {12, 0, kCheckA}, {390, 186, kCheckA}},
         true},
        {"aligned: own size, left edge, centred up and down",
         3,
         {{1, 95, kCheckA},
          {7, 95, kCheckB},
          {1, 101, kCheckB},
          {30, 100, kDefaultBack},
          {5, 80, kDefaultBack},
          {5, 120, kDefaultBack}},
         false},
        {"unknown: nothing over the colour",
         7,
         {{5, 5, kDefaultBack}, {200, 150, kDefaultBack}},
         false},
    };
    for (const Case& c : cases) {
        DialogScene s(IDD_SKIN_PLAIN, 400, 200);
        ASSERT_TRUE(s.dlg->SetBackImage(img.c_str())) << c.name;
        s.dlg->SetBackImageFillType(c.fill);
        s.dlg->Invalidate();
        const uitest::Picture p = Shot(s.hwnd());
        ASSERT_FALSE(p.empty());
        for (const Probe& q : c.probes)
            EXPECT_EQ(themetest::Hex(q.want), themetest::Hex(p.At(q.x, q.y)))
                << c.name << " at " << q.x << "," << q.y;
        // Only the tiled case gets the full check.
        if (!c.tiled) continue;
        // Every pixel below the caption strip repeats the image at its
        // own period.
        int wrong = 0;
        // Starts at row 30 so the caption strip, which may hold caption pixels, stays out of the
        // comparison.
        for (int y = 30; y < 200; ++y)
            for (int x = 0; x < 400; ++x) wrong += p.At(x, y) != Checker(x % 12, y % 12);
        EXPECT_EQ(0, wrong) << c.name;
    }
}

TEST(ThemeDialog, ColourKeyFillsTheBackBeforeTheImage) {
    // The aligned image covers only a 12 x 12 square; the rest shows what
    // the back was filled with first, and magenta of a stretched image is
    // see-through to that same fill.
    const std::string img = themetest::WriteBmp("skin_dlg_keyed.bmp", 12, 12, [](int x, int) {
        // The left half is magenta and the right half is colour A.
        return x < 6 ? RGB(255, 0, 255) : kCheckA;
    });
    const COLORREF kKey = RGB(0, 255, 0);
    struct Case {
        const char* name;
        bool keyed;
        int fill;
        COLORREF under;
    };
    const Case cases[] = {
        {"aligned, key off", false, 3, kDefaultBack},
        {"aligned, key on", true, 3, kKey},
        {"stretched, key off", false, 1, kDefaultBack},
        {"stretched, key on", true, 1, kKey},
    };
    for (const Case& c : cases) {
        DialogScene s(IDD_SKIN_PLAIN, 400, 200);
        ASSERT_TRUE(s.dlg->SetBackImage(img.c_str()));
        s.dlg->SetBackImageFillType(c.fill);
        if (c.keyed) s.dlg->SetTransparentColor(kKey);
        const uitest::Picture b = EraseInto(s.dlg.get());
        // Aligned probes beside the 12 x 12 square. Stretched doubles each image column across 400
        // pixels, so x=50 lies in the magenta half.
        const int x = c.fill == 3 ? 200 : 50;  // beside the square / its magenta half
        EXPECT_EQ(themetest::Hex(c.under), themetest::Hex(b.At(x, 150))) << c.name;
        // Aligned (8,100) is image (8,6), in the colour-A half. Stretched x=300 maps to image
        // column 9, also colour A.
        EXPECT_EQ(themetest::Hex(kCheckA), themetest::Hex(b.At(c.fill == 3 ? 8 : 300, 100)))
            << c.name << ": the image itself";
    }
}

TEST(ThemeDialog, BackForAPartIsThatPartOfTheWholeBack) {
    // A control showing the dialog under its corners asks for a few pixels
    // of the back at a time; they are those of the whole back, whatever the
    // fill, the caption included.
    const std::string img = themetest::WriteBmp("skin_dlg_part.bmp", 30, 21, [](int x, int y) {
        return (x + y) % 7 == 0 ? RGB(255, 0, 255) : RGB(x * 8, y * 12, (x * y) & 0xFF);
    });
    // The parts are a corner, a stretch across the caption strip, the middle, the bottom-right
    // corner, a single pixel and the whole client.
    const RECT parts[] = {{0, 0, 14, 20},       {3, 2, 160, 30},    {190, 95, 204, 115},
                          {380, 170, 400, 200}, {100, 60, 101, 61}, {0, 0, 400, 200}};
    // Fill types 0 to 3 each get their own dialog.
    for (int fill = 0; fill <= 3; ++fill) {
        DialogScene s(IDD_SKIN_PLAIN, 400, 200);
        ASSERT_TRUE(s.dlg->SetBackImage(img.c_str()));
        s.dlg->SetBackImageFillType(fill);
        s.dlg->SetCaption("Part of the back");
        // The whole client's back is the reference that every part is compared against, pixel for
        // pixel.
        const uitest::Picture whole = EraseInto(s.dlg.get());
        for (const RECT& r : parts) {
            const uitest::Picture part = EraseInto(s.dlg.get(), &r);
            int wrong = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    wrong += part.At(x - r.left, y - r.top) != whole.At(x, y);
            EXPECT_EQ(0, wrong) << "fill " << fill << ", part at " << r.left << "," << r.top;
        }
    }
}

TEST(ThemeDialog, MaximisedDialogNeitherResizesNorShowsResizeCursors) {
    struct Case {
        const char* name;
        bool maximised;
    };
    for (const Case& c : {Case{"normal", false}, Case{"maximised", true}}) {
        DialogScene s(IDD_SKIN_PLAIN, 300, 200);
        s.dlg->SetResizable(TRUE);
        if (c.maximised) s.dlg->ShowWindow(SW_MAXIMIZE);
        uitest::PumpFor(50);
        ASSERT_EQ(c.maximised, s.dlg->IsZoomed() != FALSE) << c.name;
        const CRect before = s.Window();
        // Hovering the left border.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        s.dlg->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 100));
        EXPECT_EQ(c.maximised ? LoadCursor(nullptr, IDC_ARROW) : LoadCursor(nullptr, IDC_SIZEWE),
                  GetCursor())
            << c.name;
        // Pressing it and dragging inward.
        s.dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 100));
        // The press still records left zone 1. When maximised, there is no capture and no resize
        // frame, and the drag changes nothing.
        EXPECT_EQ(1, s.dlg->GetResizeZone()) << c.name << ": the zone is kept either way";
        EXPECT_EQ(c.maximised ? nullptr : s.hwnd(), GetCapture()) << c.name;
        EXPECT_EQ(!c.maximised, s.dlg->GetResizeWnd()->IsWindowVisible() != FALSE) << c.name;
        s.dlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(43, 100));
        s.dlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(43, 100));
        uitest::PumpFor(30);
        const CRect after = s.Window();
        if (c.maximised) {
            EXPECT_EQ(Show(before), Show(after)) << c.name;
        } else {
            // Dragging the left border from x=3 to x=43 takes 40 pixels off the width, while the
            // right edge stays put.
            EXPECT_EQ(before.Width() - 40, after.Width()) << c.name;
            EXPECT_EQ(before.right, after.right) << c.name;
        }
        // Capture is released either way once the button is up.
        EXPECT_EQ(nullptr, GetCapture()) << c.name;
    }
}

TEST(ThemeDialog, OwnToolTipRegistersUpdatesRelaysFollowsAndGoes) {
    DialogScene s(IDD_SKIN_PLAIN, 300, 200);
    CThemeToolTip& tip = s.dlg->Tip();
    // Looks up the tool filed under the dialog's window and the template id. It returns
    // -1,-1,-1,-1 when no such tool exists, and otherwise gives the tool's rectangle and, when
    // asked, its text.
    auto tool = [&](CString* text) {
        char buf[256] = {};
        TTTOOLINFOA ti = {};
        ti.cbSize = sizeof ti;
        ti.hwnd = s.hwnd();
        ti.uId = IDD_SKIN_PLAIN;
        ti.lpszText = buf;
        if (!tip.SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti)))
            return CRect(-1, -1, -1, -1);
        tip.SendMessage(TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
        if (text) *text = buf;
        return CRect(ti.rect);
    };
    // No window and nothing relayed before a text.
    s.dlg->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(nullptr, tip.GetSafeHwnd());

    s.dlg->SetToolTip("first");
    ASSERT_NE(nullptr, tip.GetSafeHwnd());
    // A second text updates the tool already there, so the count stays at one.
    s.dlg->SetToolTip("second");
    EXPECT_EQ(1, tip.GetToolCount());
    CString text;
    EXPECT_EQ(CRect(0, 0, 300, 200), tool(&text)) << "under the template id, the whole client";
    EXPECT_STREQ("second", text);

    // Mouse messages reach the tip; double clicks do not.
    struct Relay {
        UINT msg;
        bool relayed;
    };
    const Relay relays[] = {{WM_MOUSEMOVE, true},      {WM_LBUTTONDOWN, true},
                            {WM_LBUTTONUP, true},      {WM_RBUTTONDOWN, true},
                            {WM_RBUTTONUP, true},      {WM_MBUTTONDOWN, true},
                            {WM_MBUTTONUP, true},      {WM_LBUTTONDBLCLK, false},
                            {WM_RBUTTONDBLCLK, false}, {WM_MOUSEWHEEL, false}};
    {
        // The spy records what the tip window receives. Each relayed message must arrive exactly
        // once.
        themetest::RelaySpy spy(tip.GetSafeHwnd());
        for (const Relay& r : relays) {
            themetest::RelaySpy::Seen().clear();
            s.dlg->SendMessage(r.msg, 0, MAKELPARAM(150, 100));
            const auto& seen = themetest::RelaySpy::Seen();
            EXPECT_EQ(r.relayed, std::count(seen.begin(), seen.end(), r.msg) == 1)
                << "message " << std::hex << r.msg;
        }
        s.dlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
    }

    // A new size moves the tool over the new client, same text.
    s.dlg->MoveWindow(300, 200, 260, 150);
    text.Empty();
    EXPECT_EQ(CRect(0, 0, 260, 150), tool(&text));
    EXPECT_STREQ("second", text);
    // Collapsed below 8 pixels the tool stays where it was.
    s.dlg->MoveWindow(300, 200, 260, 6);
    EXPECT_EQ(CRect(0, 0, 260, 150), tool(nullptr));

    // The tip is owned by the dialog and ends before the dialog's own
    // clean-up, which then finds no tip window to take the tool off.
    HWND tipWnd = tip.GetSafeHwnd();
    // Destroying the dialog also destroys the tip window, and the tip object's handle is left
    // null.
    s.dlg->DestroyWindow();
    EXPECT_FALSE(IsWindow(tipWnd));
    EXPECT_EQ(nullptr, tip.GetSafeHwnd());
}
