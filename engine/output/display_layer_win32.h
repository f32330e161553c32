// The display services of the video output, built on GDI: a DirectDraw-
// shaped object that makes a primary surface (the screen), planar "YV12" and
// RGB 5-6-5 off-screen surfaces in memory, and a clipper bound to a window.
//
// The output needs no more of a display than this: a picture-sized planar
// surface to copy a picture into, a conversion from it into an RGB surface
// with a device context for the text, and a copy of that into a window,
// limited to the window. Done with GDI, the picture reaches a child control
// the same way the dialog around it paints, so the two never hide each
// other; no display driver's overlay or 3-D surface is involved.
//
// The calls keep DirectDraw's names, arguments and result codes (from the
// toolchain's <ddraw.h>), so the output reads as it would over the
// platform's objects. Only what the output uses is offered; anything else is
// refused with DDERR_UNSUPPORTED or DDERR_INVALIDPARAMS.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <vector>

#include "engine/output/picture_scaler.h"

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

class DisplayClipper;
class DisplaySurface;

// The display object: the cooperative level, the capabilities and the
// factory of surfaces and clippers. Reference counted; Release at zero
// deletes it (surfaces and clippers live on their own counts).
class DisplayLayer {
public:
    ULONG AddRef() { return ++refs_; }
    ULONG Release();
    // Only the normal level, with or without a window.
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    // Either record may be null; a given one needs its size field set to the
    // size of a DDCAPS record.
    HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation);
    // A primary surface (caps DDSCAPS_PRIMARYSURFACE only, one per object
    // at a time), or an off-screen plain surface with width, height and a
    // pixel format of FourCC "YV12" or RGB 16 bits 5-6-5.
    HRESULT CreateSurface(DDSURFACEDESC* desc, DisplaySurface** out, IUnknown* outer);
    HRESULT CreateClipper(DWORD flags, DisplayClipper** out, IUnknown* outer);

private:
    friend HRESULT DisplayLayerCreate(GUID*, DisplayLayer**, IUnknown*);
    friend class DisplaySurface;
    DisplayLayer() = default;
    ULONG refs_ = 1;
    DisplaySurface* primary_ = nullptr;  // not counted: the surface clears it
};

// Clips blits to the primary surface to one window.
class DisplayClipper {
public:
    ULONG AddRef() { return ++refs_; }
    ULONG Release();
    HRESULT SetHWnd(DWORD flags, HWND window);
    HWND window() const { return window_; }

private:
    friend class DisplayLayer;
    DisplayClipper() = default;
    ULONG refs_ = 1;
    HWND window_ = nullptr;
};

class DisplaySurface {
public:
    enum class Kind { Primary, Yv12, Rgb565 };

    ULONG AddRef() { return ++refs_; }
    ULONG Release();
    // Holds a reference to the clipper; null removes it.
    HRESULT SetClipper(DisplayClipper* clipper);
    // The whole surface (rect must be null) of an off-screen surface;
    // lpSurface and lPitch are set in desc. "YV12": height luma rows of
    // the pitch, then the V and the U plane with half the pitch.
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event);
    HRESULT Unlock(void* rect);
    // Flags 0 or DDBLT_WAIT:
    //   RGB <- YV12     converts the picture (BT.601 video range); a
    //                   destination smaller than the source shrinks it
    //                   (picture_scaler.h), any other size difference is
    //                   refused; a shrunk source lies inside its surface;
    //   primary <- RGB  copies it onto the screen, same size only.
    // Rectangles may reach past the destination's edges: what lies outside
    // is cut off (on the primary surface, by the clipper's window, or by the
    // screen without one). Null rectangles mean the whole surface.
    HRESULT Blt(RECT* dstRect, DisplaySurface* src, RECT* srcRect, DWORD flags, DDBLTFX* fx);
    // The device context of an RGB surface, for drawing on it with GDI.
    HRESULT GetDC(HDC* dc);
    HRESULT ReleaseDC(HDC dc);

private:
    friend class DisplayLayer;
    DisplaySurface() = default;
    ~DisplaySurface();
    HRESULT BltToPrimary(const RECT& dst, DisplaySurface& src, const RECT& srcRect);
    HRESULT ConvertFromYv12(const RECT& dst, const DisplaySurface& src, const RECT& srcRect);
    HRESULT ShrinkFromYv12(const RECT& dst, const DisplaySurface& src, const RECT& srcRect);

    ULONG refs_ = 1;
    Kind kind_ = Kind::Primary;
    DisplayLayer* owner_ = nullptr;
    DisplayClipper* clipper_ = nullptr;
    int width_ = 0, height_ = 0;
    int pitch_ = 0;
    bool locked_ = false;
    bool dcOut_ = false;
    // "YV12": the planes in one block.
    std::vector<uint8_t> planes_;
    // RGB: a top-down DIB section selected into a memory DC.
    HDC memDc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    uint8_t* bits_ = nullptr;
    // Two converted rows of a picture, cut to the visible part.
    std::vector<uint8_t> pairRows_;
    // RGB: the shrinking conversion, with its tables for the last sizes.
    PictureScaler scaler_;
};

// In the place of DirectDrawCreate: the driver GUID must be null and the
// outer unknown too.
HRESULT DisplayLayerCreate(GUID* driver, DisplayLayer** out, IUnknown* outer);
