// DirectDraw output: the picture goes into a "YV12" off-screen surface, the
// display converts it into a screen-sized RGB 5-6-5 surface, a line of text
// from the application is drawn there, and the result is copied over the
// window on the primary surface. The display services are the engine's own
// (display_layer_win32.h).
//
// The picture stands at the window's top-left corner: at its own size when
// it fits the window, else shrunk with its shape kept to the largest size
// that fits (the display's stretched blit), so that the whole of it shows.
// The text is drawn on the picture as shown, at the font's own size.
#include <windows.h>

#include <cstring>

#include "engine/output/display_geometry.h"
#include "engine/output/display_layer_win32.h"
#include "engine/output/window_watch_win32.h"
#include "engine/output/video_renderer.h"
#include "engine/win_outputs.h"
#include "engine/player_result.h"

namespace {

const int32_t kFail = PLAYER_E_FAIL;

struct DdrawState {
    HWND window;
    HDC windowDc;
    uint32_t width, height;
    DisplayLayer* ddraw;
    DisplaySurface* primary;
    DisplaySurface* rgb;
    DisplaySurface* yv12;
    DisplayClipper* clipper;
    uint32_t shownWidth, shownHeight;  // the picture's size in the window
};

// What the window shows: the same picture, asked for again (a paused clip
// asks every 10 ms), is not drawn again while its text (the callback's for
// the picture's time) is the same and the window has not painted, moved or
// changed size, nor a window it lies in moved (window_watch_win32.h). Such
// a show asks the system nothing.
struct DdrawShown {
    bool valid;
    const uint8_t *y, *u, *v;
    uint32_t stride, timeMs;
    FrameTextCallback callback;
    uint32_t changes;
};

// One for the whole program (see win_outputs.h): the handle of the open
// output is its address.
struct DdrawContext {
    DdrawState state;
    char text[DDRAW_TEXT_BUFFER_SIZE];
    uint32_t frameTimeMs;
    FrameTextCallback callback;
    bool watched;  // the window's changes are counted
    DdrawShown shown;
};

DdrawContext g_context;

template <typename T>
void Release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

void DdrawRendererClose(void** out) {
    if (!out || !*out) return;
    DdrawState& s = g_context.state;
    if (s.windowDc) ReleaseDC(s.window, s.windowDc);
    Release(s.clipper);
    Release(s.yv12);
    Release(s.rgb);
    Release(s.primary);
    Release(s.ddraw);
    *out = nullptr;
    std::memset(&g_context, 0, sizeof g_context);
}

// Paints the window black beside and below the picture's place. Pictures
// stand at the window's corner at their own size or shrunk to fit, so a
// smaller one than before would otherwise stand among the remains of the
// last one's pictures.
void ClearBesidePicture(const DdrawState& s) {
    RECT client = {};
    if (!GetClientRect(s.window, &client)) return;
    HRGN beside = CreateRectRgnIndirect(&client);
    HRGN picture =
        CreateRectRgn(0, 0, static_cast<int>(s.shownWidth), static_cast<int>(s.shownHeight));
    if (beside && picture && CombineRgn(beside, beside, picture, RGN_DIFF) != ERROR)
        FillRgn(s.windowDc, beside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (picture) DeleteObject(picture);
    if (beside) DeleteObject(beside);
}

// The picture's size in the window as it stands: its own, or shrunk to fit.
void FitToWindow(const DdrawState& s, const RECT& win, uint32_t* width, uint32_t* height) {
    FitPictureInArea(win.right - win.left, win.bottom - win.top, s.width, s.height, width, height);
}

void OffscreenDesc(DDSURFACEDESC* d, DWORD width, DWORD height) {
    std::memset(d, 0, sizeof *d);
    d->dwSize = sizeof *d;
    d->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    d->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    d->dwWidth = width;
    d->dwHeight = height;
    d->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
}

int32_t DdrawRendererOpen(HWND window, uint32_t width, uint32_t height, uint32_t, void** out) {
    // The context is the program's only one: a second output while one is
    // open would take over the first one's surfaces and be torn down by its
    // close. It is refused and the open one left as it is.
    if (g_context.state.ddraw) {
        *out = nullptr;
        return kFail;
    }
    std::memset(&g_context, 0, sizeof g_context);
    *out = &g_context;
    DdrawState& s = g_context.state;
    s.window = window;
    s.width = width;
    s.height = height;
    DDCAPS driverCaps = {}, emulCaps = {};
    DDSURFACEDESC d = {};
    if (DisplayLayerCreate(nullptr, &s.ddraw, nullptr) != DD_OK) goto fail;
    if (s.ddraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL) != DD_OK) goto fail;
    driverCaps.dwSize = sizeof driverCaps;
    emulCaps.dwSize = sizeof emulCaps;
    if (s.ddraw->GetCaps(&driverCaps, &emulCaps) != DD_OK) goto fail;
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (s.ddraw->CreateSurface(&d, &s.primary, nullptr) != DD_OK) goto fail;
    if (s.ddraw->CreateClipper(0, &s.clipper, nullptr) != DD_OK) goto fail;
    if (s.clipper->SetHWnd(0, window) != DD_OK) goto fail;
    if (s.primary->SetClipper(s.clipper) != DD_OK) goto fail;
    s.windowDc = GetDC(window);
    if (!s.windowDc) goto fail;
    SetBkMode(s.windowDc, TRANSPARENT);
    OffscreenDesc(&d, width, height);
    d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    d.ddpfPixelFormat.dwFourCC = MAKEFOURCC('Y', 'V', '1', '2');
    if (s.ddraw->CreateSurface(&d, &s.yv12, nullptr) != DD_OK) goto fail;
    OffscreenDesc(&d, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    d.ddpfPixelFormat.dwFlags = DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = 16;
    d.ddpfPixelFormat.dwRBitMask = 0xF800;
    d.ddpfPixelFormat.dwGBitMask = 0x07E0;
    d.ddpfPixelFormat.dwBBitMask = 0x001F;
    if (s.ddraw->CreateSurface(&d, &s.rgb, nullptr) != DD_OK) goto fail;
    if (s.rgb->SetClipper(s.clipper) != DD_OK) goto fail;
    {
        RECT win = {};
        GetWindowRect(window, &win);
        FitToWindow(s, win, &s.shownWidth, &s.shownHeight);
    }
    ClearBesidePicture(s);
    g_context.watched = WindowWatch_Start(window);
    return 0;
fail:
    DdrawRendererClose(out);
    return kFail;
}

void Blit(DdrawState& s, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t stride,
          const char* text, uint32_t length) {
    DDSURFACEDESC d = {};
    d.dwSize = sizeof d;
    if (s.yv12->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return;
    uint8_t* dst = static_cast<uint8_t*>(d.lpSurface);
    const LONG p = d.lPitch;
    for (uint32_t row = 0; row < s.height; ++row)
        std::memcpy(dst + row * p, y + size_t(row) * stride, s.width);
    dst += p * s.height;
    for (uint32_t row = 0; row < s.height / 2; ++row)
        std::memcpy(dst + row * (p / 2), v + size_t(row) * (stride / 2), s.width / 2);
    dst += (p / 2) * (s.height / 2);
    for (uint32_t row = 0; row < s.height / 2; ++row)
        std::memcpy(dst + row * (p / 2), u + size_t(row) * (stride / 2), s.width / 2);
    if (s.yv12->Unlock(nullptr) != DD_OK) return;
    RECT src = {0, 0, static_cast<LONG>(s.width), static_cast<LONG>(s.height)};
    RECT win = {};
    GetWindowRect(s.window, &win);
    uint32_t shownWidth = 0, shownHeight = 0;
    FitToWindow(s, win, &shownWidth, &shownHeight);
    if (shownWidth == 0 || shownHeight == 0) return;  // an empty window
    if (shownWidth != s.shownWidth || shownHeight != s.shownHeight) {
        // The window changed size: the picture's place with it.
        s.shownWidth = shownWidth;
        s.shownHeight = shownHeight;
        ClearBesidePicture(s);
    }
    RECT dstRect = {win.left, win.top, win.left + static_cast<LONG>(shownWidth),
                    win.top + static_cast<LONG>(shownHeight)};
    s.rgb->Blt(&dstRect, s.yv12, &src, 0, nullptr);
    if (text && length > 0) {
        HDC dc = nullptr;
        if (s.rgb->GetDC(&dc) == DD_OK) {
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0xFF, 0, 0));
            DrawTextA(dc, text, static_cast<int>(strnlen(text, DDRAW_TEXT_BUFFER_SIZE)), &dstRect,
                      DT_BOTTOM);
            s.rgb->ReleaseDC(dc);
        }
    }
    s.primary->Blt(&dstRect, s.rgb, &dstRect, 0, nullptr);
}

int32_t DdrawRendererDrawFrame(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                               uint32_t stride, uint32_t, uint32_t timeMs, void* handle) {
    if (!handle || !y || !u || !v) return kFail;
    DdrawContext* c = static_cast<DdrawContext*>(handle);
    DdrawShown now = {true, y, u, v, stride, timeMs, c->callback, 0};
    now.changes = WindowWatch_Changes(c->state.window);
    const DdrawShown& was = c->shown;
    if (c->watched && was.valid && was.y == y && was.u == u && was.v == v && was.stride == stride &&
        was.timeMs == timeMs && was.callback == now.callback && was.changes == now.changes)
        return 0;
    uint32_t length = DDRAW_TEXT_BUFFER_SIZE;
    if (c->callback) {
        c->frameTimeMs = timeMs;
        c->callback(&c->frameTimeMs, c->text, &length);
    }
    // The callback's text is kept inside the buffer whatever it wrote.
    c->text[DDRAW_TEXT_BUFFER_SIZE - 1] = 0;
    if (length > DDRAW_TEXT_BUFFER_SIZE - 1) length = DDRAW_TEXT_BUFFER_SIZE - 1;
    Blit(c->state, y, u, v, stride, c->text, length);
    c->shown = now;
    return 0;
}

// Display table slots of type 1.
int32_t VideoOut_Open(VideoRenderer* r) {
    return DdrawRendererOpen(reinterpret_cast<HWND>(r->window), r->width, r->height, r->aspectMode,
                             &r->display);
}

void VideoOut_Close(VideoRenderer* r) { DdrawRendererClose(&r->display); }

int32_t VideoOut_Draw(VideoRenderer* r, const DecodedFrame* f) {
    return DdrawRendererDrawFrame(f->y, f->u, f->v, f->stride, r->aspectMode, f->time, r->display);
}

int32_t VideoOut_DrawEmpty(VideoRenderer*, DecodedFrame*) { return kFail; }

// The next picture is drawn whatever the window shows (after a seek, a new
// window or place).
int32_t VideoOut_Refresh(VideoRenderer* r, uint32_t) {
    if (DdrawContext* c = static_cast<DdrawContext*>(r->display)) c->shown.valid = false;
    return 0;
}

const DisplayDevice kDdraw = {VideoOut_Open, VideoOut_Close, VideoOut_Refresh, VideoOut_Draw,
                              VideoOut_DrawEmpty};

}  // namespace

void DdrawRendererSetTextCallback(FrameTextCallback callback) { g_context.callback = callback; }

// Operations the output offers but no display slot installs.
void DdrawRendererNoop(void* handle);
int32_t DdrawRendererUnsupported();
int32_t VideoOut_Noop(VideoRenderer* r);

void DdrawRendererNoop(void*) {}
int32_t DdrawRendererUnsupported() { return kFail; }
int32_t VideoOut_Noop(VideoRenderer* r) {
    DdrawRendererNoop(r ? r->display : nullptr);
    return 0;
}

void DdrawOutput_Register() { VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, &kDdraw); }
const DisplayDevice* DdrawOutput_Device() { return &kDdraw; }
