// Envelope adjustment: the adjusted high band carries the transmitted
// energies, noise fills a silent band, the limiter holds gains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "tests/codecs/aac/sbr_test_matrix.h"
#include "codecs/aac/sbr_envadj.h"
#include "codecs/aac/sbr_kernels.h"

namespace {

const SbrKernelSet* Kernels(int complexSet) {
    static SbrKernelSet sets[2];
    SbrSelectKernels(&sets[complexSet ? 1 : 0], complexSet);
    return &sets[complexSet ? 1 : 0];
}

SbrME FromDouble(double v) {
    if (v <= 0) return SbrME{0, -64};
    int e = (int)std::floor(std::log2(v)) + 1;
    return SbrME{(int16_t)std::lround(v / std::ldexp(1.0, e) * 32768.0), (int16_t)e};
}

struct Fixture {
    SbrHeader h;
    SbrBandTables t;
    SbrChannelFrame f;
    SbrEnvAdjustState st;
    SbrTestMatrix m;
    int slotExp[kSbrMatrixSlots];
    Fixture() {
        SbrHeaderDefaults(&h);
        h.limiterGains = 3;
        h.smoothingMode = 1;
        h.interpolFreq = 1;
        EXPECT_EQ(SbrBuildBandTables(&t, &h, 44100), 1);
        memset(&f, 0, sizeof(f));
        f.numEnv = 2;
        f.borders[0] = 0;
        f.borders[1] = 8;
        f.borders[2] = 16;
        f.freqRes[0] = 1;
        f.freqRes[1] = 0;
        f.transientEnv = -1;
        f.numNoise = 1;
        f.noiseBorders[0] = 0;
        f.noiseBorders[1] = 16;
        SbrEnvAdjustInit(&st);
        m.Clear();
    }
    // Energy per subband over an envelope, in true units.
    double Energy(int e, int k, int outExp) const {
        double s = 0;
        for (int l = 2 * f.borders[e]; l < 2 * f.borders[e + 1]; l++)
            s += std::pow(m.re[l][k], 2.0) + std::pow(m.im[l][k], 2.0);
        return s / (2.0 * (f.borders[e + 1] - f.borders[e])) / std::ldexp(1.0, 2 * outExp);
    }
};

TEST(SbrEnvAdjust, HighBandTakesTransmittedEnergies) {
    static Fixture fx;
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0, 1e6);
    for (int l = 0; l < kSbrMatrixSlots; l++)
        for (int k = fx.t.kx; k < 64; k++) {
            fx.m.re[l][k] = (int32_t)g(rng);
            fx.m.im[l][k] = (int32_t)g(rng);
        }
    const int inExp = 4;
    std::uniform_real_distribution<double> db(40, 110);
    double want[2][48];
    for (int e = 0; e < 2; e++) {
        int nb = fx.f.freqRes[e] ? fx.t.nHigh : fx.t.nLow;
        for (int b = 0; b < nb; b++) {
            want[e][b] = std::pow(10.0, db(rng) / 10);
            fx.f.env[e][b] = FromDouble(want[e][b]);
        }
    }
    for (int b = 0; b < 5; b++) fx.f.noise[0][b] = FromDouble(1e-6);
    int outExp = SbrAdjustEnvelope(&fx.m, &fx.t, &fx.h, &fx.f, &fx.st, inExp, fx.slotExp,
                                   Kernels(1), nullptr);
    for (int e = 0; e < 2; e++) {
        const uint8_t* table = fx.f.freqRes[e] ? fx.t.high : fx.t.low;
        int nb = fx.f.freqRes[e] ? fx.t.nHigh : fx.t.nLow;
        for (int b = 0; b < nb; b++)
            for (int k = table[b]; k < table[b + 1]; k++) {
                double got = fx.Energy(e, k, outExp);
                // Table-driven division and square root: well inside 0.2 dB.
                EXPECT_NEAR(10 * std::log10(got / want[e][b]), 0.0, 0.2)
                    << "env " << e << " k " << k;
            }
    }
    EXPECT_EQ(fx.slotExp[5], outExp);
}

// A nearly silent generated band is filled with noise at the transmitted
// energy (half from the gain on the weak band, half from noise).
TEST(SbrEnvAdjust, NoiseFillsSilentBand) {
    static Fixture fx;
    for (int l = 0; l < kSbrMatrixSlots; l++)
        for (int k = fx.t.kx; k < 64; k++) {
            fx.m.re[l][k] = ((l + k) & 1) ? 16 : -16;  // true amplitude 1 at exponent 4
            fx.m.im[l][k] = 16;
        }
    fx.f.numEnv = 1;
    fx.f.borders[1] = 16;
    fx.f.freqRes[0] = 0;
    double want = 1e8;
    for (int b = 0; b < fx.t.nLow; b++) fx.f.env[0][b] = FromDouble(want);
    for (int b = 0; b < 5; b++) fx.f.noise[0][b] = FromDouble(1.0);
    int outExp =
        SbrAdjustEnvelope(&fx.m, &fx.t, &fx.h, &fx.f, &fx.st, 4, fx.slotExp, Kernels(1), nullptr);
    double sum = 0;
    int n = 0;
    for (int k = fx.t.kx; k < fx.t.kx + fx.t.m; k++, n++) sum += fx.Energy(0, k, outExp);
    EXPECT_NEAR(10 * std::log10(sum / n / want), 0.0, 1.0)
        << "outExp " << outExp << " sum " << sum << " re " << fx.m.re[3][fx.t.kx];
}

// With limiter gain 0 dB a weak source band may not be boosted to a loud
// envelope beyond the limiter band's average gain.
TEST(SbrEnvAdjust, LimiterCapsGain) {
    static Fixture fx;
    fx.h.limiterGains = 0;
    fx.h.limiterBands = 0;
    SbrBuildLimiterTable(&fx.t, 0);
    fx.f.numEnv = 1;
    fx.f.borders[1] = 16;
    fx.f.freqRes[0] = 1;
    for (int l = 0; l < kSbrMatrixSlots; l++)
        for (int k = fx.t.kx; k < 64; k++) fx.m.re[l][k] = fx.m.im[l][k] = 1 << 20;
    for (int b = 0; b < fx.t.nHigh; b++) fx.f.env[0][b] = FromDouble(b == 0 ? 1e14 : 1e6);
    for (int b = 0; b < 5; b++) fx.f.noise[0][b] = FromDouble(1e-6);
    int outExp =
        SbrAdjustEnvelope(&fx.m, &fx.t, &fx.h, &fx.f, &fx.st, 4, fx.slotExp, Kernels(1), nullptr);
    double e0 = fx.Energy(0, fx.t.high[0], outExp);
    EXPECT_LT(e0, 1e14 / 2);  // limited well below the request
    EXPECT_GT(e0, 0.0);
}

// Gain smoothing is the standard's five-tap filter over the gains of the
// last four slots: after an envelope of two slots it reaches into the one
// before. Envelopes of 14, 2 and 16 slots with amplitude gains 1, 10 and 1
// (the smoothing once blended only the last envelope's gains, 23% too loud
// in the first slot after the short one).
TEST(SbrEnvAdjust, SmoothingReachesPastAShortEnvelope) {
    static const double kTaps[5] = {0.33333333, 0.30150283, 0.21816949, 0.11516383, 0.03183050};
    static Fixture fx;
    fx.h.smoothingMode = 0;
    fx.f.numEnv = 3;
    fx.f.borders[1] = 7;
    fx.f.borders[2] = 8;
    fx.f.borders[3] = 16;
    fx.f.freqRes[0] = fx.f.freqRes[1] = fx.f.freqRes[2] = 1;
    const int inExp = 4, amp = 1 << 20;
    for (int l = 0; l < kSbrMatrixSlots; l++)
        for (int k = fx.t.kx; k < 64; k++) fx.m.re[l][k] = fx.m.im[l][k] = amp;
    const double srcEnergy = 2.0 * std::pow(amp / 16.0, 2.0);
    const double gains[3] = {1.0, 10.0, 1.0};
    for (int e = 0; e < 3; e++)
        for (int b = 0; b < fx.t.nHigh; b++)
            fx.f.env[e][b] = FromDouble(srcEnergy * gains[e] * gains[e]);
    for (int b = 0; b < 5; b++) fx.f.noise[0][b] = FromDouble(1e-8);
    const int outExp = SbrAdjustEnvelope(&fx.m, &fx.t, &fx.h, &fx.f, &fx.st, inExp, fx.slotExp,
                                         Kernels(1), nullptr);
    auto slotGain = [](int l) { return l < 14 ? 1.0 : (l < 16 ? 10.0 : 1.0); };
    const int k = fx.t.kx + 2;
    for (int l = 0; l < 24; l++) {
        double want = 0;
        for (int j = 0; j < 5; j++) want += kTaps[j] * slotGain(l - j < 0 ? 0 : l - j);
        const double got = std::hypot(fx.m.re[l][k], fx.m.im[l][k]) / std::ldexp(1.0, outExp) /
                           std::hypot(amp, amp) * std::ldexp(1.0, inExp);
        EXPECT_NEAR(got / want, 1.0, 0.01) << "slot " << l;
    }
}

// Smoothing carries the last envelope's gain into the first slots of the
// next frame. Where that gain was measured on a quiet source and the next
// frame's source is loud while its own envelopes are at the floor (a voiced
// burst that stops), the carried-over output lies far above anything this
// frame's energies would set its scale by: such slots take an exponent of
// their own. They were clamped at 32 bits, 20-30 dB under the references.
TEST(SbrEnvAdjust, GainCarriedOntoALoudSlotIsNotClamped) {
    static const double kTaps[5] = {0.33333333, 0.30150283, 0.21816949, 0.11516383, 0.03183050};
    for (int complexSet = 0; complexSet < 2; complexSet++) {
        Fixture fx;
        fx.h.smoothingMode = 0;
        fx.f.numEnv = 1;
        fx.f.borders[1] = 16;
        fx.f.freqRes[0] = 1;
        const int inExp = 4;
        const double gains[2] = {1000.0, 0.001};
        const int amps[2] = {1 << 12, 1 << 28};  // quiet, then loud
        int outExp = 0;
        for (int frame = 0; frame < 2; frame++) {
            for (int l = 0; l < kSbrMatrixSlots; l++)
                for (int k = fx.t.kx; k < 64; k++) fx.m.re[l][k] = fx.m.im[l][k] = amps[frame];
            // The real set counts its squares twice, as if the imaginary
            // parts were there.
            const double src = 2.0 * std::pow(amps[frame] / 16.0, 2.0);
            for (int b = 0; b < fx.t.nHigh; b++)
                fx.f.env[0][b] = FromDouble(src * gains[frame] * gains[frame]);
            for (int b = 0; b < 5; b++) fx.f.noise[0][b] = FromDouble(1e-8);
            outExp = SbrAdjustEnvelope(&fx.m, &fx.t, &fx.h, &fx.f, &fx.st, inExp, fx.slotExp,
                                       Kernels(complexSet), nullptr);
        }
        const int k = fx.t.kx + 2;
        for (int l = 0; l < 8; l++) {
            double want = 0;
            for (int j = 0; j < 5; j++) want += kTaps[j] * gains[l - j < 0 ? 0 : 1];
            const double got =
                fx.m.re[l][k] / std::ldexp(1.0, fx.slotExp[l]) / (amps[1] / std::ldexp(1.0, inExp));
            EXPECT_NEAR(got / want, 1.0, 0.01)
                << (complexSet ? "complex" : "real") << " slot " << l << " at exponent "
                << fx.slotExp[l] << " (the frame's " << outExp << ")";
        }
        EXPECT_LT(fx.slotExp[0], outExp) << "the loud slot needs an exponent of its own";
        EXPECT_EQ(fx.slotExp[20], outExp);
    }
}

// A limiter table whose thinning left its top border under the top of the
// SBR range: the subbands above it stay silent in both kernel sets. The
// real set's aliasing reduction, which draws neighbouring gains together,
// once lent them a gain (9 dB too loud in the top 1.5 kHz of such streams).
TEST(SbrEnvAdjust, BandsAboveTheLimiterTableStaySilent) {
    struct Case {
        const char* name;
        int complexSet;
    };
    for (const Case& c : {Case{"complex", 1}, Case{"real", 0}}) {
        static Fixture fx;
        fx = Fixture();
        fx.f.numEnv = 1;
        fx.f.borders[1] = 16;
        fx.f.freqRes[0] = 1;
        const int kEnd = fx.t.kx + fx.t.m;
        ASSERT_GT(fx.t.nLimiter, 1);
        fx.t.nLimiter--;  // the top border thinned out
        const int top = fx.t.limiter[fx.t.nLimiter];
        ASSERT_LT(top, kEnd);
        for (int l = 0; l < kSbrMatrixSlots; l++)
            for (int k = fx.t.kx; k < 64; k++) {
                fx.m.re[l][k] = ((l * 7 + k * 3) % 5 - 2) * (1 << 20);
                fx.m.im[l][k] = c.complexSet ? ((l * 3 + k) % 5 - 2) * (1 << 20) : 0;
            }
        for (int b = 0; b < fx.t.nHigh; b++) fx.f.env[0][b] = FromDouble(1e12);
        for (int b = 0; b < 5; b++) fx.f.noise[0][b] = FromDouble(1e-3);
        int16_t degree[64];
        for (int k = 0; k < 64; k++) degree[k] = k > fx.t.kx ? 32767 : 0;
        const int outExp =
            SbrAdjustEnvelope(&fx.m, &fx.t, &fx.h, &fx.f, &fx.st, 4, fx.slotExp,
                              Kernels(c.complexSet), c.complexSet ? nullptr : degree);
        for (int k = top; k < kEnd; k++)
            EXPECT_EQ(fx.Energy(0, k, outExp), 0.0) << c.name << " k " << k;
        EXPECT_GT(fx.Energy(0, top - 1, outExp), 0.0) << c.name;
    }
}

}  // namespace

namespace {

double ToDouble(SbrME a) { return a.m / 32768.0 * std::ldexp(1.0, a.e); }

struct AliasCase {
    const char* name;
    double gain[4];
    double est[4];
    double degree[4];  // 0..1 per band
    uint8_t sine[4];
    bool equalised01;  // bands 0 and 1 end with one gain
    bool untouched;    // every gain stays as it was
};

}  // namespace

// The post-step keeps each run's output energy, equalises full aliasing,
// and leaves unrelated or sinusoid bands alone.
TEST(SbrReduceAliasing, GroupsKeepTheirEnergy) {
    const AliasCase cases[] = {
        {"full pair", {4.0, 0.25, 1.0, 1.0}, {1.0, 3.0, 2.0, 2.0}, {0, 1, 0, 0}, {}, true, false},
        // A silent source band under a loud envelope beside a loud source
        // band under a quiet one: full aliasing leaves nothing of the first
        // band's own gain.
        {"full pair 100 dB apart",
         {1e6, 1e-4, 1.0, 1.0},
         {1e-4, 1e4, 2.0, 2.0},
         {0, 1, 0, 0},
         {},
         true,
         false},
        {"half degree",
         {4.0, 0.25, 1.0, 1.0},
         {1.0, 3.0, 2.0, 2.0},
         {0, 0.5, 0, 0},
         {},
         false,
         false},
        {"run of three", {8.0, 0.5, 2.0, 1.0}, {0.5, 4.0, 1.0, 2.0}, {0, 1, 1, 0}, {}, true, false},
        {"uneven degrees",
         {8.0, 0.5, 2.0, 1.0},
         {0.5, 4.0, 1.0, 2.0},
         {0, 1, 0.3, 0},
         {},
         true,
         false},
        {"no aliasing", {4.0, 0.25, 1.0, 9.0}, {1.0, 3.0, 2.0, 2.0}, {0, 0, 0, 0}, {}, false, true},
        {"sinusoid band",
         {4.0, 0.25, 1.0, 9.0},
         {1.0, 3.0, 2.0, 2.0},
         {0, 1, 0, 0},
         {0, 1, 0, 0},
         false,
         true},
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(c.name);
        SbrME g[64], est[64];
        int16_t deg[64] = {};
        uint8_t sine[64] = {};
        const int k0 = 20;
        for (int j = 0; j < 4; j++) {
            g[k0 + j] = FromDouble(c.gain[j]);
            est[k0 + j] = FromDouble(c.est[j]);
            // Coded as SbrHfState::aliasDegree: a half-match by its coefficient.
            const double d = c.degree[j];
            deg[k0 + j] = d >= 1   ? (int16_t)kSbrFullAliasing
                          : d <= 0 ? (int16_t)0
                                   : (int16_t)-std::lround(std::sqrt(1 - d) * 32768);
            sine[k0 + j] = c.sine[j];
        }
        double before = 0;
        for (int j = 0; j < 4; j++) before += c.gain[j] * c.est[j];
        SbrReduceAliasing(g, est, deg, sine, k0, k0 + 4);
        double after = 0;
        for (int j = 0; j < 4; j++) after += ToDouble(g[k0 + j]) * c.est[j];
        EXPECT_NEAR(after / before, 1.0, 0.01);
        if (c.equalised01) {
            EXPECT_NEAR(ToDouble(g[k0]) / ToDouble(g[k0 + 1]), 1.0, 0.01);
        }
        if (c.untouched) {
            for (int j = 0; j < 4; j++) EXPECT_NEAR(ToDouble(g[k0 + j]) / c.gain[j], 1.0, 0.002);
        } else {
            // the gap between the pair's gains narrows
            EXPECT_LT(ToDouble(g[k0]) / ToDouble(g[k0 + 1]), c.gain[0] / c.gain[1] * 0.9);
        }
    }
}

// A pair of partial degree: each gain keeps 1 - d of its own and takes d of
// the common one, the pair's output then scaled back to what it was. Near
// full aliasing 1 - d is small, and it weighs a gain far above the common
// one: it must keep its digits.
TEST(SbrReduceAliasing, PartialDegreesWeighTheirGains) {
    const struct {
        const char* name;
        double degree;
        double gain[2], est[2];
    } cases[] = {
        {"half", 0.5, {4.0, 0.25}, {1.0, 3.0}},
        {"light", 0.3, {8.0, 0.5}, {0.5, 4.0}},
        {"nearly full, gains 80 dB apart", 0.9999, {1e6, 1e-2}, {1e-4, 1e4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SbrME g[64], est[64];
        int16_t deg[64] = {};
        uint8_t sine[64] = {};
        const int k0 = 30;
        for (int j = 0; j < 2; j++) {
            g[k0 + j] = FromDouble(c.gain[j]);
            est[k0 + j] = FromDouble(c.est[j]);
        }
        deg[k0 + 1] = (int16_t)-std::lround(std::sqrt(1 - c.degree) * 32768);
        SbrReduceAliasing(g, est, deg, sine, k0, k0 + 2);
        const double out = c.gain[0] * c.est[0] + c.gain[1] * c.est[1];
        const double common = out / (c.est[0] + c.est[1]);
        double want[2], moved = 0;
        for (int j = 0; j < 2; j++) {
            want[j] = c.gain[j] * (1 - c.degree) + common * c.degree;
            moved += want[j] * c.est[j];
        }
        for (int j = 0; j < 2; j++)
            EXPECT_NEAR(ToDouble(g[k0 + j]) / (want[j] * out / moved), 1.0, 0.01) << j;
    }
}

// A band's gain is limited to 100 dB, then the boost (at most 4 dB) makes up
// what it can of the band's energy: the result is min(ratio, 1e10 x 2.5119).
TEST(SbrLimitGains, GainCapIsOneHundredDecibels) {
    const struct {
        double ratio;  // transmitted over estimated energy
        double expected;
    } cases[] = {{1e3, 1e3}, {1.5e10, 1.5e10}, {3e10, 2.5119e10}, {1e14, 2.5119e10}};
    const SbrME unity = {16384, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const SbrME orig[1] = {FromDouble(c.ratio)};
        const SbrME est[1] = {unity};
        SbrME gain[1] = {FromDouble(c.ratio)}, noise[1] = {{0, -64}}, sine[1] = {{0, -64}};
        SbrLimitGains(orig, est, 0, 1, unity, 0, gain, noise, sine);
        EXPECT_NEAR(ToDouble(gain[0]) / c.expected, 1.0, 0.01);
    }
}
