// The video output's display services, off the screen: a "YV12" picture
// converted into the RGB 5-6-5 surface lands pixel for pixel where the
// video-range conversion puts it, also when the destination reaches past
// the surface's edges at odd offsets; a smaller destination holds the whole
// picture shrunk; text drawn through the surface's DC is in the surface;
// and what the output never asks for is refused.
#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/output/color_convert.h"
#include "engine/output/display_layer_win32.h"
#include "engine/output/picture_scaler.h"

namespace {

DDSURFACEDESC Offscreen(int w, int h) {
    DDSURFACEDESC d = {};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    d.dwWidth = w;
    d.dwHeight = h;
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    return d;
}

DDSURFACEDESC Yv12Desc(int w, int h) {
    DDSURFACEDESC d = Offscreen(w, h);
    d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    d.ddpfPixelFormat.dwFourCC = MAKEFOURCC('Y', 'V', '1', '2');
    return d;
}

DDSURFACEDESC Rgb565Desc(int w, int h) {
    DDSURFACEDESC d = Offscreen(w, h);
    d.ddpfPixelFormat.dwFlags = DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = 16;
    d.ddpfPixelFormat.dwRBitMask = 0xF800;
    d.ddpfPixelFormat.dwGBitMask = 0x07E0;
    d.ddpfPixelFormat.dwBBitMask = 0x001F;
    return d;
}

struct Layer {
    DisplayLayer* dd = nullptr;
    Layer() { EXPECT_EQ(DD_OK, DisplayLayerCreate(nullptr, &dd, nullptr)); }
    ~Layer() {
        if (dd) dd->Release();
    }
    DisplaySurface* Make(DDSURFACEDESC d) {
        DisplaySurface* s = nullptr;
        EXPECT_EQ(DD_OK, dd->CreateSurface(&d, &s, nullptr));
        return s;
    }
};

// A random picture in tight I420, and the same written into a "YV12"
// surface through its lock, as the output writes it.
struct Picture {
    int w, h;
    std::vector<uint8_t> y, u, v;
    Picture(int w_, int h_, unsigned seed)
        : w(w_), h(h_), y(w * h), u(w / 2 * (h / 2)), v(u.size()) {
        std::mt19937 g(seed);
        for (auto* p : {&y, &u, &v})
            for (auto& b : *p) b = static_cast<uint8_t>(g());
    }
    bool Into(DisplaySurface* s) const {
        DDSURFACEDESC d = {};
        d.dwSize = sizeof d;
        if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return false;
        uint8_t* p = static_cast<uint8_t*>(d.lpSurface);
        const int pitch = d.lPitch;
        for (int r = 0; r < h; ++r) std::memcpy(p + r * pitch, &y[r * w], w);
        p += pitch * h;
        for (int r = 0; r < h / 2; ++r) std::memcpy(p + r * (pitch / 2), &v[r * (w / 2)], w / 2);
        p += (pitch / 2) * (h / 2);
        for (int r = 0; r < h / 2; ++r) std::memcpy(p + r * (pitch / 2), &u[r * (w / 2)], w / 2);
        return s->Unlock(nullptr) == DD_OK;
    }
    // The video-range conversion of the whole picture, as the display makes it.
    std::vector<uint16_t> Rgb() const {
        std::vector<uint16_t> out(w * h);
        PlanarPicture src = {y.data(), u.data(), v.data(), w};
        ColorConvert_VideoI420ToRgb565(reinterpret_cast<uint8_t*>(out.data()), w * 2, &src, w, h);
        return out;
    }
};

std::vector<uint16_t> ReadRgb(DisplaySurface* s) {
    DDSURFACEDESC d = {};
    d.dwSize = sizeof d;
    std::vector<uint16_t> out;
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return out;
    out.resize(size_t(d.dwWidth) * d.dwHeight);
    for (DWORD r = 0; r < d.dwHeight; ++r)
        std::memcpy(&out[r * d.dwWidth], static_cast<uint8_t*>(d.lpSurface) + r * d.lPitch,
                    d.dwWidth * 2);
    s->Unlock(nullptr);
    return out;
}

void FillRgb(DisplaySurface* s, uint16_t value) {
    DDSURFACEDESC d = {};
    d.dwSize = sizeof d;
    ASSERT_EQ(DD_OK, s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr));
    for (DWORD r = 0; r < d.dwHeight; ++r) {
        uint16_t* row =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + r * d.lPitch);
        for (DWORD x = 0; x < d.dwWidth; ++x) row[x] = value;
    }
    s->Unlock(nullptr);
}

TEST(DisplayLayer, PictureLandsWhereTheRectanglesSayAndNowhereElse) {
    const int kSurfW = 64, kSurfH = 48;
    const uint16_t kUntouched = 0x1234;
    struct Case {
        const char* name;
        int picW, picH;
        RECT dst;  // may reach past the surface
    } cases[] = {
        {"inside, even corner", 16, 12, {10, 8, 26, 20}},
        {"inside, odd corner", 16, 12, {11, 7, 27, 19}},
        {"cut on the left and top, odd", 20, 14, {-5, -3, 15, 11}},
        {"cut on the left and top, even", 20, 14, {-6, -4, 14, 10}},
        {"cut on the right and bottom", 20, 14, {51, 39, 71, 53}},
        {"cut on every side", 80, 60, {-7, -5, 73, 55}},
        {"odd picture size", 15, 11, {3, 2, 18, 13}},
        {"all outside", 16, 12, {70, 50, 86, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l;
        DisplaySurface* yv12 = l.Make(Yv12Desc(c.picW, c.picH));
        DisplaySurface* rgb = l.Make(Rgb565Desc(kSurfW, kSurfH));
        ASSERT_TRUE(yv12 && rgb);
        const Picture pic(c.picW, c.picH, 7 + c.picW);
        ASSERT_TRUE(pic.Into(yv12));
        FillRgb(rgb, kUntouched);
        RECT src = {0, 0, c.picW, c.picH};
        RECT dst = c.dst;
        EXPECT_EQ(DD_OK, rgb->Blt(&dst, yv12, &src, 0, nullptr));
        const std::vector<uint16_t> want = pic.Rgb();
        const std::vector<uint16_t> got = ReadRgb(rgb);
        ASSERT_EQ(size_t(kSurfW * kSurfH), got.size());
        int wrong = 0;
        for (int y = 0; y < kSurfH; ++y)
            for (int x = 0; x < kSurfW; ++x) {
                const int px = x - c.dst.left, py = y - c.dst.top;
                const bool inPic = px >= 0 && py >= 0 && px < c.picW && py < c.picH;
                // The whole-picture conversion leaves an odd last row or column
                // of a picture alone; the display converts it.
                const bool oddEdge = px == (c.picW & ~1) || py == (c.picH & ~1);
                if (inPic && oddEdge) continue;
                const uint16_t expect = inPic ? want[py * c.picW + px] : kUntouched;
                if (got[y * kSurfW + x] != expect && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") " << got[y * kSurfW + x]
                                  << " want " << expect;
            }
        EXPECT_EQ(0, wrong);
        yv12->Release();
        rgb->Release();
    }
}

// A destination smaller than the picture shrinks it (the picture of a
// window smaller than itself): the whole picture lands in the rectangle,
// cut only where the rectangle reaches past the surface, and nothing
// outside it is touched.
TEST(DisplayLayer, ShrunkPictureFillsItsRectangleAndNothingElse) {
    const int kSurfW = 96, kSurfH = 64;
    const uint16_t kUntouched = 0x1234;
    struct Case {
        const char* name;
        int picW, picH;
        RECT dst;
    } cases[] = {
        {"inside, half size", 64, 48, {10, 8, 42, 32}},
        {"inside, odd size and corner", 64, 48, {11, 7, 52, 38}},
        {"narrower only", 100, 40, {0, 0, 96, 40}},
        {"cut on the left and top", 128, 72, {-9, -5, 55, 31}},
        {"cut on the right and bottom", 128, 72, {70, 50, 134, 86}},
        {"all outside", 64, 48, {100, 70, 132, 94}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l;
        DisplaySurface* yv12 = l.Make(Yv12Desc(c.picW, c.picH));
        DisplaySurface* rgb = l.Make(Rgb565Desc(kSurfW, kSurfH));
        ASSERT_TRUE(yv12 && rgb);
        const Picture pic(c.picW, c.picH, 11 + c.picW);
        ASSERT_TRUE(pic.Into(yv12));
        FillRgb(rgb, kUntouched);
        RECT src = {0, 0, c.picW, c.picH};
        RECT dst = c.dst;
        ASSERT_EQ(DD_OK, rgb->Blt(&dst, yv12, &src, 0, nullptr));
        // The whole shrunk picture, as the shrinking conversion makes it.
        const int w = c.dst.right - c.dst.left, h = c.dst.bottom - c.dst.top;
        std::vector<uint16_t> want(size_t(w) * h);
        PictureScaler scaler;
        PlanarPicture planes = {pic.y.data(), pic.u.data(), pic.v.data(), c.picW};
        ASSERT_TRUE(scaler.ToRgb565(planes, c.picW, c.picH, w, h, 0, 0, w, h,
                                    reinterpret_cast<uint8_t*>(want.data()), w * 2));
        const std::vector<uint16_t> got = ReadRgb(rgb);
        ASSERT_EQ(size_t(kSurfW * kSurfH), got.size());
        int wrong = 0;
        for (int y = 0; y < kSurfH; ++y)
            for (int x = 0; x < kSurfW; ++x) {
                const int px = x - c.dst.left, py = y - c.dst.top;
                const bool inPic = px >= 0 && py >= 0 && px < w && py < h;
                const uint16_t expect = inPic ? want[size_t(py) * w + px] : kUntouched;
                if (got[y * kSurfW + x] != expect && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") " << got[y * kSurfW + x]
                                  << " want " << expect;
            }
        EXPECT_EQ(0, wrong);
        // Only a shrink, from inside the picture.
        RECT taller = {0, 0, c.picW / 2, c.picH + 2}, outside = {-2, 0, c.picW, c.picH};
        EXPECT_EQ(DDERR_UNSUPPORTED, rgb->Blt(&taller, yv12, &src, 0, nullptr)) << "taller";
        EXPECT_EQ(DDERR_INVALIDRECT, rgb->Blt(&dst, yv12, &outside, 0, nullptr)) << "outside";
        yv12->Release();
        rgb->Release();
    }
}

// The overlay text is drawn through the surface's DC, then the surface is
// copied to the screen: what GDI drew must be in the surface by then.
// A decoded picture is video-range BT.601, as a display converts "YV12":
// the 100% colour bars (their published Y, Cb, Cr) show as full black,
// white and primaries, at the picture's size and shrunk. (The engine's own
// RGB conversion, without the range expansion, showed black as 16, white
// as 235 and the green bar as 0, 203, 8.)
TEST(DisplayLayer, ColourBarsShowTheirColours) {
    const struct {
        const char* name;
        uint8_t y, cb, cr;
        int r, g, b;
    } bars[] = {
        {"white", 235, 128, 128, 255, 255, 255}, {"yellow", 210, 16, 146, 255, 255, 0},
        {"cyan", 170, 166, 16, 0, 255, 255},     {"green", 145, 54, 34, 0, 255, 0},
        {"magenta", 106, 202, 222, 255, 0, 255}, {"red", 81, 90, 240, 255, 0, 0},
        {"blue", 41, 240, 110, 0, 0, 255},       {"black", 16, 128, 128, 0, 0, 0},
    };
    const int kBar = 16, kW = 8 * kBar, kH = 16;
    Picture pic(kW, kH, 1);
    for (int k = 0; k < 8; ++k) {
        for (int r = 0; r < kH; ++r) std::memset(&pic.y[r * kW + k * kBar], bars[k].y, kBar);
        for (int r = 0; r < kH / 2; ++r) {
            std::memset(&pic.u[r * (kW / 2) + k * kBar / 2], bars[k].cb, kBar / 2);
            std::memset(&pic.v[r * (kW / 2) + k * kBar / 2], bars[k].cr, kBar / 2);
        }
    }
    for (int shrink : {1, 2}) {
        SCOPED_TRACE(shrink == 1 ? "picture size" : "shrunk to half");
        const int dw = kW / shrink, dh = kH / shrink;
        Layer l;
        DisplaySurface* yv12 = l.Make(Yv12Desc(kW, kH));
        DisplaySurface* rgb = l.Make(Rgb565Desc(dw, dh));
        ASSERT_TRUE(yv12 && rgb);
        ASSERT_TRUE(pic.Into(yv12));
        RECT src = {0, 0, kW, kH}, dst = {0, 0, dw, dh};
        ASSERT_EQ(DD_OK, rgb->Blt(&dst, yv12, &src, 0, nullptr));
        const std::vector<uint16_t> got = ReadRgb(rgb);
        ASSERT_EQ(size_t(dw * dh), got.size());
        for (int k = 0; k < 8; ++k) {
            const uint16_t p = got[size_t(dh / 2) * dw + (k * kBar + kBar / 2) / shrink];
            const int r = (p >> 11) * 255 / 31, g = (p >> 5 & 63) * 255 / 63,
                      b = (p & 31) * 255 / 31;
            // One step of 5-6-5 either way.
            EXPECT_TRUE(std::abs(r - bars[k].r) <= 8 && std::abs(g - bars[k].g) <= 4 &&
                        std::abs(b - bars[k].b) <= 8)
                << bars[k].name << " shows " << r << "," << g << "," << b << " want " << bars[k].r
                << "," << bars[k].g << "," << bars[k].b;
        }
        yv12->Release();
        rgb->Release();
    }
}

TEST(DisplayLayer, TextDrawnThroughTheDcIsInTheSurface) {
    Layer l;
    DisplaySurface* rgb = l.Make(Rgb565Desc(120, 40));
    ASSERT_TRUE(rgb);
    FillRgb(rgb, 0x001F);  // blue
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, rgb->GetDC(&dc));
    // Busy while the DC is out.
    DDSURFACEDESC d = {};
    d.dwSize = sizeof d;
    EXPECT_EQ(DDERR_SURFACEBUSY, rgb->Lock(nullptr, &d, 0, nullptr));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    RECT r = {0, 0, 120, 40};
    DrawTextA(dc, "2024/03/15", -1, &r, DT_BOTTOM);
    ASSERT_EQ(DD_OK, rgb->ReleaseDC(dc));
    int red = 0;
    for (uint16_t p : ReadRgb(rgb)) red += p == 0xF800;
    EXPECT_GT(red, 20);
}

TEST(DisplayLayer, RefusesWhatItDoesNotOffer) {
    Layer l;
    DisplaySurface* s = nullptr;
    DisplayClipper* clip = nullptr;
    DDSURFACEDESC d;

    GUID g = {};
    DisplayLayer* other = nullptr;
    EXPECT_EQ(DDERR_INVALIDDIRECTDRAWGUID, DisplayLayerCreate(&g, &other, nullptr));
    EXPECT_EQ(nullptr, other);
    EXPECT_NE(DD_OK, l.dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    EXPECT_EQ(DD_OK, l.dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
    DDCAPS caps = {};
    caps.dwSize = 12;
    EXPECT_EQ(DDERR_INVALIDPARAMS, l.dd->GetCaps(&caps, nullptr));

    struct Refused {
        const char* name;
        DDSURFACEDESC desc;
        HRESULT hr;
    } refused[] = {
        {"32-bit RGB",
         [] {
             auto x = Rgb565Desc(8, 8);
             x.ddpfPixelFormat.dwRGBBitCount = 32;
             return x;
         }(),
         DDERR_INVALIDPIXELFORMAT},
        {"RGB 5-5-5",
         [] {
             auto x = Rgb565Desc(8, 8);
             x.ddpfPixelFormat.dwGBitMask = 0x03E0;
             return x;
         }(),
         DDERR_INVALIDPIXELFORMAT},
        {"YUY2",
         [] {
             auto x = Yv12Desc(8, 8);
             x.ddpfPixelFormat.dwFourCC = MAKEFOURCC('Y', 'U', 'Y', '2');
             return x;
         }(),
         DDERR_INVALIDPIXELFORMAT},
        {"no size",
         [] {
             auto x = Yv12Desc(8, 8);
             x.dwFlags &= ~DDSD_WIDTH;
             return x;
         }(),
         DDERR_INVALIDPARAMS},
        {"zero height", Yv12Desc(8, 0), DDERR_INVALIDPARAMS},
        {"huge", Yv12Desc(100000, 8), DDERR_INVALIDPARAMS},
        {"overlay",
         [] {
             auto x = Yv12Desc(8, 8);
             x.ddsCaps.dwCaps = DDSCAPS_OVERLAY;
             return x;
         }(),
         DDERR_INVALIDCAPS},
    };
    for (Refused& r : refused) {
        SCOPED_TRACE(r.name);
        s = reinterpret_cast<DisplaySurface*>(1);
        EXPECT_EQ(r.hr, l.dd->CreateSurface(&r.desc, &s, nullptr));
        EXPECT_EQ(nullptr, s);
    }

    // One primary surface at a time.
    d = {};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    DisplaySurface* primary = nullptr;
    ASSERT_EQ(DD_OK, l.dd->CreateSurface(&d, &primary, nullptr));
    EXPECT_EQ(DDERR_PRIMARYSURFACEALREADYEXISTS, l.dd->CreateSurface(&d, &s, nullptr));
    EXPECT_EQ(DDERR_UNSUPPORTED, primary->Lock(nullptr, &d, 0, nullptr));
    primary->Release();
    ASSERT_EQ(DD_OK, l.dd->CreateSurface(&d, &primary, nullptr));

    DisplaySurface* yv12 = l.Make(Yv12Desc(16, 16));
    DisplaySurface* rgb = l.Make(Rgb565Desc(32, 32));
    ASSERT_TRUE(yv12 && rgb);
    HDC dc = nullptr;
    EXPECT_EQ(DDERR_UNSUPPORTED, yv12->GetDC(&dc));
    RECT src = {0, 0, 16, 16}, big = {0, 0, 32, 32};
    EXPECT_EQ(DDERR_UNSUPPORTED, rgb->Blt(&big, yv12, &src, 0, nullptr)) << "enlarging";
    EXPECT_EQ(DDERR_UNSUPPORTED, primary->Blt(&src, rgb, &big, 0, nullptr))
        << "shrinking to the screen";
    EXPECT_EQ(DDERR_UNSUPPORTED, yv12->Blt(&src, rgb, &src, 0, nullptr)) << "RGB into YV12";
    EXPECT_EQ(DDERR_INVALIDPARAMS, rgb->Blt(&src, nullptr, nullptr, DDBLT_COLORFILL, nullptr));
    d = {};
    d.dwSize = sizeof d;
    ASSERT_EQ(DD_OK, yv12->Lock(nullptr, &d, 0, nullptr));
    EXPECT_EQ(DDERR_SURFACEBUSY, yv12->Lock(nullptr, &d, 0, nullptr));
    EXPECT_EQ(DDERR_SURFACEBUSY, rgb->Blt(&src, yv12, &src, 0, nullptr));
    EXPECT_EQ(DD_OK, yv12->Unlock(nullptr));
    EXPECT_EQ(DDERR_NOTLOCKED, yv12->Unlock(nullptr));

    // A clipper outlives its release while a surface holds it.
    ASSERT_EQ(DD_OK, l.dd->CreateClipper(0, &clip, nullptr));
    EXPECT_EQ(DDERR_INVALIDPARAMS, clip->SetHWnd(0, reinterpret_cast<HWND>(0x7FFF0)));
    EXPECT_EQ(DD_OK, primary->SetClipper(clip));
    EXPECT_EQ(1u, clip->Release());
    primary->Release();
    yv12->Release();
    rgb->Release();
}

}  // namespace
