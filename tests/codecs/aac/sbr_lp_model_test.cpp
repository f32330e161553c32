// The real-valued kernel set (the standard's low-power SBR) against a
// double-precision model of it fed with the same data (sbr_lp_model.h):
// every stage recomputed from our input to it, and the model's own decode
// of the whole chain against ours. Streams with inverse filtering,
// sinusoids and random grids (sbrsplice's sweeps), and envelopes estimated
// from loud tonal originals, whose source bands hold little more than the
// core's leakage under gains of 70-90 dB: there the aliasing reduction
// groups bands whose gains lie 90 dB and more apart.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "aac_test_util.h"
#include "sbr_lp_model.h"
#include "sbr_stream_util.h"

using namespace aactest;

namespace {

std::string Dir() { return std::string(DC_TESTDATA) + "/sbr_lp_model"; }

struct ModelCase {
    const char* name;
    const char* source;  // "noise": a tone in pink noise, random SBR data; else estimated
    int rate;            // core rate
    int channels;
    int seed;
};

std::string SourceOf(const ModelCase& c) {
    const std::string r = std::to_string(2 * c.rate);
    if (!strcmp(c.source, "noise"))
        return "-f lavfi -i 'sine=frequency=440:sample_rate=" + r +
               "' -f lavfi -i 'anoisesrc=color=pink:amplitude=0.1:seed=7:sample_rate=" + r +
               "' -filter_complex amix=inputs=2";
    // A sawtooth swept up, and a loud sine swept up through the SBR range;
    // voiced bursts.
    const char* ch[2] = {"0.5*(2*mod(150*t+783*t*t,1)-1)", "0.5*sin(2*PI*(400*t+2867*t*t))"};
    const char* bursts[2] = {
        "(0.3*sin(2*PI*140*t)+0.2*sin(2*PI*280*t)+0.12*sin(2*PI*560*t)+0.08*sin(2*PI*2300*t)+"
        "0.04*sin(2*PI*5200*t)+0.02*sin(2*PI*8100*t))*gt(sin(2*PI*3*t),0.2)",
        "(0.25*sin(2*PI*190*t)+0.2*sin(2*PI*380*t)+0.1*sin(2*PI*3100*t)+0.05*sin(2*PI*7000*t))*"
        "gt(sin(2*PI*2.3*t+1),0.1)"};
    const char** e = strcmp(c.source, "bursts") ? ch : bursts;
    return "-f lavfi -i \"aevalsrc='" + std::string(e[0]) +
           (c.channels == 2 ? "|" + std::string(e[1]) : std::string()) + "':s=" + r + ":d=1.5\"";
}

// Makes the stream once; "" when a tool fails.
std::string MakeModelStream(const ModelCase& c) {
    RunShell("mkdir -p '" + Dir() + "'");
    const std::string base = Dir() + "/" + c.name;
    const std::string orig = base + "_orig.wav", core = base + "_core.aac", he = base + "_he.aac";
    if (!ReadFile(he).empty()) return he;
    const bool estimate = strcmp(c.source, "noise") != 0;
    if (!RunShell("ffmpeg -nostdin -v error -y " + SourceOf(c) + " -t 1.5 -ac " +
                  std::to_string(c.channels) + " '" + orig +
                  "' && ffmpeg -nostdin -v error -y -i '" + orig + "' -ar " +
                  std::to_string(c.rate) + " -c:a aac -aac_pns 0 -b:a " +
                  std::to_string(48 * c.channels) + "k -threads 1 -flags +bitexact -f adts '" +
                  core + "'"))
        return "";
    if (!RunShell("'" + SpliceTool() + "' '" + core + "' '" + he + ".tmp.aac' --seed " +
                  std::to_string(c.seed) + (estimate ? " --estimate '" + orig + "'" : "") +
                  " >/dev/null && mv '" + he + ".tmp.aac' '" + he + "'"))
        return "";
    return he;
}

// Energy per 64-band QMF band over the whole signal.
std::vector<double> QmfBandEnergies(const std::vector<int16_t>& pcm) {
    const auto x = QmfAnalyse(pcm);
    std::vector<double> e(64, 0.0);
    for (size_t i = 0; i < x.size(); i++) e[i % 64] += std::norm(x[i]);
    return e;
}

class SbrLowPowerModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SbrLowPowerModel, RealSetFollowsTheModel) {
    const ModelCase& c = GetParam();
    ASSERT_FALSE(ReadFile(SpliceTool()).empty()) << "sbrsplice not built: " << SpliceTool();
    const std::string he = MakeModelStream(c);
    ASSERT_FALSE(he.empty()) << "ffmpeg or sbrsplice failed for " << c.name;
    lpmodel::g_opt = lpmodel::Options();
    lpmodel::g_worst.clear();
    lpmodel::Run run;
    ASSERT_TRUE(lpmodel::Decode(he.c_str(), 1, true, 0, &run));
    // Each stage from our own input to it, within the precision of 16-bit
    // mantissas and Q15 coefficients, on the bands that carry 1e-5 of their
    // envelope's output. The degrees come from reflection coefficients of
    // 16-bit copies of the low bands (0.01 where a band holds ten-odd bits;
    // a degree that is 0 in one and not in the other counts as 1).
    const struct {
        const char* stage;
        double bound;
    } bounds[] = {{"hf: high band error (dB, error / band)", -60},
                  {"deg: degree of aliasing (ours - model)", 0.02},
                  {"est: estimated energy (dB, ours / model)", 0.05},
                  {"gain: limited, boosted gain (dB, ours / model)", 0.05},
                  {"alias: reduced gain (dB, ours / model)", 0.05},
                  {"out: adjusted band energy (dB, ours / model)", 0.1}};
    for (const auto& b : bounds) {
        auto it = lpmodel::g_worst.find(b.stage);
        ASSERT_NE(it, lpmodel::g_worst.end()) << c.name << ": no " << b.stage;
        printf("%s %s: %+.4f at %s\n", c.name, b.stage, it->second.v, it->second.where.c_str());
        if (it->second.highest)
            EXPECT_LE(it->second.v, b.bound) << b.stage << " at " << it->second.where;
        else
            EXPECT_LE(fabs(it->second.v), b.bound) << b.stage << " at " << it->second.where;
    }
    // The model's decode against ours, where neither clips (the output is
    // clipped once, at the end; the two chains reach full scale on
    // different paths).
    for (int ch = 0; ch < c.channels; ch++) {
        const std::vector<int16_t>& ours = run.pcm[ch];
        std::vector<int16_t> model(ours.size() - std::min(ours.size(), run.model[ch].size()), 0);
        model.insert(model.end(), run.model[ch].begin(), run.model[ch].end());
        ASSERT_EQ(model.size(), ours.size());
        ASSERT_GT(ours.size(), (size_t)16 * 2048);
        double se = 0, sp = 0;
        std::vector<int16_t> a, b;
        for (size_t f = 2; (f + 1) * 2048 <= ours.size(); f++) {
            bool clipped = false;
            for (size_t i = f * 2048; i < (f + 1) * 2048; i++)
                clipped |= abs(ours[i]) >= 32767 || abs(model[i]) >= 32767;
            if (clipped) continue;
            a.insert(a.end(), ours.begin() + (long)(f * 2048),
                     ours.begin() + (long)((f + 1) * 2048));
            b.insert(b.end(), model.begin() + (long)(f * 2048),
                     model.begin() + (long)((f + 1) * 2048));
        }
        ASSERT_GT(a.size(), ours.size() / 2) << "most frames clip";
        for (size_t i = 0; i < a.size(); i++) {
            se += ((double)a[i] - b[i]) * ((double)a[i] - b[i]);
            sp += (double)b[i] * b[i];
        }
        const double snr = 10 * log10(sp / (se + 1e-9));
        const std::vector<double> ea = QmfBandEnergies(a), eb = QmfBandEnergies(b);
        const double loudest = *std::max_element(eb.begin(), eb.end());
        double worst = 0;
        int worstBand = -1;
        for (int k = 0; k < 64; k++)
            if (eb[(size_t)k] > loudest * 1e-6) {
                const double d = fabs(10 * log10((ea[(size_t)k] + 1e-9) / eb[(size_t)k]));
                if (d > worst) {
                    worst = d;
                    worstBand = k;
                }
            }
        printf("%s ch%d: ours against the model %.1f dB, worst QMF band %d by %.3f dB\n", c.name,
               ch, snr, worstBand, worst);
        EXPECT_GE(snr, 50.0) << ch;
        EXPECT_LE(worst, 0.1) << ch << " band " << worstBand;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, SbrLowPowerModel,
                         ::testing::Values(ModelCase{"noise_mono24_s3", "noise", 24000, 1, 3},
                                           ModelCase{"noise_stereo22_s4", "noise", 22050, 2, 4},
                                           ModelCase{"noise_mono16_s9", "noise", 16000, 1, 9},
                                           ModelCase{"sawsine_stereo24_s6", "sawsine", 24000, 2, 6},
                                           ModelCase{"sawsine_stereo16_s4", "sawsine", 16000, 2, 4},
                                           ModelCase{"bursts_mono22_s3", "bursts", 22050, 1, 3},
                                           ModelCase{"bursts_stereo16_s2", "bursts", 16000, 2, 2}),
                         [](const ::testing::TestParamInfo<ModelCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
