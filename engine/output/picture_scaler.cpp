#include "engine/output/picture_scaler.h"

#include <algorithm>
#include <cstring>
#include <new>

void AreaTaps::Prepare(int from, int to) {
    from_ = from;
    to_ = to;
    first_.resize(size_t(to));
    offset_.resize(size_t(to) + 1);
    weights_.clear();
    weights_.reserve(size_t(from) + size_t(to));
    // In units of 1/(from * to) of a line: destination pixel i spans
    // [i * from, (i + 1) * from), source pixel j spans [j * to, (j + 1) * to).
    for (int i = 0; i < to; ++i) {
        const int64_t a = int64_t(i) * from, b = a + from;
        const int j0 = int(a / to), j1 = int((b + to - 1) / to);
        first_[size_t(i)] = j0;
        offset_[size_t(i)] = int32_t(weights_.size());
        int sum = 0;
        size_t largest = weights_.size();
        for (int j = j0; j < j1; ++j) {
            const int64_t overlap = std::min(b, int64_t(j + 1) * to) - std::max(a, int64_t(j) * to);
            const int w = int((overlap * kOne + from / 2) / from);
            if (weights_.size() == size_t(offset_[size_t(i)]) || w > weights_[largest])
                largest = weights_.size();
            weights_.push_back(uint16_t(w));
            sum += w;
        }
        // The rounding's remainder goes to the largest share: a flat area
        // stays exactly flat.
        weights_[largest] = uint16_t(weights_[largest] + (kOne - sum));
    }
    offset_[size_t(to)] = int32_t(weights_.size());
}

bool PictureScaler::Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    // The chroma planes are srcWidth / 2 x srcHeight / 2: a picture one
    // pixel wide or high has none, and shows without colour.
    const int chromaWidth = srcWidth / 2, chromaHeight = srcHeight / 2;
    const int pairs = (dstWidth + 1) / 2;
    if (lumaAcross_.from() == srcWidth && lumaAcross_.to() == dstWidth &&
        lumaDown_.from() == srcHeight && lumaDown_.to() == dstHeight)
        return true;
    try {
        lumaAcross_.Prepare(srcWidth, dstWidth);
        lumaDown_.Prepare(srcHeight, dstHeight);
        if (chromaWidth > 0 && chromaHeight > 0) {
            chromaAcross_.Prepare(chromaWidth, pairs);
            chromaDown_.Prepare(chromaHeight, (dstHeight + 1) / 2);
        } else {
            chromaAcross_ = AreaTaps();
            chromaDown_ = AreaTaps();
        }
        sums_.resize(size_t(srcWidth));
        // Two luma rows of whole pairs, a U and a V row, two RGB rows.
        lines_.resize(size_t(pairs) * (4 + 2 + 8));
    } catch (const std::bad_alloc&) {
        lumaAcross_ = AreaTaps();
        return false;
    }
    return true;
}

void PictureScaler::ScaleRow(const uint8_t* plane, int pitch, const AreaTaps& down,
                             const AreaTaps& across, int row, uint8_t* out) {
    const int width = across.from();
    uint32_t* sums = sums_.data();
    // Down: the covered source rows, weighted, summed column by column.
    // At most 255 x 16384 each.
    const uint8_t* p = plane + size_t(down.first(row)) * size_t(pitch);
    const uint16_t* w = down.weights(row);
    const uint32_t w0 = w[0];
    for (int x = 0; x < width; ++x) sums[x] = p[x] * w0;
    for (int k = 1, n = down.count(row); k < n; ++k) {
        p += pitch;
        const uint32_t wk = w[k];
        for (int x = 0; x < width; ++x) sums[x] += p[x] * wk;
    }
    // Across: the covered columns' sums, in 1/256 of a level, weighted
    // (at most 65280 x 16384 in all, inside 32 bits).
    for (int i = 0, n = across.to(); i < n; ++i) {
        const uint32_t* s = sums + across.first(i);
        const uint16_t* a = across.weights(i);
        uint32_t total = 0;
        for (int k = 0, c = across.count(i); k < c; ++k) total += (s[k] >> 6) * a[k];
        out[i] = uint8_t((total + (1u << 21)) >> 22);
    }
}

bool PictureScaler::ToRgb565(const PlanarPicture& src, int srcWidth, int srcHeight, int dstWidth,
                             int dstHeight, int left, int top, int right, int bottom, uint8_t* dst,
                             int dstPitch) {
    if (!Prepare(srcWidth, srcHeight, dstWidth, dstHeight)) return false;
    const int pairs = (dstWidth + 1) / 2, even = 2 * pairs;
    uint8_t* y0 = lines_.data();
    uint8_t* y1 = y0 + even;
    uint8_t* u = y1 + even;
    uint8_t* v = u + pairs;
    uint8_t* rgb0 = v + pairs;
    uint8_t* rgb1 = rgb0 + 2 * even;
    const size_t copy = size_t(right - left) * 2;
    for (int y = top & ~1; y < bottom; y += 2) {
        ScaleRow(src.y, src.stride, lumaDown_, lumaAcross_, y, y0);
        if (y + 1 < dstHeight)
            ScaleRow(src.y, src.stride, lumaDown_, lumaAcross_, y + 1, y1);
        else
            std::memcpy(y1, y0, size_t(dstWidth));
        if (even > dstWidth) {  // an odd width: the last pair's second pixel
            y0[dstWidth] = y0[dstWidth - 1];
            y1[dstWidth] = y1[dstWidth - 1];
        }
        if (chromaAcross_.to() > 0) {
            ScaleRow(src.u, src.stride / 2, chromaDown_, chromaAcross_, y / 2, u);
            ScaleRow(src.v, src.stride / 2, chromaDown_, chromaAcross_, y / 2, v);
        } else {
            std::memset(u, 128, size_t(2 * pairs));  // both rows, U then V
        }
        VideoYuvToRgbKernel565(rgb0, rgb1, y0, y1, u, v, even);
        if (y >= top) std::memcpy(dst + size_t(y - top) * size_t(dstPitch), rgb0 + 2 * left, copy);
        if (y + 1 < bottom)
            std::memcpy(dst + size_t(y + 1 - top) * size_t(dstPitch), rgb1 + 2 * left, copy);
    }
    return true;
}
