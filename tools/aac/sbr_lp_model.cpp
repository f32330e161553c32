// sbr_lp_model: our real-valued SBR kernel set (the standard's low-power
// SBR) against a double-precision model of it fed with the same data, and
// both against the complex set's decode. The model and the capture of our
// kernel calls are in tests/codecs/aac/sbr_lp_model.h.
//
//   sbr_lp_model STREAM.aac [--compare] [--channel C] [--detail N]
//
// Prints each stage's worst departure of ours from the model, each stage
// recomputed from our own input to it (bands carrying less than 1e-5 of
// their envelope's output left out):
//   hf     the high band: covariance-method predictor on real samples, the
//          chirp factors, the patches;
//   deg    the degrees of aliasing from the first reflection coefficients;
//   est    the estimated energies (twice the mean square of the real parts);
//   gain   gains, noise and sinusoid levels, limiter and boost;
//   alias  the aliasing reduction (gain grouping);
//   out    each adjusted subband's energy over an envelope, against the
//          model's own whole chain.
// With --compare the stream is decoded again with the complex set: the
// adjusted bands' energies of the two sets side by side, the envelopes that
// differ most, and how much of each complex band's energy lies at positive
// subband frequencies (the half the complex synthesis keeps).
//
// Environment: LP_WAV=F and LP_MODEL_WAV=F write our decode and the
// model's; LP_KERNEL=2 captures the complex set instead; the model's other
// readings LP_NOISE_FULL, LP_ALIAS_OFF, LP_ALIAS_AMP, LP_EST_HALF and the
// experiments on our decode LP_NO_ALIAS, LP_NO_NOISE, LP_NO_GAIN (see
// Options in the header); traces LP_TRACE=frame,threshold,
// LP_SLOTS=frame,channel,band, LP_DUMP=frame,channel, LP_COMPLEX_DUMP=1.
//
// Measured (the sweep's streams and the repro, see the model test): ours
// and the model's decodes agree within 0.06 dB in every 1.5 kHz band
// (57-83 dB SNR, less where the output clips), and the model leaves the
// complex set's decode as far as ours does, under every reading above.
//
// Built with the native tree (target sbr_lp_model) or by hand against a
// release build's libaacdec.a:
//   c++ -O2 -std=c++17 -I. -DDC_AAC_INTERNAL=1 tools/aac/sbr_lp_model.cpp
//       build/rel/codecs/aac/libaacdec.a (one line)
#include "tests/codecs/aac/sbr_lp_model.h"

using namespace lpmodel;

namespace {

void WriteWav(const char* path, const Run& r, int rate) {
    FILE* f = fopen(path, "wb");
    if (!f) return;
    const int ch = r.pcm[1].empty() ? 1 : 2;
    const uint32_t n = (uint32_t)r.pcm[0].size();
    auto le = [&](uint32_t v, int b) {
        for (int i = 0; i < b; i++) fputc((int)(v >> (8 * i)) & 0xff, f);
    };
    fwrite("RIFF", 1, 4, f);
    le(36 + n * ch * 2, 4);
    fwrite("WAVEfmt ", 1, 8, f);
    le(16, 4);
    le(1, 2);
    le(ch, 2);
    le(rate, 4);
    le(rate * ch * 2, 4);
    le(ch * 2, 2);
    le(16, 2);
    fwrite("data", 1, 4, f);
    le(n * ch * 2, 4);
    for (uint32_t i = 0; i < n; i++)
        for (int c = 0; c < ch; c++) le((uint16_t)r.pcm[c][i], 2);
    fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: sbr_lp_model STREAM.aac [--compare] [--channel C] [--detail N]\n");
        return 2;
    }
    bool compare = false;
    int channel = -1, detail = 0;
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--compare")) compare = true;
        if (!strcmp(argv[i], "--channel") && i + 1 < argc) channel = atoi(argv[++i]);
        if (!strcmp(argv[i], "--detail") && i + 1 < argc) detail = atoi(argv[++i]);
    }
    auto flag = [](const char* name) { return getenv(name) != nullptr; };
    auto ints = [](const char* name, int* a, int* b, int* c) {
        const char* v = getenv(name);
        if (v) sscanf(v, "%d,%d,%d", a, b, c);
    };
    g_opt.noiseFull = flag("LP_NOISE_FULL");
    g_opt.aliasOff = flag("LP_ALIAS_OFF");
    g_opt.aliasAmp = flag("LP_ALIAS_AMP");
    g_opt.estHalf = flag("LP_EST_HALF");
    g_opt.ourNoAlias = flag("LP_NO_ALIAS");
    g_opt.ourNoNoise = flag("LP_NO_NOISE");
    g_opt.ourNoGain = flag("LP_NO_GAIN");
    int unused = 0;
    ints("LP_DUMP", &g_opt.dumpFrame, &g_opt.dumpChannel, &unused);
    ints("LP_SLOTS", &g_opt.slotFrame, &g_opt.slotChannel, &g_opt.slotBand);
    if (const char* v = getenv("LP_TRACE"))
        sscanf(v, "%d,%lf", &g_opt.traceFrame, &g_opt.traceThreshold);
    Run real;
    if (getenv("LP_COMPLEX_DUMP")) {
        Run cx0;
        return Decode(argv[1], 2, false, 0, &cx0) ? 0 : 1;
    }
    if (!Decode(argv[1], getenv("LP_KERNEL") ? atoi(getenv("LP_KERNEL")) : 1, true, detail, &real))
        return 1;
    if (getenv("LP_WAV")) WriteWav(getenv("LP_WAV"), real, g_rate);
    if (getenv("LP_MODEL_WAV")) {
        Run m;
        m.pcm[0] = real.model[0];
        m.pcm[1] = real.model[1];
        // Frames before the first SBR frame have no model output: pad.
        for (int c = 0; c < 2; c++)
            if (!m.pcm[c].empty() && m.pcm[c].size() < real.pcm[c].size())
                m.pcm[c].insert(m.pcm[c].begin(), real.pcm[c].size() - m.pcm[c].size(), 0);
        WriteWav(getenv("LP_MODEL_WAV"), m, g_rate);
    }
    printf("stage: worst departure of our real set from the model [mean |x|, values] at\n");
    for (auto& w : g_worst)
        printf("  %-52s %+9.4f [%.4f, %ld] at %s\n", w.first.c_str(), w.second.v,
               w.second.count ? w.second.sum / w.second.count : 0.0, w.second.count,
               w.second.where.c_str());
    if (!compare) return 0;
    Run cx;
    g_worst.clear();
    if (!Decode(argv[1], 2, false, 0, &cx)) return 1;
    // Per channel and subband, over the stream: output energies summed, and
    // the mean ratio of estimated energies and of gains (dB), envelope by
    // envelope.
    struct Sum {
        double outR = 0, outC = 0, estDb = 0, gainDb = 0, origR = 0, origC = 0;
        int n = 0;
    };
    std::map<std::string, Sum> sums;
    for (auto& kv : real.out) {
        auto it = cx.out.find(kv.first);
        if (it == cx.out.end()) continue;
        int fr, ch, e, k;
        if (sscanf(kv.first.c_str(), "frame %d ch%d env %d band %d", &fr, &ch, &e, &k) != 4)
            continue;
        if (channel >= 0 && ch != channel) continue;
        char key[32];
        snprintf(key, sizeof(key), "ch%d band %02d", ch, k);
        Sum& s = sums[key];
        s.outR += kv.second.out;
        s.outC += it->second.out;
        if (kv.second.est > 0 && it->second.est > 0 && kv.second.gain > 0 && it->second.gain > 0) {
            s.estDb += Db(kv.second.est, it->second.est);
            s.gainDb += Db(kv.second.gain * kv.second.gain, it->second.gain * it->second.gain);
            s.n++;
        }
    }
    // The complex set's adjusted subband signals: how much of each band's
    // energy lies at positive and at negative subband frequencies.
    for (int c = 0; c < 2; c++) {
        if (channel >= 0 && c != channel) continue;
        auto& tl = cx.timeline[c];
        if (tl.empty()) continue;
        for (int k = 0; k < 64; k++) {
            std::vector<std::pair<double, double>> y;
            for (auto& kv : tl) y.push_back(kv.second[(size_t)k]);
            const size_t n = y.size();
            double pos = 0, neg = 0, all = 0;
            for (size_t fbin = 1; fbin < n; fbin++) {
                if (fbin == n / 2) continue;
                double re = 0, im = 0;
                for (size_t i = 0; i < n; i++) {
                    const double a = -2 * M_PI * (double)fbin * (double)i / (double)n;
                    re += y[i].first * cos(a) - y[i].second * sin(a);
                    im += y[i].first * sin(a) + y[i].second * cos(a);
                }
                (fbin < n / 2 ? pos : neg) += re * re + im * im;
            }
            all = pos + neg;
            if (all > 0)
                printf(
                    "  ch%d band %d: complex set's energy at positive subband frequencies %.1f%%\n",
                    c, k, 100 * pos / all);
        }
    }
    {
        // The envelopes that add the most output energy in one set over the other.
        std::vector<std::pair<double, std::string>> big;
        for (auto& kv : real.out) {
            auto it = cx.out.find(kv.first);
            if (it == cx.out.end()) continue;
            const double d = fabs(kv.second.out - it->second.out);
            char b[256];
            snprintf(b, sizeof(b),
                     "%s: out real %.3g complex %.3g (est %.3g / %.3g, gain^2 %.3g / %.3g, orig "
                     "%.3g, sine %.3g / %.3g)",
                     kv.first.c_str(), kv.second.out, it->second.out, kv.second.est, it->second.est,
                     kv.second.gain * kv.second.gain, it->second.gain * it->second.gain,
                     kv.second.orig, kv.second.sine, it->second.sine);
            big.push_back({d, b});
        }
        std::sort(big.rbegin(), big.rend());
        printf("largest differences of output energy:\n");
        for (size_t i = 0; i < big.size() && i < 12; i++) printf("  %s\n", big[i].second.c_str());
    }
    printf(
        "per subband over the stream, real / complex set: output energy summed; mean dB of the\n"
        "estimated energies and of the squared gains, envelope by envelope:\n");
    for (auto& kv : sums)
        printf("  %s: out %+.2f dB  est %+.2f dB  gain^2 %+.2f dB  (%d envelopes)\n",
               kv.first.c_str(), Db(kv.second.outR, kv.second.outC),
               kv.second.n ? kv.second.estDb / kv.second.n : 0,
               kv.second.n ? kv.second.gainDb / kv.second.n : 0, kv.second.n);
    return 0;
}
