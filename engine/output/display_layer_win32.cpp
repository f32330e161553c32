/*
 * Imitates the DirectDraw calls the video output uses, with GDI and process memory. DisplayLayer
 * creates surfaces and clippers. Every surface holds a reference on its layer and on its clipper,
 * while the layer's primary_ pointer is uncounted and is cleared by the surface's destructor. A
 * YV12 surface keeps its planes in one vector, an RGB 5-6-5 surface is a top-down DIB section
 * selected into a memory DC, and the primary surface stands for the screen. Blt converts YV12 into
 * RGB, at the same size or shrunk through the scaler, and copies RGB onto the screen or a window
 * with BitBlt. Lock and GetDC exclude each other, and Blt refuses any surface that has either one
 * out.
 */
#include "engine/output/display_layer_win32.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/output/color_convert.h"

namespace {

const int kMaxSide = 16384;  // keeps every size product well inside 32 bits

bool IsRgb565(const DDPIXELFORMAT& f) {
    // The flags must be exactly DDPF_RGB: a format with any further flag is not taken as 5-6-5.
    return f.dwFlags == DDPF_RGB && f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800 &&
           f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F;
}

bool IsYv12(const DDPIXELFORMAT& f) {
    return f.dwFlags == DDPF_FOURCC && f.dwFourCC == MAKEFOURCC('Y', 'V', '1', '2');
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Cuts a same-size pair of rectangles to the part whose source lies inside
// srcBounds and, when dstBounds is given, whose destination lies inside it.
// False when nothing is left.
bool ClipPair(RECT& dst, RECT& src, const RECT* dstBounds, const RECT& srcBounds) {
    // Measures how far a sticks out past each edge of bounds and moves the same edges of b by the
    // same amounts, so the pair stays the same size; a source whose left is -5 moves both lefts in
    // by 5.
    auto cut = [&](RECT& a, RECT& b, const RECT& bounds) {
        const LONG left = std::max<LONG>(0, bounds.left - a.left);
        const LONG top = std::max<LONG>(0, bounds.top - a.top);
        const LONG right = std::max<LONG>(0, a.right - bounds.right);
        const LONG bottom = std::max<LONG>(0, a.bottom - bounds.bottom);
        a.left += left, b.left += left;
        a.top += top, b.top += top;
        a.right -= right, b.right -= right;
        a.bottom -= bottom, b.bottom -= bottom;
    };
    cut(src, dst, srcBounds);
    if (dstBounds) cut(dst, src, *dstBounds);
    // Cutting more than the whole width leaves right below left, and the resulting negative width
    // reports that nothing is left.
    return Width(dst) > 0 && Height(dst) > 0;
}

}  // namespace

// ---------------------------------------------------------------- object

HRESULT DisplayLayerCreate(GUID* driver, DisplayLayer** out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Only the default display, a null GUID, is offered.
    if (driver) return DDERR_INVALIDDIRECTDRAWGUID;
    if (outer) return CLASS_E_NOAGGREGATION;
    *out = new (std::nothrow) DisplayLayer;
    return *out ? DD_OK : DDERR_OUTOFMEMORY;
}

ULONG DisplayLayer::Release() {
    // The caller must not use the object once 0 is returned.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT DisplayLayer::SetCooperativeLevel(HWND, DWORD flags) {
    return flags == DDSCL_NORMAL ? DD_OK : DDERR_UNSUPPORTED;
}

HRESULT DisplayLayer::GetCaps(DDCAPS* driver, DDCAPS* emulation) {
    if (!driver && !emulation) return DDERR_INVALIDPARAMS;
    for (DDCAPS* c : {driver, emulation}) {
        if (!c) continue;
        if (c->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
        std::memset(c, 0, sizeof *c);
        c->dwSize = sizeof(DDCAPS);
        c->dwCaps = DDCAPS_BLT | DDCAPS_BLTFOURCC | DDCAPS_CANCLIP;
        // The one FourCC code is the YV12 that CreateSurface accepts.
        c->dwNumFourCCCodes = 1;
    }
    return DD_OK;
}

HRESULT DisplayLayer::CreateClipper(DWORD flags, DisplayClipper** out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (flags) return DDERR_INVALIDPARAMS;
    *out = new (std::nothrow) DisplayClipper;
    return *out ? DD_OK : DDERR_OUTOFMEMORY;
}

HRESULT DisplayLayer::CreateSurface(DDSURFACEDESC* d, DisplaySurface** out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!d || d->dwSize != sizeof(DDSURFACEDESC) || !(d->dwFlags & DDSD_CAPS))
        return DDERR_INVALIDPARAMS;
    const DWORD memoryCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    // Memory-placement caps are dropped, so a request for system or video memory gets the same
    // surface.
    const DWORD caps = d->ddsCaps.dwCaps & ~memoryCaps;

    DisplaySurface* s = new (std::nothrow) DisplaySurface;
    if (!s) return DDERR_OUTOFMEMORY;
    s->owner_ = this;
    // The surface's reference on the layer is taken before any failure path, because each
    // s->Release below runs the destructor that gives it back.
    AddRef();
    if (caps == DDSCAPS_PRIMARYSURFACE) {
        if (primary_) {
            s->Release();
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        }
        if (d->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) {
            s->Release();
            return DDERR_INVALIDPARAMS;
        }
        s->kind_ = DisplaySurface::Kind::Primary;
        // The primary surface takes the screen's size, never a size from desc.
        s->width_ = GetSystemMetrics(SM_CXSCREEN);
        s->height_ = GetSystemMetrics(SM_CYSCREEN);
        primary_ = s;
        *out = s;
        return DD_OK;
    }
    const DWORD needed = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    HRESULT hr = DD_OK;
    // Once the memory caps are removed, the caps must be exactly the off-screen plain one.
    if (caps != DDSCAPS_OFFSCREENPLAIN) {
        hr = DDERR_INVALIDCAPS;
    } else if ((d->dwFlags & needed) != needed || d->dwWidth == 0 || d->dwHeight == 0 ||
               d->dwWidth > kMaxSide || d->dwHeight > kMaxSide) {
        hr = DDERR_INVALIDPARAMS;
    } else if (IsYv12(d->ddpfPixelFormat)) {
        s->kind_ = DisplaySurface::Kind::Yv12;
        s->width_ = static_cast<int>(d->dwWidth);
        s->height_ = static_cast<int>(d->dwHeight);
        // Luma rows are padded to a multiple of 16 bytes: width 721 gets pitch 736.
        s->pitch_ = (s->width_ + 15) & ~15;
        // Luma, then V and U of (height / 2) rows each with half the pitch,
        // one spare chroma row behind them for an odd height's last row.
        const size_t chroma = size_t(s->pitch_ / 2) * size_t(s->height_ / 2);
        // For 720 x 480 this is 345600 luma bytes, two 86400-byte chroma planes and a 360-byte
        // spare row, 518760 in all.
        const size_t bytes =
            size_t(s->pitch_) * size_t(s->height_) + 2 * chroma + size_t(s->pitch_ / 2);
        try {
            // The block is zero-filled, and a failed allocation becomes an error code rather than
            // an exception.
            s->planes_.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            hr = DDERR_OUTOFMEMORY;
        }
    } else if (IsRgb565(d->ddpfPixelFormat)) {
        s->kind_ = DisplaySurface::Kind::Rgb565;
        s->width_ = static_cast<int>(d->dwWidth);
        s->height_ = static_cast<int>(d->dwHeight);
        // DIB rows are padded to 4 bytes: width 321 needs 642 bytes and gets a pitch of 644.
        s->pitch_ = (s->width_ * 2 + 3) & ~3;
        struct {
            BITMAPINFOHEADER h;
            DWORD masks[3];
        } info = {};
        info.h.biSize = sizeof info.h;
        info.h.biWidth = s->width_;
        info.h.biHeight = -s->height_;  // top-down, as a locked surface is
        info.h.biPlanes = 1;
        info.h.biBitCount = 16;
        info.h.biCompression = BI_BITFIELDS;
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
        void* bits = nullptr;
        // A memory DC compatible with the screen, which holds the bitmap for GetDC and for BitBlt
        // onto the primary surface.
        s->memDc_ = CreateCompatibleDC(nullptr);
        s->bitmap_ = CreateDIBSection(s->memDc_, reinterpret_cast<BITMAPINFO*>(&info),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
        // On any failure Release runs the destructor, which frees whichever of the DC and the
        // bitmap was made.
        if (!s->memDc_ || !s->bitmap_ || !bits) {
            hr = DDERR_OUTOFMEMORY;
        } else {
            s->bits_ = static_cast<uint8_t*>(bits);
            // The DC's first bitmap is kept so the destructor can select it back before deleting
            // the DC.
            s->oldBitmap_ = SelectObject(s->memDc_, s->bitmap_);
        }
    } else {
        hr = DDERR_INVALIDPIXELFORMAT;
    }
    if (hr != DD_OK) {
        s->Release();
        return hr;
    }
    *out = s;
    return DD_OK;
}

// ---------------------------------------------------------------- clipper

ULONG DisplayClipper::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT DisplayClipper::SetHWnd(DWORD flags, HWND window) {
    if (flags) return DDERR_INVALIDPARAMS;
    // A null window is accepted and unbinds the clipper, so blits then go to the whole screen.
    if (window && !IsWindow(window)) return DDERR_INVALIDPARAMS;
    window_ = window;
    return DD_OK;
}

// ---------------------------------------------------------------- surface

DisplaySurface::~DisplaySurface() {
    // The clipper is released first. The bitmap is then selected out before the DC and the bitmap
    // are deleted, and the layer reference goes last, because releasing it may delete the layer.
    if (clipper_) clipper_->Release();
    if (memDc_) {
        if (oldBitmap_) SelectObject(memDc_, oldBitmap_);
        DeleteDC(memDc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (owner_) {
        // Clearing the uncounted pointer lets a new primary surface be made.
        if (owner_->primary_ == this) owner_->primary_ = nullptr;
        owner_->Release();
    }
}

ULONG DisplaySurface::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT DisplaySurface::SetClipper(DisplayClipper* clipper) {
    // AddRef comes before Release, so setting the clipper already held cannot drop its count to
    // zero in between.
    if (clipper) clipper->AddRef();
    if (clipper_) clipper_->Release();
    clipper_ = clipper;
    return DD_OK;
}

HRESULT DisplaySurface::Lock(RECT* rect, DDSURFACEDESC* d, DWORD, HANDLE) {
    // Only whole-surface locks are accepted; the flags and the event are ignored.
    if (!d || d->dwSize != sizeof(DDSURFACEDESC) || rect) return DDERR_INVALIDPARAMS;
    if (kind_ == Kind::Primary) return DDERR_UNSUPPORTED;
    // A surface that is locked or has its DC out cannot be locked until Unlock or ReleaseDC.
    if (locked_ || dcOut_) return DDERR_SURFACEBUSY;
    if (kind_ == Kind::Rgb565) GdiFlush();  // GDI's pending drawing lands first
    std::memset(d, 0, sizeof *d);
    d->dwSize = sizeof *d;
    d->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    d->dwWidth = static_cast<DWORD>(width_);
    d->dwHeight = static_cast<DWORD>(height_);
    d->lPitch = pitch_;
    d->lpSurface = kind_ == Kind::Yv12 ? static_cast<void*>(planes_.data()) : bits_;
    d->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    if (kind_ == Kind::Yv12) {
        d->ddpfPixelFormat.dwFlags = DDPF_FOURCC;
        d->ddpfPixelFormat.dwFourCC = MAKEFOURCC('Y', 'V', '1', '2');
    } else {
        d->ddpfPixelFormat.dwFlags = DDPF_RGB;
        d->ddpfPixelFormat.dwRGBBitCount = 16;
        d->ddpfPixelFormat.dwRBitMask = 0xF800;
        d->ddpfPixelFormat.dwGBitMask = 0x07E0;
        d->ddpfPixelFormat.dwBBitMask = 0x001F;
    }
    locked_ = true;
    return DD_OK;
}

HRESULT DisplaySurface::Unlock(void*) {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

HRESULT DisplaySurface::GetDC(HDC* dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    // Only the RGB surface has a memory DC to hand out.
    if (kind_ != Kind::Rgb565) return DDERR_UNSUPPORTED;
    if (locked_ || dcOut_) return DDERR_SURFACEBUSY;
    dcOut_ = true;
    *dc = memDc_;
    return DD_OK;
}

HRESULT DisplaySurface::ReleaseDC(HDC dc) {
    // Only the DC that was handed out is taken back, and only once.
    if (!dcOut_ || dc != memDc_) return DDERR_INVALIDPARAMS;
    // Flushes GDI so text drawn on the DC is in bits_ before Blt or Lock reads the memory
    // directly.
    GdiFlush();
    dcOut_ = false;
    return DD_OK;
}

HRESULT DisplaySurface::Blt(RECT* dstRect, DisplaySurface* src, RECT* srcRect, DWORD flags,
                            DDBLTFX*) {
    if (!src) return DDERR_INVALIDPARAMS;  // no colour fills
    // Only DDBLT_WAIT is accepted; the work is finished before Blt returns, so the flag changes
    // nothing.
    if (flags & ~DWORD(DDBLT_WAIT)) return DDERR_UNSUPPORTED;
    if (locked_ || dcOut_ || src->locked_ || src->dcOut_) return DDERR_SURFACEBUSY;
    const RECT srcBounds = {0, 0, src->width_, src->height_};
    const RECT dstBounds = {0, 0, width_, height_};
    RECT s = srcRect ? *srcRect : srcBounds;
    RECT d = dstRect ? *dstRect : dstBounds;
    // Empty or inverted rectangles are refused before any clipping.
    if (Width(s) <= 0 || Height(s) <= 0 || Width(d) <= 0 || Height(d) <= 0)
        return DDERR_INVALIDRECT;
    if (Width(s) != Width(d) || Height(s) != Height(d)) {
        // Only a picture shrunk into the RGB surface.
        if (kind_ != Kind::Rgb565 || src->kind_ != Kind::Yv12 || Width(d) > Width(s) ||
            Height(d) > Height(s))
            return DDERR_UNSUPPORTED;
        // A shrunk source is not clipped, so it must lie within its surface; the destination is
        // cut in ShrinkFromYv12.
        if (s.left < 0 || s.top < 0 || s.right > src->width_ || s.bottom > src->height_)
            return DDERR_INVALIDRECT;
        return ShrinkFromYv12(d, *src, s);
    }
    if (kind_ == Kind::Rgb565 && src->kind_ == Kind::Yv12) {
        // A pair clipped to nothing succeeds without drawing.
        if (!ClipPair(d, s, &dstBounds, srcBounds)) return DD_OK;
        return ConvertFromYv12(d, *src, s);
    }
    if (kind_ == Kind::Primary && src->kind_ == Kind::Rgb565) {
        // The screen and the clipper's window cut the destination (GDI).
        if (!ClipPair(d, s, nullptr, srcBounds)) return DD_OK;
        return BltToPrimary(d, *src, s);
    }
    // Every other pairing, such as RGB to RGB or anything into YV12, is refused.
    return DDERR_UNSUPPORTED;
}

HRESULT DisplaySurface::ConvertFromYv12(const RECT& d, const DisplaySurface& src, const RECT& s) {
    // Pending GDI drawing on this surface is flushed so it cannot land over the rows written
    // below.
    GdiFlush();
    const int pitch = src.pitch_;
    const uint8_t* yPlane = src.planes_.data();
    // The planes lie as CreateSurface laid them out: V after the luma, then U after V.
    const uint8_t* vPlane = yPlane + size_t(pitch) * size_t(src.height_);
    const uint8_t* uPlane = vPlane + size_t(pitch / 2) * size_t(src.height_ / 2);
    // Whole chroma pairs: columns from an even one, an even count.
    const int x0 = s.left & ~1;
    // For s.left 3 and s.right 8, x0 is 2 and n is 6, so columns 2 to 7 are converted and cut
    // drops the first 2 bytes of each row.
    const int n = (s.right - x0 + 1) & ~1;
    const size_t rowBytes = size_t(n) * 2;
    // The row buffer only grows and is reused across calls.
    if (pairRows_.size() < 2 * rowBytes) pairRows_.resize(2 * rowBytes);
    uint8_t* row0 = pairRows_.data();
    uint8_t* row1 = row0 + rowBytes;
    const int cut = (s.left - x0) * 2;
    const size_t copy = size_t(Width(s)) * 2;
    // Each chroma row serves two luma rows, so rows are converted in pairs, starting from the even
    // row at or above s.top.
    for (int y = s.top & ~1; y < s.bottom; y += 2) {
        const uint8_t* y0 = yPlane + size_t(y) * size_t(pitch) + x0;
        // The last row of an odd height has no partner, so that row is converted twice.
        const uint8_t* y1 = y + 1 < src.height_ ? y0 + pitch : y0;
        const size_t c = size_t(y / 2) * size_t(pitch / 2) + size_t(x0 / 2);
        VideoYuvToRgbKernel565(row0, row1, y0, y1, uPlane + c, vPlane + c, n);
        for (int k = 0; k < 2; ++k) {
            const int sy = y + k;
            // Drops the row of a pair that lies outside s: the first row when s.top is odd, the
            // second when s.bottom is.
            if (sy < s.top || sy >= s.bottom) continue;
            // After ClipPair, d and s are the same size, so source row sy lands at d.top + sy -
            // s.top.
            uint8_t* out = bits_ + size_t(d.top + sy - s.top) * size_t(pitch_) + size_t(d.left) * 2;
            std::memcpy(out, (k ? row1 : row0) + cut, copy);
        }
    }
    return DD_OK;
}

HRESULT DisplaySurface::ShrinkFromYv12(const RECT& d, const DisplaySurface& src, const RECT& s) {
    // The part of the destination on this surface.
    const RECT shown = {std::max<LONG>(d.left, 0), std::max<LONG>(d.top, 0),
                        std::min<LONG>(d.right, width_), std::min<LONG>(d.bottom, height_)};
    // d may reach past the surface; shown is the part that lies on it, and if none does there is
    // nothing to draw.
    if (Width(shown) <= 0 || Height(shown) <= 0) return DD_OK;
    GdiFlush();
    const int pitch = src.pitch_;
    const uint8_t* yPlane = src.planes_.data();
    const uint8_t* vPlane = yPlane + size_t(pitch) * size_t(src.height_);
    const uint8_t* uPlane = vPlane + size_t(pitch / 2) * size_t(src.height_ / 2);
    // An odd origin uses the chroma of the pair it falls in.
    const size_t chroma = size_t(s.top / 2) * size_t(pitch / 2) + size_t(s.left / 2);
    const PlanarPicture picture = {yPlane + size_t(s.top) * size_t(pitch) + size_t(s.left),
                                   uPlane + chroma, vPlane + chroma, pitch};
    uint8_t* out = bits_ + size_t(shown.top) * size_t(pitch_) + size_t(shown.left) * 2;
    // The scaler gets the whole scaled size plus the visible part relative to d. The picture is
    // therefore shrunk as a whole, and only shown's rows and columns are written, starting at out.
    // A false result maps to out of memory.
    const bool done = scaler_.ToRgb565(picture, Width(s), Height(s), Width(d), Height(d),
                                       shown.left - d.left, shown.top - d.top, shown.right - d.left,
                                       shown.bottom - d.top, out, pitch_);
    return done ? DD_OK : DDERR_OUTOFMEMORY;
}

HRESULT DisplaySurface::BltToPrimary(const RECT& d, DisplaySurface& src, const RECT& s) {
    HWND window = clipper_ ? clipper_->window() : nullptr;
    // A window destroyed after SetHWnd makes the blit fail.
    if (window && !IsWindow(window)) return DDERR_INVALIDOBJECT;
    POINT origin = {0, 0};
    HDC dc;
    if (window) {
        // The window's own DC (its frame included, as its screen rectangle
        // is) clips to the part of the window that shows.
        RECT w;
        if (!GetWindowRect(window, &w)) return DDERR_INVALIDOBJECT;
        // d is in screen coordinates and a window DC's origin is the window's top-left corner, so
        // that corner is subtracted below.
        origin = {w.left, w.top};
        dc = GetWindowDC(window);
    } else {
        // Without a window the screen DC is used, and its coordinates are already the screen's.
        dc = ::GetDC(nullptr);
    }
    if (!dc) return DDERR_GENERIC;
    const BOOL ok = BitBlt(dc, d.left - origin.x, d.top - origin.y, Width(d), Height(d), src.memDc_,
                           s.left, s.top, SRCCOPY);
    ::ReleaseDC(window, dc);
    return ok ? DD_OK : DDERR_GENERIC;
}
