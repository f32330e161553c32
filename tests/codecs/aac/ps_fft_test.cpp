// The parametric-stereo FFT against a double-precision DFT, and the
// quarter-wave sine table it shares with the mixing against sin().
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "codecs/aac/ps.h"

namespace {

TEST(PsFft, SineTableEveryEntry) {
    for (int k = 0; k <= 512; k++) {
        // Q15, rounded; sin(pi / 2) = 1.0 does not fit and saturates.
        const long want = std::min(32767L, std::lround(32768.0 * std::sin(2 * M_PI * k / 2048)));
        EXPECT_EQ(kPsSine[k], want) << "entry " << k;
    }
}

TEST(PsFft, TableSinCosAllQuadrants) {
    // Every step of the turn against sin() and cos(), one Q15 step allowed
    // for the table's rounding (two at +-1.0, where 32767 stands for 32768).
    for (int k = -2048; k < 4096; k++) {
        int32_t s, c;
        PsTableSinCos(k, &s, &c);
        const double a = 2 * M_PI * k / 2048;
        EXPECT_LE(std::fabs(s - 32768 * std::sin(a)), 1.0) << "step " << k;
        EXPECT_LE(std::fabs(c - 32768 * std::cos(a)), 1.0) << "step " << k;
    }
}

TEST(PsFft, MatchesDft) {
    struct Case {
        int n;
        int direction;  // -1 inverse
    } cases[] = {{2, 1},  {2, -1}, {4, 1},    {8, 1},   {8, -1},   {16, -1},
                 {32, 1}, {64, 1}, {256, -1}, {512, 1}, {2048, 1}, {2048, -1}};
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        const int n = c.n;
        int m = 0;
        while ((1 << m) < n) m++;
        // Components up to A with A n sqrt(2) below 2^31: no output saturates.
        const double a = std::ldexp(1.0, 30 - m);
        std::uniform_int_distribution<int32_t> d(-(int32_t)a, (int32_t)a);
        for (int trial = 0; trial < 4; trial++) {
            std::vector<int32_t> re(n), im(n);
            for (int i = 0; i < n; i++) {
                re[i] = d(rng);
                im[i] = d(rng);
            }
            std::vector<std::complex<double>> want(n);
            for (int k = 0; k < n; k++) {
                std::complex<double> sum = 0;
                for (int i = 0; i < n; i++) {
                    const double ang = -c.direction * 2 * M_PI * (double)((int64_t)i * k % n) / n;
                    sum += std::complex<double>(re[i], im[i]) * std::polar(1.0, ang);
                }
                want[k] = sum;
            }
            PsFft(re.data(), im.data(), n, c.direction);
            // Worst case, stage s (1..m) adds to each value at most 2 sqrt(2)
            // for the truncation of the two products per component, plus the
            // twiddle error (within 1 step of 32768 per component, so
            // |dw| < 1.5 / 32768) times the value's size before the stage
            // (2^(s-1) A sqrt(2)); the m - s stages after it pass that error
            // on at most doubled. Summed: 2 sqrt(2) (n - 1) + m n A sqrt(2)
            // 0.75 / 32768.
            const double bound =
                2 * std::sqrt(2.0) * (n - 1) + m * n * a * std::sqrt(2.0) * 0.75 / 32768;
            double worst = 0;
            for (int k = 0; k < n; k++)
                worst = std::fmax(worst, std::abs(std::complex<double>(re[k], im[k]) - want[k]));
            EXPECT_LE(worst, bound) << "n " << n << " direction " << c.direction;
            // The bound is loose; a wrong twiddle step or sign errs by about
            // the signal itself, the rounding by far less than 1e-3 of it.
            EXPECT_LE(worst, 1e-3 * a * std::sqrt((double)n))
                << "n " << n << " direction " << c.direction;
        }
    }
}

TEST(PsFft, UnsupportedSizesLeaveTheData) {
    for (int n : {0, 1, 3, 6, 12, 4096}) {
        std::vector<int32_t> re(std::max(n, 1), 1234), im(std::max(n, 1), -77);
        PsFft(re.data(), im.data(), n, 1);
        for (int i = 0; i < std::max(n, 1); i++) {
            EXPECT_EQ(re[i], 1234) << n;
            EXPECT_EQ(im[i], -77) << n;
        }
    }
}

TEST(PsFft, SaturatesInsteadOfWrapping) {
    // A full-scale constant sums to n times full scale at bin 0.
    int32_t re[8], im[8];
    for (int i = 0; i < 8; i++) {
        re[i] = INT32_MAX;
        im[i] = INT32_MIN;
    }
    PsFft(re, im, 8, 1);
    EXPECT_EQ(re[0], INT32_MAX);
    EXPECT_EQ(im[0], INT32_MIN);
}

}  // namespace
