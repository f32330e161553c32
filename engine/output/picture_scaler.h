// Shrinks a planar 4:2:0 picture and converts it to RGB 5-6-5 on the way:
// the display's stretched blit, which shows a picture larger than its
// window at a size that fits. Each destination pixel is the average of the
// source area it covers (partly covered pixels by their share), so fine
// detail such as a number plate or a date stamp blends rather than breaks
// up, at any ratio. The planes are shrunk before the conversion, which then
// runs on the smaller picture only.
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/output/color_convert.h"

// The source pixels that each pixel of a line of `to` pixels covers when a
// line of `from` pixels is laid over it, with their weights in 1/16384
// (each pixel's add up to exactly 16384).
class AreaTaps {
public:
    // from and to at least 1.
    void Prepare(int from, int to);
    int from() const { return from_; }
    int to() const { return to_; }
    int first(int i) const { return first_[size_t(i)]; }
    int count(int i) const { return offset_[size_t(i) + 1] - offset_[size_t(i)]; }
    const uint16_t* weights(int i) const { return weights_.data() + offset_[size_t(i)]; }

    enum { kOne = 1 << 14 };

private:
    int from_ = 0, to_ = 0;
    std::vector<int32_t> first_, offset_;
    std::vector<uint16_t> weights_;
};

class PictureScaler {
public:
    // Shrinks the picture (srcWidth x srcHeight luma; chroma planes of
    // srcWidth / 2 x srcHeight / 2, pitch src.stride / 2, read no further:
    // a picture one pixel wide or high has none and shows without colour)
    // to dstWidth x dstHeight and writes the part of it in columns
    // [left, right) and rows [top, bottom) as RGB 5-6-5 (BT.601 video range,
    // as the display converts "YV12"): `dst` is that part's first pixel,
    // `dstPitch` bytes a row. All sizes at least 1; the part inside the
    // destination. The tables are kept for the next picture of the same
    // sizes. False when memory runs out (nothing written then).
    bool ToRgb565(const PlanarPicture& src, int srcWidth, int srcHeight, int dstWidth,
                  int dstHeight, int left, int top, int right, int bottom, uint8_t* dst,
                  int dstPitch);

private:
    bool Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
    // Destination row `row` of a plane: its taps down, then across.
    void ScaleRow(const uint8_t* plane, int pitch, const AreaTaps& down, const AreaTaps& across,
                  int row, uint8_t* out);

    AreaTaps lumaAcross_, lumaDown_, chromaAcross_, chromaDown_;
    std::vector<uint32_t> sums_;  // one source row's width of weighted sums
    std::vector<uint8_t> lines_;  // two luma rows, a U and a V row, two RGB rows
};
