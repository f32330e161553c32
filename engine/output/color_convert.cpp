// Colour conversion routines; plain C++ that any compiler vectorises.
#include "engine/output/color_convert.h"
#include "engine/player_result.h"

#include <cstring>

namespace {

// Pins an int to 0..255; the YUV to RGB and RGB to YUV paths all overshoot both ends before the
// shift or divide, e.g. -20 becomes 0 and 300 becomes 255.
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Copies h rows of w bytes between planes whose pitches may differ.
void PlaneCopy(uint8_t* d, int ds, const uint8_t* s, int ss, int w, int h) {
    // When both pitches equal the width the rows are back to back, so one memcpy of w * h bytes
    // does the whole plane.
    if (w == ds && w == ss) {
        memcpy(d, s, size_t(w) * h);
        return;
    }
    for (int r = 0; r < h; ++r) memcpy(d + size_t(r) * ds, s + size_t(r) * ss, size_t(w));
}

// Whole row pairs only: the chroma plane has h / 2 rows, so an odd last
// row has no chroma of its own.
void ToPacked(uint8_t* dst, int ds, const PlanarPicture* p, int w, int h, int y0o, int y1o, int uo,
              int vo) {
    // Chroma rows are half the luma stride, and each chroma row serves two luma rows, hence r / 2.
    int cs = p->stride / 2;
    for (int r = 0; r < (h & ~1); ++r) {
        const uint8_t* y = p->y + size_t(r) * p->stride;
        const uint8_t* u = p->u + size_t(r / 2) * cs;
        const uint8_t* v = p->v + size_t(r / 2) * cs;
        uint8_t* d = dst + size_t(r) * ds;
        // Each pixel pair becomes four bytes at 2 * x, and the four offsets place Y0, Y1, U and V
        // in that group, e.g. YUY2 passes 0, 2, 1, 3 for Y U Y V; an odd last column is not
        // written.
        for (int x = 0; x + 1 < w; x += 2) {
            d[2 * x + y0o] = y[x];
            d[2 * x + y1o] = y[x + 1];
            d[2 * x + uo] = u[x / 2];
            d[2 * x + vo] = v[x / 2];
        }
    }
}

struct Rgb {
    int r, g, b;
};

// Y is scaled by 64 and the sums are shifted back by 6, so the coefficients carry six fractional
// bits; with u = v = 0, y = 100 gives 6400 >> 6 = 100 for all three channels.
inline Rgb YuvToRgb(int y, int u, int v) {
    int yy = y * 64;
    return {Clamp255((yy + 101 * v) >> 6), Clamp255((yy - (12 * u + 30 * v)) >> 6),
            Clamp255((yy + 119 * u) >> 6)};
}

// Video-range BT.601 (Y 16..235, chroma 16..240 about 128), as display
// hardware converts a "YV12" picture: 8 fractional bits, rounded.
inline Rgb VideoYuvToRgb(int y, int u, int v) {
    // The +128 rounds the >> 8; y = 16 gives 128 >> 8 = 0 and y = 235 gives (298 * 219 + 128) >> 8
    // = 255, with chroma at zero.
    const int c = 298 * (y - 16) + 128;
    return {Clamp255((c + 409 * v) >> 8), Clamp255((c - (100 * u + 208 * v)) >> 8),
            Clamp255((c + 516 * u) >> 8)};
}

template <int kBytes, int kBits>
inline void Store(uint8_t* d, Rgb c) {
    // kBytes and kBits are template constants, so each instance keeps one branch. For 565, r &
    // 0xF8 << 8 puts red's top five bits in bits 11 to 15, green's top six go to bits 5 to 10 and
    // blue's top five to bits 0 to 4, so pure red is 0xF800; the 555 form shifts red one less and
    // keeps five green bits.
    if (kBytes == 2) {
        uint16_t p;
        if (kBits == 16)
            p = uint16_t((c.r & 0xF8) << 8 | (c.g << 3 & 0x7E0) | c.b >> 3);
        else
            p = uint16_t((c.r & 0xF8) << 7 | (c.g << 2 & 0x3E0) | c.b >> 3);
        // memcpy stores the pixel in host byte order and needs no 2-byte alignment of d.
        memcpy(d, &p, 2);
    } else {
        // Bytes go out as B, G, R, and the 32-bit form adds a zero fourth byte.
        d[0] = uint8_t(c.b);
        d[1] = uint8_t(c.g);
        d[2] = uint8_t(c.r);
        if (kBytes == 4) d[3] = 0;
    }
}

template <int kBytes, int kBits, Rgb (*kToRgb)(int, int, int) = YuvToRgb>
void Kernel(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
            const uint8_t* v, int width) {
    // Column pairs: each chroma sample serves two pixels of both rows.
    for (int x = 0; x + 2 <= width; x += 2) {
        // Chroma is centred on zero here, giving -128..127, so the converters take signed u and v.
        int cu = int16_t(u[x / 2] - 128), cv = int16_t(v[x / 2] - 128);
        for (int j = 0; j < 2; ++j) {
            int i = x + j;
            Store<kBytes, kBits>(d0 + i * kBytes, kToRgb(y0[i], cu, cv));
            Store<kBytes, kBits>(d1 + i * kBytes, kToRgb(y1[i], cu, cv));
        }
    }
}

typedef void (*KernelFn)(uint8_t*, uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                         const uint8_t*, int);

// Runs the kernel once per luma row pair, h / 2 times, advancing two luma rows, one chroma row and
// two destination rows each time; an odd last row is left as it was.
void Drive(KernelFn k, uint8_t* dst, int ds, const PlanarPicture* p, int w, int h) {
    const uint8_t* y = p->y;
    const uint8_t* u = p->u;
    const uint8_t* v = p->v;
    for (int r = 0; r < h / 2; ++r) {
        k(dst, dst + ds, y, y + p->stride, u, v, w);
        dst += 2 * ds;
        y += 2 * p->stride;
        u += p->stride / 2;
        v += p->stride / 2;
    }
}

}  // namespace

// Chroma is copied at half the width, height and both pitches, so w = 5 copies 2 chroma bytes per
// row.
void ColorConvert_I420ToI420(uint8_t* dy, uint8_t* du, uint8_t* dv, int ds, const PlanarPicture* s,
                             int w, int h) {
    PlaneCopy(dy, ds, s->y, s->stride, w, h);
    PlaneCopy(du, ds / 2, s->u, s->stride / 2, w / 2, h / 2);
    PlaneCopy(dv, ds / 2, s->v, s->stride / 2, w / 2, h / 2);
}

void ColorConvert_I420ToYV12(uint8_t* dy, uint8_t* du, uint8_t* dv, int ds, const PlanarPicture* s,
                             int w, int h) {
    // Passing dv where du is expected writes the source U into the V plane and V into the U plane,
    // which gives the YV12 plane order.
    ColorConvert_I420ToI420(dy, dv, du, ds, s, w, h);
}

void ColorConvert_I420ToYUY2(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    ToPacked(d, ds, s, w, h, 0, 2, 1, 3);
}
void ColorConvert_I420ToUYVY(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    ToPacked(d, ds, s, w, h, 1, 3, 0, 2);
}
void ColorConvert_I420ToYVYU(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    ToPacked(d, ds, s, w, h, 0, 2, 3, 1);
}

void YuvToRgbKernel565(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                       const uint8_t* u, const uint8_t* v, int w) {
    Kernel<2, 16>(d0, d1, y0, y1, u, v, w);
}
void VideoYuvToRgbKernel565(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                            const uint8_t* u, const uint8_t* v, int w) {
    Kernel<2, 16, VideoYuvToRgb>(d0, d1, y0, y1, u, v, w);
}
void YuvToRgbKernel555(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                       const uint8_t* u, const uint8_t* v, int w) {
    Kernel<2, 15>(d0, d1, y0, y1, u, v, w);
}
void YuvToRgbKernel24(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                      const uint8_t* u, const uint8_t* v, int w) {
    Kernel<3, 24>(d0, d1, y0, y1, u, v, w);
}
void YuvToRgbKernel32(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                      const uint8_t* u, const uint8_t* v, int w) {
    Kernel<4, 32>(d0, d1, y0, y1, u, v, w);
}

void ColorConvert_I420ToRgb565(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    Drive(YuvToRgbKernel565, d, ds, s, w, h);
}
void ColorConvert_VideoI420ToRgb565(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    Drive(VideoYuvToRgbKernel565, d, ds, s, w, h);
}
void ColorConvert_I420ToRgb555(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    Drive(YuvToRgbKernel555, d, ds, s, w, h);
}
void ColorConvert_I420ToRgb24(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    Drive(YuvToRgbKernel24, d, ds, s, w, h);
}
void ColorConvert_I420ToRgb32(uint8_t* d, int ds, const PlanarPicture* s, int w, int h) {
    Drive(YuvToRgbKernel32, d, ds, s, w, h);
}

void ColorConvert_PlanarToRgb(uint8_t* d, int ds, int depth, const PlanarPicture* s, int w, int h) {
    if (depth == 32)
        ColorConvert_I420ToRgb32(d, ds, s, w, h);
    else if (depth == 24)
        ColorConvert_I420ToRgb24(d, ds, s, w, h);
    else
        ColorConvert_I420ToRgb565(d, ds, s, w, h);
}

// Both do nothing; Dispatch calls ColorConvert_None for a source format of 0.
void ColorConvert_None(void) {}
void ColorConvert_Scale(void) {}

namespace {

const int32_t kDispatchFail = PLAYER_E_FAIL;

// Any depth other than 32 or 24 counts as 2 bytes, matching the 565 default of
// ColorConvert_PlanarToRgb.
int RgbBytes(uint32_t depth) { return depth == 32 ? 4 : depth == 24 ? 3 : 2; }

bool IsPacked(uint32_t f) {
    return f == COLOR_FOURCC_YUY2 || f == COLOR_FOURCC_UYVY || f == COLOR_FOURCC_YVYU;
}
bool IsPlanar(uint32_t f) { return f == COLOR_FOURCC_I420 || f == COLOR_FOURCC_YV12; }

}  // namespace

// Computes the same layout that Dispatch writes into, so a caller can size the destination block
// and its pitch from here.
uint32_t ColorConvert_TargetLayout(uint32_t target, uint32_t depth, int w, int h, int* stride) {
    if (stride) *stride = 0;
    if (w <= 0 || h <= 0) return 0;
    size_t pitch, size;
    if (target == COLOR_FOURCC_RGB) {
        // Example: w = 3 at depth 24 gives 9 bytes, rounded up to 12.
        pitch = (size_t(w) * RgbBytes(depth) + 3) & ~size_t(3);  // DIB rows: whole words
        size = pitch * size_t(h);
    } else if (IsPacked(target)) {
        pitch = size_t(w) * 2;
        size = pitch * size_t(h);
    } else if (IsPlanar(target)) {
        // The pitch is made even so its half covers w / 2 chroma bytes; w = 5, h = 5 gives pitch
        // 6, chroma pitch 3 and size 30 + 2 * 3 * 2 = 42.
        pitch = (size_t(w) + 1) & ~size_t(1);  // chroma pitch pitch / 2 holds w / 2
        size = pitch * size_t(h) + 2 * (pitch / 2) * size_t(h / 2);
    } else {
        return 0;
    }
    // Sizes above 0x7FFFFFFF give 0, which keeps the pitch inside an int and the size inside a
    // signed 32-bit count.
    if (size > 0x7FFFFFFFu) return 0;
    if (stride) *stride = static_cast<int>(pitch);
    return static_cast<uint32_t>(size);
}

int32_t ColorConvert_Dispatch(uint32_t source, const PlanarPicture* src, int sw, int sh,
                              uint32_t target, uint32_t depth, uint8_t* dst, int ds, int dw,
                              int dh) {
    // A source format of 0 returns success before any pointer or size is checked.
    if (source == 0) {
        ColorConvert_None();
        return 0;
    }
    if (!src || !src->y || !src->u || !src->v || !dst || sw <= 0 || sh <= 0) return kDispatchFail;
    if (src->stride < sw) return kDispatchFail;
    // No scaling: the target size must equal the source size.
    if (dw != sw || dh != sh) return kDispatchFail;
    if (target == COLOR_FOURCC_RGB) {
        // The destination pitch must hold one full row at the depth's byte count, e.g. sw = 10 at
        // depth 24 needs 30.
        if (ds < sw * RgbBytes(depth)) return kDispatchFail;
        ColorConvert_PlanarToRgb(dst, ds, static_cast<int>(depth), src, sw, sh);
        return 0;
    }
    if (IsPacked(target)) {
        if (ds < 2 * sw) return kDispatchFail;
        if (target == COLOR_FOURCC_YUY2)
            ColorConvert_I420ToYUY2(dst, ds, src, sw, sh);
        else if (target == COLOR_FOURCC_UYVY)
            ColorConvert_I420ToUYVY(dst, ds, src, sw, sh);
        else
            ColorConvert_I420ToYVYU(dst, ds, src, sw, sh);
        return 0;
    }
    if (IsPlanar(target)) {
        if (ds < sw || ds / 2 < sw / 2) return kDispatchFail;
        // The chroma planes follow sh luma rows at pitch ds, then sh / 2 rows at ds / 2, the
        // layout ColorConvert_TargetLayout describes.
        uint8_t* c0 = dst + size_t(ds) * sh;
        uint8_t* c1 = c0 + size_t(ds / 2) * (sh / 2);
        if (target == COLOR_FOURCC_I420)
            ColorConvert_I420ToI420(dst, c0, c1, ds, src, sw, sh);
        else
            ColorConvert_I420ToYV12(dst, c0, c1, ds, src, sw, sh);  // V lands first
        return 0;
    }
    return kDispatchFail;
}

void ColorConvert_SwapChromaPlanes(uint8_t* dst, const uint8_t* src, int w, int h) {
    // Tight 4:2:0: each chroma plane is a quarter of the luma size, and the two chroma planes are
    // written in reversed order.
    size_t ys = size_t(w) * h, cs = ys / 4;
    memcpy(dst, src, ys);
    memcpy(dst + ys, src + ys + cs, cs);
    memcpy(dst + ys + cs, src + ys, cs);
}

void ColorConvert_UYVYToI422(uint8_t* dst, const uint8_t* src, int w, int h) {
    uint8_t* u = dst + size_t(w) * h;
    uint8_t* v = u + size_t(w / 2) * h;
    for (int r = 0; r < h; ++r) {
        // Source rows are 2 * w bytes of U Y V Y groups, each giving two luma samples and one U
        // and one V; the output planes are Y (w x h), then U and V of (w / 2) x h each.
        const uint8_t* s = src + size_t(r) * 2 * w;
        uint8_t* y = dst + size_t(r) * w;
        for (int x = 0; x < w / 2; ++x) {
            u[size_t(r) * (w / 2) + x] = s[4 * x];
            y[2 * x] = s[4 * x + 1];
            v[size_t(r) * (w / 2) + x] = s[4 * x + 2];
            y[2 * x + 1] = s[4 * x + 3];
        }
    }
}

void ColorConvert_Planar420To410(uint8_t* dst, const uint8_t* src, int w, int h) {
    size_t ys = size_t(w) * h;
    memcpy(dst, src, ys);
    int cw = w / 2, ch = h / 2, qw = w / 4, qh = h / 4;
    for (int p = 0; p < 2; ++p) {
        const uint8_t* s = src + ys + size_t(p) * cw * ch;
        uint8_t* d = dst + ys + size_t(p) * qw * qh;
        for (int r = 0; r < qh; ++r)
            for (int x = 0; x < qw; ++x) {
                // Averages each 2 x 2 chroma block with truncation, e.g. 10, 11, 12, 13 gives 46
                // >> 2 = 11.
                const uint8_t* a = s + size_t(2 * r) * cw + 2 * x;
                d[size_t(r) * qw + x] = uint8_t((a[0] + a[1] + a[cw] + a[cw + 1]) >> 2);
            }
    }
}

void ColorConvert_Planar410To420(uint8_t* dst, const uint8_t* src, int w, int h) {
    size_t ys = size_t(w) * h;
    memcpy(dst, src, ys);
    int cw = w / 2, ch = h / 2, qw = w / 4, qh = h / 4;
    for (int p = 0; p < 2; ++p) {
        const uint8_t* s = src + ys + size_t(p) * qw * qh;
        uint8_t* d = dst + ys + size_t(p) * cw * ch;
        for (int r = 0; r < ch; ++r)
            for (int x = 0; x < cw; ++x) {
                // Each quarter sample is repeated over a 2 x 2 block; the index is capped at the
                // last quarter row or column for sizes that do not divide by 4, and chroma is 128
                // when the quarter plane is empty, as for w < 4.
                int sr = r / 2 < qh ? r / 2 : qh - 1, sx = x / 2 < qw ? x / 2 : qw - 1;
                d[size_t(r) * cw + x] = (qw > 0 && qh > 0) ? s[size_t(sr) * qw + sx] : 128;
            }
    }
}

void ColorConvert_HalveChromaRows(uint8_t* p, int w, int h) {
    // Works in place: row r is written only after rows 2r and 2r + 1 are read, and the rows still
    // to be read lie above any row written.
    for (int r = 0; r < h / 2; ++r)
        for (int x = 0; x < w; ++x)
            p[size_t(r) * w + x] =
                uint8_t((p[size_t(2 * r) * w + x] + p[size_t(2 * r + 1) * w + x]) >> 1);
}

void ColorConvert_HalveChromaColumns(uint8_t* p, int w, int h) {
    // The output pitch shrinks to w / 2 in place; each write lands at or before the bytes it
    // reads, and later reads lie further on.
    int hw = w / 2;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < hw; ++x)
            p[size_t(r) * hw + x] =
                uint8_t((p[size_t(r) * w + 2 * x] + p[size_t(r) * w + 2 * x + 1]) >> 1);
}

void ColorConvert_HalveChromaBoth(uint8_t* p, int w, int h) {
    // Rows first leave h / 2 rows at pitch w, which the column pass then narrows to w / 2 columns.
    ColorConvert_HalveChromaRows(p, w, h);
    ColorConvert_HalveChromaColumns(p, w, h / 2);
}

void Rgb565ToI420(uint8_t* dst, const uint16_t* src, int w, int h) {
    uint8_t* du = dst + size_t(w) * h;
    uint8_t* dv = du + size_t(w) * h / 4;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            uint16_t p = src[size_t(r) * w + x];
            // Each field is shifted up to 8 bits with zero low bits, so full red is 248 rather
            // than 255.
            int R = (p >> 11 & 31) << 3, G = (p >> 5 & 63) << 2, B = (p & 31) << 3;
            // The luma weights add up to 256, so grey in gives equal luma out before truncation.
            dst[size_t(r) * w + x] = uint8_t((77 * R + 150 * G + 29 * B) / 256);
            // Chroma is taken from the top-left pixel of each 2 x 2 block only, not averaged.
            if (!(r & 1) && !(x & 1) && r + 1 < h + 1 && x / 2 < w / 2 && r / 2 < h / 2) {
                int U = (112 * B - 74 * G - 38 * R) / 256 + 128;
                int V = (157 * R - 132 * G - 26 * B) / 256 + 128;
                du[size_t(r / 2) * (w / 2) + x / 2] = Clamp255(U);
                dv[size_t(r / 2) * (w / 2) + x / 2] = uint8_t(V > 255 ? 255 : V < 0 ? 0 : V);
            }
        }
}

void Rgb24ToI420(uint8_t* dst, const uint8_t* src, int w, int h) {
    uint8_t* du = dst + size_t(w) * h;
    uint8_t* dv = du + size_t(w) * h / 4;
    for (int r = 0; r < h; ++r) {
        // Source rows run bottom-up at a pitch of exactly 3 * w bytes, so output row r reads
        // source row h - 1 - r.
        const uint8_t* row = src + size_t(h - 1 - r) * 3 * w;  // bottom-up
        for (int x = 0; x < w; ++x) {
            int B = row[3 * x], G = row[3 * x + 1], R = row[3 * x + 2];
            dst[size_t(r) * w + x] = uint8_t((54 * R + 183 * G + 18 * B) / 256);
            if (!(r & 1) && !(x & 1) && x / 2 < w / 2 && r / 2 < h / 2) {
                du[size_t(r / 2) * (w / 2) + x / 2] =
                    Clamp255((128 * B - 99 * G - 29 * R) / 256 + 128);
                dv[size_t(r / 2) * (w / 2) + x / 2] =
                    Clamp255((128 * R - 117 * G - 12 * B) / 256 + 128);
            }
        }
    }
}
