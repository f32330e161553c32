// The shrinking conversion of the display's stretched blit: the area each
// destination pixel covers, colour bars in their places and colours, a
// gray picture against an exact area average, and a cut part of the
// destination as the same part of the whole.
#include "engine/output/picture_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(AreaTaps, EachPixelCoversItsShareOfTheSourceLine) {
    const int sizes[][2] = {{1280, 641}, {1920, 641}, {720, 361}, {1080, 361}, {7, 3},
                            {640, 640},  {5, 1},      {1, 1},     {3, 7},      {16384, 5}};
    for (const auto& sz : sizes) {
        const int from = sz[0], to = sz[1];
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        AreaTaps t;
        t.Prepare(from, to);
        ASSERT_EQ(from, t.from());
        ASSERT_EQ(to, t.to());
        for (int i = 0; i < to; ++i) {
            // Pixel i covers source [i * from / to, (i + 1) * from / to).
            const double a = double(i) * from / to, b = double(i + 1) * from / to;
            ASSERT_EQ(int(std::floor(a)), t.first(i)) << i;
            ASSERT_EQ(int(std::ceil(b)) - int(std::floor(a)), t.count(i)) << i;
            int sum = 0;
            for (int k = 0; k < t.count(i); ++k) {
                const int j = t.first(i) + k;
                const double share = (std::fmin(b, j + 1.0) - std::fmax(a, double(j))) / (b - a);
                // Rounding, and the remainder given to the largest share.
                EXPECT_NEAR(share * AreaTaps::kOne, t.weights(i)[k], t.count(i)) << i << "," << k;
                sum += t.weights(i)[k];
            }
            ASSERT_EQ(int(AreaTaps::kOne), sum) << i;
        }
    }
}

// A planar 4:2:0 picture with its planes in one block, as the "YV12"
// surface holds them (chroma with half the pitch).
struct Picture {
    int w, h, pitch;
    std::vector<uint8_t> y, u, v;
    Picture(int width, int height)
        : w(width),
          h(height),
          pitch((width + 15) & ~15),
          y(size_t(pitch) * height),
          u(size_t(pitch / 2) * (height / 2 + 1)),
          v(size_t(pitch / 2) * (height / 2 + 1)) {}
    PlanarPicture planes() const { return {y.data(), u.data(), v.data(), pitch}; }
};

struct Rgb565 {
    int w, h;
    std::vector<uint16_t> px;
    Rgb565(int width, int height) : w(width), h(height), px(size_t(width) * height, 0xDEAD) {}
    uint16_t at(int x, int yy) const { return px[size_t(yy) * w + x]; }
};

Rgb565 Shrink(const Picture& p, int dw, int dh) {
    Rgb565 out(dw, dh);
    PictureScaler s;
    EXPECT_TRUE(s.ToRgb565(p.planes(), p.w, p.h, dw, dh, 0, 0, dw, dh,
                           reinterpret_cast<uint8_t*>(out.px.data()), dw * 2));
    return out;
}

// Seven bars of distinct colours (video range), edges on even columns.
const uint8_t kBars[7][3] = {{180, 128, 128}, {168, 44, 136}, {145, 147, 44}, {133, 63, 52},
                             {63, 193, 204},  {51, 109, 212}, {28, 212, 120}};
int BarEdge(int k, int w) { return 2 * ((k * w + 7) / 14); }

Picture Bars(int w, int h) {
    Picture p(w, h);
    for (int k = 0; k < 7; ++k) {
        const int x0 = BarEdge(k, w), x1 = BarEdge(k + 1, w);
        for (int r = 0; r < h; ++r)
            std::memset(&p.y[size_t(r) * p.pitch + x0], kBars[k][0], x1 - x0);
        for (int r = 0; r < h / 2; ++r) {
            std::memset(&p.u[size_t(r) * p.pitch / 2 + x0 / 2], kBars[k][1], (x1 - x0) / 2);
            std::memset(&p.v[size_t(r) * p.pitch / 2 + x0 / 2], kBars[k][2], (x1 - x0) / 2);
        }
    }
    return p;
}

// The colour the full-size conversion gives a flat area of bar k.
uint16_t BarColour(int k) {
    const uint8_t y[2] = {kBars[k][0], kBars[k][0]}, u = kBars[k][1], v = kBars[k][2];
    uint16_t out[2][2];
    VideoYuvToRgbKernel565(reinterpret_cast<uint8_t*>(out[0]), reinterpret_cast<uint8_t*>(out[1]),
                           y, y, &u, &v, 2);
    return out[0][0];
}

TEST(PictureScaler, ColourBarsKeepTheirPlacesAndColours) {
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {
        {1280, 720, 641, 361}, {1920, 1080, 641, 361}, {704, 480, 641, 437},
        {1280, 720, 640, 360}, {640, 480, 91, 67},     {1282, 722, 643, 363},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const Rgb565 out = Shrink(Bars(c.sw, c.sh), c.dw, c.dh);
        // Every pixel written, an odd last row and column too.
        for (int r = 0; r < c.dh; ++r)
            for (int x = 0; x < c.dw; ++x) ASSERT_NE(0xDEAD, out.at(x, r)) << x << "," << r;
        for (int k = 0; k < 7; ++k) {
            // The bar's edges in the destination, and a flat inside 3
            // pixels (a chroma pixel and its share of a blend) from each.
            const double x0 = double(BarEdge(k, c.sw)) * c.dw / c.sw;
            const double x1 = double(BarEdge(k + 1, c.sw)) * c.dw / c.sw;
            for (int x = int(std::ceil(x0)) + 3; x < int(x1) - 3; ++x)
                for (int r : {0, c.dh / 2, c.dh - 1})
                    ASSERT_EQ(BarColour(k), out.at(x, r)) << "bar " << k << " at " << x << "," << r;
        }
    }
}

TEST(PictureScaler, GrayIsTheAverageOfTheAreaCovered) {
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{1280, 720, 641, 361}, {1920, 1080, 641, 361}, {200, 150, 61, 47}, {9, 7, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        Picture p(c.sw, c.sh);
        // Fine detail everywhere: a pattern that changes every pixel.
        for (int r = 0; r < c.sh; ++r)
            for (int x = 0; x < c.sw; ++x)
                p.y[size_t(r) * p.pitch + x] = uint8_t(16 + (x * 37 + r * 91 + (x * r) % 53) % 220);
        std::memset(p.u.data(), 128, p.u.size());
        std::memset(p.v.data(), 128, p.v.size());
        const Rgb565 out = Shrink(p, c.dw, c.dh);
        const double rx = double(c.sw) / c.dw, ry = double(c.sh) / c.dh;
        for (int yy = 0; yy < c.dh; ++yy)
            for (int x = 0; x < c.dw; ++x) {
                double sum = 0;
                const double ax = x * rx, bx = ax + rx, ay = yy * ry, by = ay + ry;
                for (int j = int(ay); j < by && j < c.sh; ++j)
                    for (int i = int(ax); i < bx && i < c.sw; ++i) {
                        const double wx = std::fmin(bx, i + 1.0) - std::fmax(ax, double(i));
                        const double wy = std::fmin(by, j + 1.0) - std::fmax(ay, double(j));
                        sum += wx * wy * p.y[size_t(j) * p.pitch + i];
                    }
                // Gray converts to R = G = B = luma stretched from 16..235
                // to 0..255, then 5 and 6 bits: a luma step off is 1.17,
                // and the conversion rounds.
                const double want =
                                 std::fmin(255, std::fmax(0, (sum / (rx * ry) - 16) * 255 / 219)),
                             off = 1.7;
                const int g6 = (out.at(x, yy) >> 5) & 63, r5 = out.at(x, yy) >> 11;
                ASSERT_GE(g6, int(std::floor((want - off) / 4))) << x << "," << yy << " " << want;
                ASSERT_LE(g6, int(std::floor((want + off) / 4))) << x << "," << yy << " " << want;
                ASSERT_GE(r5, int(std::floor((want - off) / 8))) << x << "," << yy << " " << want;
                ASSERT_LE(r5, int(std::floor((want + off) / 8))) << x << "," << yy << " " << want;
            }
    }
}

// Only the part of the destination that shows is written (the rest of the
// window lies off the screen), and it is the same as that part of the whole.
TEST(PictureScaler, ACutPartIsThatPartOfTheWhole) {
    Picture p(1280, 720);
    for (size_t i = 0; i < p.y.size(); ++i) p.y[i] = uint8_t(16 + (i * 7919) % 220);
    for (size_t i = 0; i < p.u.size(); ++i) p.u[i] = uint8_t(16 + (i * 104729) % 224);
    for (size_t i = 0; i < p.v.size(); ++i) p.v[i] = uint8_t(16 + (i * 1299709) % 224);
    const int dw = 641, dh = 361;
    const Rgb565 whole = Shrink(p, dw, dh);
    const struct {
        int left, top, right, bottom;
    } parts[] = {
        {0, 0, dw, dh}, {37, 11, 600, 300}, {0, 1, 1, 2}, {640, 360, 641, 361}, {3, 0, 8, dh}};
    PictureScaler s;  // one scaler for all: its tables kept from part to part
    for (const auto& c : parts) {
        SCOPED_TRACE(testing::Message()
                     << c.left << "," << c.top << " " << c.right << "," << c.bottom);
        const int w = c.right - c.left, h = c.bottom - c.top;
        // A row longer than the part: what lies past it stays untouched.
        Rgb565 part(w + 1, h);
        ASSERT_TRUE(s.ToRgb565(p.planes(), p.w, p.h, dw, dh, c.left, c.top, c.right, c.bottom,
                               reinterpret_cast<uint8_t*>(part.px.data()), (w + 1) * 2));
        for (int yy = 0; yy < h; ++yy) {
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(whole.at(c.left + x, c.top + yy), part.at(x, yy)) << x << "," << yy;
            ASSERT_EQ(0xDEAD, part.at(w, yy));
        }
    }
}

// A scaler at the picture's own size is the plain conversion.
TEST(PictureScaler, OwnSizeIsThePlainConversion) {
    const int sizes[][2] = {{64, 48}, {34, 18}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Picture p(w, h);
        for (size_t i = 0; i < p.y.size(); ++i) p.y[i] = uint8_t(16 + (i * 31) % 220);
        for (size_t i = 0; i < p.u.size(); ++i) p.u[i] = uint8_t(16 + (i * 17) % 224);
        for (size_t i = 0; i < p.v.size(); ++i) p.v[i] = uint8_t(16 + (i * 13) % 224);
        const Rgb565 scaled = Shrink(p, w, h);
        Rgb565 plain(w, h);
        const PlanarPicture planes = p.planes();
        ColorConvert_VideoI420ToRgb565(reinterpret_cast<uint8_t*>(plain.px.data()), w * 2, &planes,
                                       w, h);
        EXPECT_EQ(plain.px, scaled.px);
    }
}

// Planes of exactly the size the scaler is promised (luma pitch = width,
// chroma width / 2 x height / 2 with half the pitch, nothing after them):
// it reads nothing past them (the sanitizer watches), and a flat picture
// keeps its colour; one pixel wide or high it has no chroma and shows gray.
TEST(PictureScaler, ReadsOnlyThePlanesOfThePromisedSize) {
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{2000, 1, 641, 1}, {1, 2000, 1, 641}, {2000, 3, 641, 2}, {3, 3, 2, 2},
                 {5, 1, 3, 1},      {1, 1, 1, 1},      {7, 5, 7, 5},      {1281, 721, 641, 361}};
    const uint8_t y = 120, u = 90, v = 170;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const size_t cw = size_t(c.sw / 2), ch = size_t(c.sh / 2);
        // Each plane a block of its own (one of no bytes where it is empty),
        // so a read past a plane is a read past its block.
        std::vector<uint8_t> yp(size_t(c.sw) * size_t(c.sh), y);
        std::unique_ptr<uint8_t[]> up(new uint8_t[cw * ch]), vp(new uint8_t[cw * ch]);
        std::memset(up.get(), u, cw * ch);
        std::memset(vp.get(), v, cw * ch);
        const PlanarPicture planes = {yp.data(), up.get(), vp.get(), c.sw};
        Rgb565 out(c.dw, c.dh);
        PictureScaler s;
        ASSERT_TRUE(s.ToRgb565(planes, c.sw, c.sh, c.dw, c.dh, 0, 0, c.dw, c.dh,
                               reinterpret_cast<uint8_t*>(out.px.data()), c.dw * 2));
        const uint8_t ys[2] = {y, y}, gray = 128;
        const bool colour = cw > 0 && ch > 0;
        uint16_t want[2][2];
        VideoYuvToRgbKernel565(reinterpret_cast<uint8_t*>(want[0]),
                               reinterpret_cast<uint8_t*>(want[1]), ys, ys, colour ? &u : &gray,
                               colour ? &v : &gray, 2);
        for (int r = 0; r < c.dh; ++r)
            for (int x = 0; x < c.dw; ++x) ASSERT_EQ(want[0][0], out.at(x, r)) << x << "," << r;
    }
}

}  // namespace
