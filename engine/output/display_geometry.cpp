/*
 * Sizes and places a picture inside a rectangle. DisplayAspectForMode turns an aspect mode into
 * width over height, and FitRectKeepAspect uses that ratio in floating point. ComputeOutputRect
 * and FitPictureInArea instead compare shapes by cross-multiplying integers in 64 bits, so no
 * ratio is rounded. The functions share no state.
 */
#include "engine/output/display_geometry.h"

#include <cmath>

float DisplayAspectForMode(uint32_t mode, uint32_t width, uint32_t height) {
    switch (mode) {
        case VIDEO_ASPECT_4_3: return 1.33f;
        case VIDEO_ASPECT_16_9: return 1.78f;
        case VIDEO_ASPECT_185: return 1.85f;
        case VIDEO_ASPECT_235: return 2.35f;
        // Any other mode, the clamp, stretch and source modes among them, takes the picture's own
        // shape; a zero height gives 1 rather than a division by zero.
        default: return height ? float(width) / float(height) : 1.0f;
    }
}

void FitRectKeepAspect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t mode,
                       uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight) {
    *outWidth = *outHeight = 0;
    const double rw = double(right) - left, rh = double(bottom) - top;
    if (rw <= 0 || rh <= 0 || width == 0) return;
    const double aspect = DisplayAspectForMode(mode, width, height);
    // The picture's height when shown at the aspect: 720 pixels at 1.78 give about 404.5.
    const double shownHeight = width / aspect;
    // The smaller of the two scales makes both sides fit, and the other side leaves a border.
    const double scale = std::fmin(rw / width, rh / shownHeight);
    // The aspect is a float: a product a hair below a whole pixel counts as
    // that pixel (359.99998 is 360, not 356 after the rounding to 4).
    *outWidth = uint32_t(width * scale + 0.01) & ~3u;
    *outHeight = uint32_t(shownHeight * scale + 0.01) & ~3u;
}

OutputRect ComputeOutputRect(const OutputRectInput& in) {
    // Negative sizes count as 0, giving an empty rectangle.
    int64_t rw = in.width > 0 ? in.width : 0, rh = in.height > 0 ? in.height : 0;
    // A quarter turn swaps the sides, so both the fitting and the centring below work on the
    // turned rectangle.
    if (in.rotation == 1 || in.rotation == 3) {
        int64_t t = rw;
        rw = rh;
        rh = t;
    }
    int64_t w = rw, h = rh;
    uint64_t num = 0, den = 0;
    switch (in.aspectMode) {
        case VIDEO_ASPECT_CLAMP:
            // Clamp keeps no shape: each side is only capped at the source's, and num stays 0, so
            // the fitting is skipped.
            if (w > in.sourceWidth) w = in.sourceWidth;
            if (h > in.sourceHeight) h = in.sourceHeight;
            break;
        case VIDEO_ASPECT_STRETCH: break;
        case VIDEO_ASPECT_SOURCE: num = in.sourceWidth, den = in.sourceHeight; break;
        case VIDEO_ASPECT_4_3: num = 4, den = 3; break;
        case VIDEO_ASPECT_16_9: num = 16, den = 9; break;
        case VIDEO_ASPECT_185: num = 185, den = 100; break;
        case VIDEO_ASPECT_235: num = 235, den = 100; break;
        default: num = in.aspectWidth, den = in.aspectHeight; break;
    }
    // An aspect with a zero side has no shape to keep: the rectangle stays.
    if (num && den) {
        // Compares w/h with num/den without dividing: for 1920 x 1080 at 4:3, 5760 > 4320, so w
        // becomes 1080 * 4 / 3 = 1440.
        if (uint64_t(w) * den > uint64_t(h) * num)
            w = int64_t(uint64_t(h) * num / den);  // too wide: cut the width
        else
            h = int64_t(uint64_t(w) * den / num);  // too tall: cut the height
    }
    // Rounds each side down to a multiple of 16: 1080 becomes 1072, which is then centred 4 rows
    // down.
    w &= ~int64_t(15);
    h &= ~int64_t(15);
    OutputRect out;
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.x = int32_t(in.x + (rw - w) / 2);
    out.y = int32_t(in.y + (rh - h) / 2);
    return out;
}

void FitPictureInArea(int32_t areaWidth, int32_t areaHeight, uint32_t width, uint32_t height,
                      uint32_t* outWidth, uint32_t* outHeight) {
    *outWidth = *outHeight = 0;
    if (areaWidth <= 0 || areaHeight <= 0 || width == 0 || height == 0) return;
    const uint64_t aw = uint64_t(areaWidth), ah = uint64_t(areaHeight);
    // A picture that already fits is never enlarged.
    if (width <= aw && height <= ah) {
        *outWidth = width;
        *outHeight = height;
        return;
    }
    uint64_t w, h;
    // For 1920 x 1080 in 640 x 480, 921600 >= 691200, so w is 640 and h is (691200 + 960) / 1920 =
    // 360.
    if (uint64_t(width) * ah >= uint64_t(height) * aw) {  // the width fills the area
        w = aw;
        h = (uint64_t(height) * aw + width / 2) / width;
    } else {  // the height does
        h = ah;
        w = (uint64_t(width) * ah + height / 2) / height;
    }
    *outWidth = uint32_t(w < 1 ? 1 : w > aw ? aw : w);
    *outHeight = uint32_t(h < 1 ? 1 : h > ah ? ah : h);
}
