// GDI wrappers drawing into a DIB: colours at points for each drawing call,
// selections that hand back the previous object, SaveDC/RestoreDC, and
// wrappers that free what they own.
#include "classlib/afxwin.h"
#include "tests/harness/harness.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

const COLORREF kBack = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
// kGreen has 128 in green, matching the 0x008000 pixels of the pattern in
// BitmapSizesAndPatternBrush.
const COLORREF kGreen = RGB(0, 128, 0);

// A 32-bit top-down DIB section in a memory DC, cleared to white.
struct Dib {
    CDC dc;
    CBitmap bmp;
    CBitmap* pOld = nullptr;
    DWORD* bits = nullptr;
    int w, h;
    // A negative biHeight makes the DIB top-down, so row y of bits is row y of the picture. At
    // reads those pixels straight from memory.
    Dib(int width, int height) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        // The DIB section handle is handed to bmp with Attach, so bmp owns and later deletes it.
        bmp.Attach(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0));
        dc.CreateCompatibleDC(nullptr);
        // Saves the DC's original bitmap. The destructor selects it back before members are
        // destroyed in reverse order, so bmp is no longer selected when it is deleted.
        pOld = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, kBack);
    }
    ~Dib() { dc.SelectObject(pOld); }
    COLORREF At(int x, int y) const {
        // GdiFlush makes batched GDI calls reach the pixels before memory is read.
        GdiFlush();
        // A 32-bit DIB pixel holds red in bits 16 to 23, but COLORREF keeps red in its low byte.
        // RGB reassembles the channels in COLORREF order.
        DWORD p = bits[y * w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

struct Probe {
    int x, y;
    COLORREF colour;
};

struct DrawCase {
    const char* name;
    std::function<void(CDC&)> draw;
    std::vector<Probe> probes;
};

class Drawing : public ::testing::TestWithParam<DrawCase> {};

// Each case draws into a fresh 64x64 white DIB, then compares the colour at each probe point.
TEST_P(Drawing, PutsTheExpectedColoursAtPoints) {
    const DrawCase& c = GetParam();
    Dib dib(64, 64);
    c.draw(dib.dc);
    for (const Probe& p : c.probes) {
        EXPECT_EQ(p.colour, dib.At(p.x, p.y)) << "at " << p.x << "," << p.y;
    }
    // Frees temporary wrappers made during drawing, such as those handed back by SelectObject.
    CWnd::DeleteTempMap();
}

// A second memory DC with a 16x16 picture: left half red, right half blue.
struct Source {
    Dib dib{16, 16};
    Source() {
        dib.dc.FillSolidRect(0, 0, 8, 16, kRed);
        dib.dc.FillSolidRect(8, 0, 8, 16, kBlue);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Calls, Drawing,
    ::testing::Values(
        DrawCase{"FillSolidRect",
                 [](CDC& dc) { dc.FillSolidRect(CRect(10, 10, 20, 20), kRed); },
                 {{10, 10, kRed}, {19, 19, kRed}, {20, 20, kBack}, {9, 10, kBack}}},
        DrawCase{"FillSolidRectKeepsBkColor",
                 [](CDC& dc) {
                     dc.SetBkColor(kGreen);
                     dc.FillSolidRect(0, 0, 5, 5, kRed);
                     CRect rc(10, 10, 20, 20);
                     // An opaque ExtTextOut with an empty string fills rc with the background
                     // colour. Green at (15,15) shows FillSolidRect left the background colour as
                     // SetBkColor set it.
                     dc.ExtTextOut(0, 0, ETO_OPAQUE, &rc, "", 0, nullptr);
                 },
                 {{2, 2, kRed}, {15, 15, kGreen}}},
        DrawCase{"FillRectWithBrush",
                 [](CDC& dc) {
                     CBrush br(kBlue);
                     dc.FillRect(CRect(0, 0, 32, 8), &br);
                 },
                 {{0, 0, kBlue}, {31, 7, kBlue}, {32, 7, kBack}, {0, 8, kBack}}},
        DrawCase{"RectangleOutlineAndFill",
                 [](CDC& dc) {
                     CPen pen(PS_SOLID, 1, kRed);
                     CBrush br(kBlue);
                     CPen* op = dc.SelectObject(&pen);
                     CBrush* ob = dc.SelectObject(&br);
                     // The pen draws the outline at 10 and at 29, since the right and bottom edges
                     // are excluded. The brush fills the inside, and (30,30) is untouched.
                     dc.Rectangle(10, 10, 30, 30);
                     dc.SelectObject(op);
                     dc.SelectObject(ob);
                 },
                 {{10, 10, kRed}, {29, 29, kRed}, {20, 20, kBlue}, {30, 30, kBack}}},
        DrawCase{"EllipseCentreAndCorner",
                 [](CDC& dc) {
                     CBrush br(kGreen);
                     CBrush* ob = dc.SelectObject(&br);
                     // With NULL_PEN only the brush paints. (1,1) and (38,38) lie outside the
                     // circle inscribed in 0..40.
                     dc.SelectStockObject(NULL_PEN);
                     dc.Ellipse(0, 0, 40, 40);
                     dc.SelectObject(ob);
                 },
                 {{20, 20, kGreen}, {1, 1, kBack}, {38, 38, kBack}}},
        DrawCase{"RoundRectKeepsCornersClear",
                 [](CDC& dc) {
                     CBrush br(kRed);
                     CBrush* ob = dc.SelectObject(&br);
                     dc.SelectStockObject(NULL_PEN);
                     // The 20x20 corner ellipses leave (0,0) white, while (20,1) at the middle of
                     // the top edge is filled.
                     dc.RoundRect(0, 0, 40, 40, 20, 20);
                     dc.SelectObject(ob);
                 },
                 {{20, 20, kRed}, {0, 0, kBack}, {20, 1, kRed}}},
        DrawCase{"MoveToLineTo",
                 [](CDC& dc) {
                     CPen pen(PS_SOLID, 1, kBlue);
                     CPen* op = dc.SelectObject(&pen);
                     dc.MoveTo(0, 5);
                     dc.LineTo(50, 5);
                     // MoveTo returns the previous position. If LineTo left it anywhere but
                     // (50,5), a red pixel at (63,63) makes that probe fail. LineTo does not draw
                     // its end point, so (50,5) stays white.
                     CPoint last = dc.MoveTo(3, 3);
                     dc.SelectObject(op);
                     if (last.x != 50 || last.y != 5) dc.SetPixel(63, 63, kRed);
                 },
                 {{0, 5, kBlue}, {49, 5, kBlue}, {50, 5, kBack}, {10, 6, kBack}, {63, 63, kBack}}},
        DrawCase{"PolygonFill",
                 [](CDC& dc) {
                     CBrush br(kBlue);
                     CBrush* ob = dc.SelectObject(&br);
                     dc.SelectStockObject(NULL_PEN);
                     POINT tri[] = {{0, 0}, {40, 0}, {0, 40}};
                     dc.Polygon(tri, 3);
                     dc.SelectObject(ob);
                 },
                 {{5, 5, kBlue}, {35, 35, kBack}}},
        DrawCase{"SetPixelGetPixel",
                 [](CDC& dc) {
                     dc.SetPixel(7, 9, kRed);
                     // Same marker idea: a GetPixel mismatch paints (0,0) blue, which the probe
                     // then catches.
                     if (dc.GetPixel(7, 9) != kRed) dc.SetPixel(0, 0, kBlue);
                 },
                 {{7, 9, kRed}, {0, 0, kBack}}},
        DrawCase{"BitBltFromSecondDC",
                 [](CDC& dc) {
                     Source src;
                     // Source columns 0..7 are red and 8..15 blue. At destination x 20..27 red,
                     // 28..35 blue, and 36 is past the copy.
                     dc.BitBlt(20, 20, 16, 16, &src.dib.dc, 0, 0, SRCCOPY);
                 },
                 {{20, 20, kRed}, {27, 35, kRed}, {28, 20, kBlue}, {36, 20, kBack}}},
        DrawCase{"StretchBltDoubles",
                 [](CDC& dc) {
                     Source src;
                     dc.SetStretchBltMode(COLORONCOLOR);
                     // COLORONCOLOR scales without blending: each source column covers two
                     // destination columns. Destination 15 maps to source 7 (red), and 16 maps to
                     // source 8 (blue).
                     dc.StretchBlt(0, 0, 32, 32, &src.dib.dc, 0, 0, 16, 16, SRCCOPY);
                 },
                 {{0, 0, kRed}, {15, 31, kRed}, {16, 0, kBlue}, {31, 31, kBlue}, {32, 0, kBack}}},
        DrawCase{"MaskBltCopiesOnlyWhereMaskIsSet",
                 [](CDC& dc) {
                     Source src;
                     // Mask: top half 1 (source), bottom half 0 (destination kept).
                     CBitmap mask;
                     WORD rows[16];
                     // Each WORD is one 16-pixel row of the monochrome mask. Rows 0..7 have every
                     // bit set, and rows 8..15 have none.
                     for (int i = 0; i < 16; ++i) rows[i] = i < 8 ? 0xFFFF : 0x0000;
                     mask.CreateBitmap(16, 16, 1, 1, rows);
                     dc.MaskBlt(0, 0, 16, 16, &src.dib.dc, 0, 0, mask, 0, 0,
                                MAKEROP4(SRCCOPY, 0x00AA0029));
                 },
                 {{0, 0, kRed}, {15, 7, kBlue}, {0, 8, kBack}, {15, 15, kBack}}},
        DrawCase{"GradientFillHorizontal",
                 [](CDC& dc) {
                     // TRIVERTEX channels are 16-bit, so 0xFF00 reads as 255. The left vertex is
                     // red, the right blue. Column 0 is pure red, and the fill covers y 0..9 only.
                     TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {64, 10, 0, 0, 0xFF00, 0}};
                     GRADIENT_RECT r = {0, 1};
                     dc.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_H);
                 },
                 {{0, 5, RGB(255, 0, 0)}, {0, 10, kBack}}},
        DrawCase{"IntersectClipRectLimitsFill",
                 [](CDC& dc) {
                     // SaveDC before narrowing the clip lets RestoreDC bring back the full
                     // surface. The blue fill after the restore therefore lands at (1,1), outside
                     // the 10..20 box.
                     int saved = dc.SaveDC();
                     dc.IntersectClipRect(10, 10, 20, 20);
                     dc.FillSolidRect(0, 0, 64, 64, kRed);
                     dc.RestoreDC(saved);
                     dc.FillSolidRect(0, 0, 2, 2, kBlue);
                 },
                 {{15, 15, kRed}, {5, 5, kBack}, {25, 25, kBack}, {1, 1, kBlue}}},
        DrawCase{"SelectClipRgnLimitsFill",
                 [](CDC& dc) {
                     CRgn rgn;
                     rgn.CreateRectRgn(30, 30, 40, 40);
                     dc.SelectClipRgn(&rgn);
                     dc.FillSolidRect(0, 0, 64, 64, kGreen);
                     // Passing nullptr removes the clip region. The DC uses its own copy of the
                     // region, so rgn can go when the lambda ends.
                     dc.SelectClipRgn(nullptr);
                 },
                 {{35, 35, kGreen}, {29, 35, kBack}, {40, 40, kBack}}},
        DrawCase{"Draw3dRectEdges",
                 [](CDC& dc) { dc.Draw3dRect(CRect(10, 10, 20, 20), kRed, kBlue); },
                 {{10, 10, kRed}, {10, 18, kRed}, {18, 10, kRed}, {19, 19, kBlue}, {19, 11, kBlue},
                  {11, 19, kBlue}, {15, 15, kBack}}},
        DrawCase{"OpaqueTextFillsItsCell",
                 [](CDC& dc) {
                     dc.SetBkMode(OPAQUE);
                     dc.SetBkColor(kBlue);
                     // With text and cell both blue, the probes near the top-left are blue
                     // whatever shape the glyphs have. (63,63) lies outside the single line of
                     // text.
                     dc.SetTextColor(kBlue);  // glyphs and cell alike
                     CRect rc(0, 0, 64, 64);
                     CString s("W가");
                     dc.DrawText(s, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE);
                 },
                 {{0, 0, kBlue}, {2, 3, kBlue}, {63, 63, kBack}}}),
    [](const ::testing::TestParamInfo<DrawCase>& i) { return std::string(i.param.name); });

TEST(GdiSelection, SelectObjectReturnsThePreviousObject) {
    Dib dib(8, 8);
    CPen a(PS_SOLID, 1, kRed), b(PS_SOLID, 3, kBlue);
    CPen* orig = dib.dc.SelectObject(&a);
    ASSERT_NE(nullptr, orig);
    CPen* prev = dib.dc.SelectObject(&b);
    // SelectObject hands back a temporary wrapper, so handles are compared rather than pointers.
    EXPECT_EQ(a.m_hObject, prev->m_hObject);
    EXPECT_EQ(b.m_hObject, dib.dc.GetCurrentPen()->m_hObject);
    dib.dc.SelectObject(orig);
    EXPECT_EQ(orig->m_hObject, dib.dc.GetCurrentPen()->m_hObject);

    CFont font;
    ASSERT_TRUE(
        font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
    CFont* oldFont = dib.dc.SelectObject(&font);
    EXPECT_EQ(font.m_hObject, dib.dc.GetCurrentFont()->m_hObject);
    TEXTMETRICA tm;
    ASSERT_TRUE(dib.dc.GetTextMetrics(&tm));
    // A negative height in CreateFont asks for a character height of 12, which is tmHeight minus
    // tmInternalLeading.
    EXPECT_EQ(12, tm.tmHeight - tm.tmInternalLeading);
    EXPECT_GT(tm.tmWeight, FW_NORMAL);  // Wine's substitute face answers 600
    dib.dc.SelectObject(oldFont);
    CWnd::DeleteTempMap();
}

TEST(GdiSelection, SaveDCRestoreDCBringsBackObjectsAndAttributes) {
    Dib dib(8, 8);
    CPen a(PS_SOLID, 1, kRed), b(PS_SOLID, 1, kBlue);
    CBrush ba(kRed);
    CPen* orig = dib.dc.SelectObject(&a);
    CBrush* origBrush = dib.dc.SelectObject(&ba);
    dib.dc.SetTextColor(kGreen);
    dib.dc.SetBkMode(TRANSPARENT);
    // SaveDC returns a positive level, or 0 on failure.
    int saved = dib.dc.SaveDC();
    ASSERT_NE(0, saved);
    dib.dc.SelectObject(&b);
    dib.dc.SelectStockObject(BLACK_BRUSH);
    dib.dc.SetTextColor(kBlue);
    dib.dc.SetBkMode(OPAQUE);
    ASSERT_TRUE(dib.dc.RestoreDC(saved));
    EXPECT_EQ(a.m_hObject, dib.dc.GetCurrentPen()->m_hObject);
    EXPECT_EQ(ba.m_hObject, dib.dc.GetCurrentBrush()->m_hObject);
    EXPECT_EQ(kGreen, dib.dc.GetTextColor());
    EXPECT_EQ(TRANSPARENT, dib.dc.GetBkMode());
    // Selects the original pen and brush back, so none of this test's objects is selected when its
    // wrapper deletes it.
    dib.dc.SelectObject(orig);
    dib.dc.SelectObject(origBrush);
    CWnd::DeleteTempMap();
}

TEST(GdiObjects, WrappersFreeWhatTheyOwnAndNotWhatTheyBorrow) {
    struct Case {
        const char* name;
        // Each make stores a heap wrapper in p and returns its handle.
        std::function<HGDIOBJ(CGdiObject*&)> make;  // creates, returns the handle
    } cases[] = {
        {"pen",
         [](CGdiObject*& p) {
             auto* o = new CPen(PS_SOLID, 2, kRed);
             p = o;
             return o->m_hObject;
         }},
        {"solid brush",
         [](CGdiObject*& p) {
             auto* o = new CBrush(kRed);
             p = o;
             return o->m_hObject;
         }},
        {"hatch brush",
         [](CGdiObject*& p) {
             auto* o = new CBrush(HS_CROSS, kRed);
             p = o;
             return o->m_hObject;
         }},
        {"font",
         [](CGdiObject*& p) {
             auto* o = new CFont;
             o->CreatePointFont(100, "Arial");
             p = o;
             return o->m_hObject;
         }},
        {"bitmap",
         [](CGdiObject*& p) {
             auto* o = new CBitmap;
             o->CreateBitmap(4, 4, 1, 32, nullptr);
             p = o;
             return o->m_hObject;
         }},
        {"region",
         [](CGdiObject*& p) {
             auto* o = new CRgn;
             o->CreateEllipticRgn(0, 0, 10, 10);
             p = o;
             return o->m_hObject;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGdiObject* p = nullptr;
        HGDIOBJ h = c.make(p);
        ASSERT_NE(nullptr, h);
        EXPECT_NE(0u, (UINT)GetObjectType(h));
        delete p;
        // GetObjectType returns 0 once the handle has been deleted.
        EXPECT_EQ(0u, (UINT)GetObjectType(h)) << "deleted with its wrapper";

        // A detached handle outlives the wrapper; a temporary owns nothing.
        CGdiObject* q = nullptr;
        HGDIOBJ h2 = c.make(q);
        // Detach returns the handle and empties the wrapper, so delete q leaves the object alive.
        EXPECT_EQ(h2, q->Detach());
        delete q;
        EXPECT_NE(0u, (UINT)GetObjectType(h2));
        // FromHandle creates a temporary wrapper. DeleteTempMap discards it without deleting the
        // GDI object it points to.
        EXPECT_EQ(h2, CGdiObject::FromHandle(h2)->m_hObject);
        CWnd::DeleteTempMap();
        EXPECT_NE(0u, (UINT)GetObjectType(h2));
        // The detached handle belongs to the test now, so the test deletes it.
        DeleteObject(h2);
    }
}

TEST(GdiObjects, AttachReplacesAndDeletesThePreviousHandle) {
    CBrush br(kRed);
    HGDIOBJ first = br.m_hObject;
    // Creating on a wrapper that already holds a handle deletes the old one, so
    // GetObjectType(first) becomes 0.
    ASSERT_TRUE(br.CreateSolidBrush(kBlue));
    EXPECT_NE(first, br.m_hObject);
    EXPECT_EQ(0u, (UINT)GetObjectType(first));
    LOGBRUSH lb;
    // GetLogBrush returns the number of bytes copied, which is the size of LOGBRUSH.
    ASSERT_EQ((int)sizeof lb, br.GetLogBrush(&lb));
    EXPECT_EQ(kBlue, lb.lbColor);
}

TEST(GdiObjects, SharedObjectsOutliveTheirWrappers) {
    HBRUSH sysBrush = GetSysColorBrush(COLOR_BTNFACE);
    HGDIOBJ stockPen = GetStockObject(BLACK_PEN);
    {
        CBrush b;
        ASSERT_TRUE(b.CreateSysColorBrush(COLOR_BTNFACE));
        EXPECT_EQ(sysBrush, b.m_hObject);
        CGdiObject p;
        ASSERT_TRUE(p.CreateStockObject(BLACK_PEN));
        EXPECT_EQ(stockPen, p.m_hObject);
        // Replacing the brush must not delete the shared system brush. The new red brush is owned
        // and goes with b at the closing brace.
        ASSERT_TRUE(b.CreateSolidBrush(kRed));  // replaces the shared one
    }
    // The system brush and stock pen stay valid after their wrappers are destroyed.
    EXPECT_EQ((DWORD)OBJ_BRUSH, GetObjectType(sysBrush));
    EXPECT_EQ(sysBrush, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ((DWORD)OBJ_PEN, GetObjectType(stockPen));
}

TEST(GdiObjects, BitmapSizesAndPatternBrush) {
    Dib dib(16, 16);
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dib.dc, 8, 4));
    BITMAP bm;
    ASSERT_TRUE(bmp.GetBitmap(&bm));
    EXPECT_EQ(8, bm.bmWidth);
    EXPECT_EQ(4, bm.bmHeight);

    // An 8x8 pattern: green.
    CBitmap pat;
    DWORD px[64];
    // As a 32-bit pixel, 0x008000 puts 128 in the green byte, matching kGreen.
    for (DWORD& p : px) p = 0x008000;
    ASSERT_TRUE(pat.CreateBitmap(8, 8, 1, 32, px));
    CBrush br;
    ASSERT_TRUE(br.CreatePatternBrush(&pat));
    dib.dc.FillRect(CRect(0, 0, 16, 16), &br);
    // The 8x8 pattern repeats across the 16x16 fill, so (12,12) is green like (3,3).
    EXPECT_EQ(kGreen, dib.At(3, 3));
    EXPECT_EQ(kGreen, dib.At(12, 12));
}

TEST(GdiDC, DCsFreeWhatTheyOwn) {
    HDC hdc;
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        hdc = dc.GetSafeHdc();
        EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(hdc));
    }
    // The CDC destroyed at the closing brace deleted the memory DC it created.
    EXPECT_EQ(0u, (UINT)GetObjectType(hdc));

    HDC kept = CreateCompatibleDC(nullptr);
    {
        CDC dc;
        ASSERT_TRUE(dc.Attach(kept));
        // Attach refuses a second handle while the wrapper still holds one.
        EXPECT_FALSE(dc.Attach(kept)) << "one handle at a time";
        // Detach returns the handle, so the destructor leaves kept alive.
        EXPECT_EQ(kept, dc.Detach());
    }
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(kept));
    // Until the temp map is cleared, FromHandle returns the same temporary wrapper for the same
    // handle.
    EXPECT_EQ(CDC::FromHandle(kept), CDC::FromHandle(kept));
    CWnd::DeleteTempMap();
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(kept)) << "a temporary DC deletes nothing";
    DeleteDC(kept);
}

TEST(GdiDC, TextExtentMatchesDrawTextCalcRect) {
    Dib dib(8, 8);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "Arial", &dib.dc));
    CFont* old = dib.dc.SelectObject(&font);
    CString s("Hello 한글");
    CSize sz = dib.dc.GetTextExtent(s);
    EXPECT_GT(sz.cx, 0);
    EXPECT_GT(sz.cy, 0);
    CRect rc(0, 0, 0, 0);
    // DT_CALCRECT only measures: it sets rc to the text's size without drawing.
    dib.dc.DrawText(s, &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(sz.cx, rc.Width());
    EXPECT_EQ(sz.cy, rc.Height());
    // The byte-count overload gets strlen of the literal, which counts bytes, and must give the
    // same width.
    EXPECT_EQ(sz.cx, dib.dc.GetTextExtent("Hello 한글", (int)strlen("Hello 한글")).cx);
    dib.dc.SelectObject(old);
    CWnd::DeleteTempMap();
}

// Paint and client DCs on a real window: the pixels reach the window.
class CPaintedWnd : public CWnd {
public:
    // Counts WM_PAINT messages handled, so tests can tell the paint path ran.
    int nPaint = 0;
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        ++nPaint;
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, kRed);
    }
    // Returning TRUE skips background erasing, so only OnPaint's red fill reaches the window.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TEST(GdiDC, PaintDCPaintsTheWindowAndClientDCReadsIt) {
    CPaintedWnd w;
    // WS_EX_TOPMOST keeps other windows from covering it when its pixels are copied back through
    // the client DC.
    ASSERT_TRUE(w.CreateEx(WS_EX_TOPMOST, nullptr, "paint", WS_POPUP | WS_VISIBLE, 100, 100, 40, 30,
                           nullptr, nullptr));
    w.Invalidate();
    // UpdateWindow sends WM_PAINT directly when the update region is non-empty, so nPaint has
    // already grown by the check.
    w.UpdateWindow();
    EXPECT_GE(w.nPaint, 1);
    // Read back through a memory DC: copy the window's client DC.
    Dib dib(40, 30);
    {
        CClientDC dc(&w);
        // Copies the window's client area into the DIB, where At can read it.
        dib.dc.BitBlt(0, 0, 40, 30, &dc, 0, 0, SRCCOPY);
    }
    EXPECT_EQ(kRed, dib.At(20, 15));
    w.DestroyWindow();
}

// --- Leaks: a thousand create/destroy cycles of every wrapper ------------------

struct CycleCase {
    const char* name;
    std::function<void(CWnd*)> cycle;  // one create/use/destroy round
};

class GdiCycles : public ::testing::TestWithParam<CycleCase> {
protected:
    // One window serves every cycle case. It is created once per suite in SetUpTestSuite.
    static CPaintedWnd* s_wnd;
    static void SetUpTestSuite() {
        // The counter must be installed before LiveGdiObjects and LiveWindowDCs report anything.
        ASSERT_TRUE(uitest::InstallGdiCounter());
        s_wnd = new CPaintedWnd;
        ASSERT_TRUE(s_wnd->CreateEx(0, nullptr, "cycles", WS_POPUP | WS_VISIBLE, 200, 100, 40, 30,
                                    nullptr, nullptr));
    }
    static void TearDownTestSuite() {
        s_wnd->DestroyWindow();
        delete s_wnd;
        s_wnd = nullptr;
    }
};
CPaintedWnd* GdiCycles::s_wnd = nullptr;

// The counter sees the wrappers' objects: a detached handle shows as live.
TEST_F(GdiCycles, CounterSeesObjectsTheWrappersMake) {
    long base = uitest::LiveGdiObjects();
    HGDIOBJ h;
    {
        CPen p(PS_SOLID, 1, kRed);
        EXPECT_EQ(base + 1, uitest::LiveGdiObjects());
        h = p.Detach();
    }
    // The detached pen stays counted until DeleteObject, which brings the count back to base.
    EXPECT_EQ(base + 1, uitest::LiveGdiObjects());
    DeleteObject(h);
    EXPECT_EQ(base, uitest::LiveGdiObjects());
}

TEST_P(GdiCycles, ReturnToTheBaselineAfterAThousand) {
    const CycleCase& c = GetParam();
    c.cycle(s_wnd);  // first use may create lasting objects (caches); not counted
    CWnd::DeleteTempMap();
    long base = uitest::LiveGdiObjects();
    long baseDCs = uitest::LiveWindowDCs();
    for (int i = 0; i < 1000; ++i) {
        c.cycle(s_wnd);
        // Clears the temp map every 100 cycles and once more before counting. Temporaries from
        // GetDC, SelectObject and FromHandle are gone when the totals are compared.
        if (i % 100 == 99) CWnd::DeleteTempMap();
    }
    CWnd::DeleteTempMap();
    EXPECT_EQ(base, uitest::LiveGdiObjects());
    // Every DC taken from the window by GetDC, CClientDC, CWindowDC or CPaintDC must have been
    // released.
    EXPECT_EQ(baseDCs, uitest::LiveWindowDCs());
}

INSTANTIATE_TEST_SUITE_P(
    Wrappers, GdiCycles,
    ::testing::Values(CycleCase{"Pen", [](CWnd*) { CPen p(PS_SOLID, 2, kRed); }},
                      CycleCase{"PenRecreated",
                                [](CWnd*) {
                                    CPen p;
                                    p.CreatePen(PS_SOLID, 1, kRed);
                                    p.CreatePen(PS_DASH, 1, kBlue);  // the first one goes
                                }},
                      CycleCase{"SolidBrush", [](CWnd*) { CBrush b(kBlue); }},
                      CycleCase{"HatchBrush", [](CWnd*) { CBrush b(HS_DIAGCROSS, kBlue); }},
                      CycleCase{"PatternBrush",
                                [](CWnd*) {
                                    CBitmap bm;
                                    // An 8-pixel monochrome row fits in one byte, and each row is
                                    // padded to a WORD.
                                    WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
                                    bm.CreateBitmap(8, 8, 1, 1, rows);
                                    // The pattern brush is destroyed before bm, in reverse order
                                    // of declaration.
                                    CBrush b(&bm);
                                }},
                      CycleCase{"FontCreateFont",
                                [](CWnd*) {
                                    CFont f;
                                    f.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, HANGUL_CHARSET, 0,
                                                 0, 0, 0, "돋움");
                                }},
                      CycleCase{"FontIndirect",
                                [](CWnd*) {
                                    LOGFONTA lf = {};
                                    lf.lfHeight = -14;
                                    lstrcpyA(lf.lfFaceName, "Arial");
                                    CFont f;
                                    f.CreateFontIndirect(&lf);
                                }},
                      CycleCase{"FontPoint",
                                [](CWnd*) {
                                    CFont f;
                                    f.CreatePointFont(90, "Arial");
                                }},
                      CycleCase{"Bitmap",
                                [](CWnd*) {
                                    CBitmap b;
                                    b.CreateBitmap(16, 16, 1, 32, nullptr);
                                }},
                      CycleCase{"CompatibleBitmapInMemoryDC",
                                [](CWnd* w) {
                                    CClientDC screen(w);
                                    CDC mem;
                                    mem.CreateCompatibleDC(&screen);
                                    CBitmap b;
                                    b.CreateCompatibleBitmap(&screen, 20, 10);
                                    // The old bitmap is selected back before b is destroyed at the
                                    // end of the lambda.
                                    CBitmap* old = mem.SelectObject(&b);
                                    mem.FillSolidRect(0, 0, 20, 10, kRed);
                                    screen.BitBlt(0, 0, 20, 10, &mem, 0, 0, SRCCOPY);
                                    mem.SelectObject(old);
                                }},
                      CycleCase{"Regions",
                                [](CWnd*) {
                                    CRgn a, b, c;
                                    a.CreateRectRgn(0, 0, 10, 10);
                                    b.CreateEllipticRgn(5, 5, 20, 20);
                                    c.CreateRectRgn(0, 0, 0, 0);
                                    // CombineRgn writes into a region that already exists, so c is
                                    // first created as an empty rectangle.
                                    c.CombineRgn(&a, &b, RGN_OR);
                                }},
                      CycleCase{"ClipRegionSelected",
                                [](CWnd* w) {
                                    CClientDC dc(w);
                                    CRgn r;
                                    r.CreateRoundRectRgn(0, 0, 20, 20, 4, 4);
                                    dc.SelectClipRgn(&r);
                                    dc.FillSolidRect(0, 0, 40, 30, kGreen);
                                    dc.SelectClipRgn(nullptr);
                                }},
                      CycleCase{"ClientDCWithSelections",
                                [](CWnd* w) {
                                    CClientDC dc(w);
                                    CPen pen(PS_SOLID, 1, kRed);
                                    CBrush br(kBlue);
                                    CFont font;
                                    font.CreatePointFont(80, "Arial", &dc);
                                    CPen* op = dc.SelectObject(&pen);
                                    CBrush* ob = dc.SelectObject(&br);
                                    CFont* of = dc.SelectObject(&font);
                                    dc.Rectangle(1, 1, 10, 10);
                                    dc.TextOut(0, 0, CString("x"));
                                    dc.SelectObject(op);
                                    dc.SelectObject(ob);
                                    dc.SelectObject(of);
                                }},
                      CycleCase{"WindowDC",
                                [](CWnd* w) {
                                    CWindowDC dc(w);
                                    dc.SetPixel(0, 0, kRed);
                                }},
                      CycleCase{"GetDCReleaseDC",
                                [](CWnd* w) {
                                    CDC* dc = w->GetDC();
                                    dc->SelectStockObject(BLACK_PEN);
                                    w->ReleaseDC(dc);
                                }},
                      CycleCase{"PaintDC",
                                [](CWnd* w) {
                                    w->Invalidate(FALSE);
                                    // Invalidate(FALSE) plus UpdateWindow runs OnPaint and its
                                    // CPaintDC once per cycle.
                                    w->UpdateWindow();
                                }},
                      CycleCase{"SaveRestoreWithStockObjects",
                                [](CWnd* w) {
                                    CClientDC dc(w);
                                    int saved = dc.SaveDC();
                                    dc.SelectStockObject(NULL_BRUSH);
                                    dc.SelectStockObject(DEFAULT_GUI_FONT);
                                    // RestoreDC reselects the objects the DC held before the stock
                                    // brush and font.
                                    dc.RestoreDC(saved);
                                }},
                      CycleCase{"TemporaryWrappers",
                                [](CWnd* w) {
                                    // Only temporary wrappers come from these calls. The loop's
                                    // DeleteTempMap frees them.
                                    CBrush::FromHandle((HBRUSH)GetStockObject(GRAY_BRUSH));
                                    CGdiObject::FromHandle(GetStockObject(SYSTEM_FONT));
                                    CDC* dc = w->GetDC();
                                    dc->GetCurrentFont();
                                    dc->GetCurrentBitmap();
                                    w->ReleaseDC(dc);
                                }},
                      CycleCase{"StockAndSystemObjects",
                                [](CWnd*) {
                                    CBrush sys;
                                    // Both objects are shared. Their wrappers' destructors must
                                    // leave the live count unchanged.
                                    sys.CreateSysColorBrush(COLOR_WINDOW);
                                    CGdiObject stock;
                                    stock.CreateStockObject(WHITE_PEN);
                                }},
                      CycleCase{"DetachedAndDeleted",
                                [](CWnd*) {
                                    CBrush b(kRed);
                                    // Detach hands over the brush, which is deleted by hand, so
                                    // nothing is left for the wrapper.
                                    DeleteObject(b.Detach());
                                }}),
    [](const ::testing::TestParamInfo<CycleCase>& i) { return std::string(i.param.name); });

}  // namespace
