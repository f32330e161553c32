// H.263's optional modes: the ones decoded (advanced prediction in the
// baseline header, unrestricted vectors in both headers) give the pictures
// their encoder meant; the ones refused give the message and no picture.
// FFmpeg's streams come from make_h263_mode_streams.sh; the baseline
// header's unrestricted vectors and its refused modes, which no encoder
// here sets, from the test writer.
#include <math.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "conformance_harness.h"
#include "h263_writer.h"

namespace {

using m4vtest::H263Options;
using m4vtest::H263Writer;
using m4vtest::ReadFile;
using m4vtest::RunTool;
using m4vtest::ToolRun;

std::string Dir() { return std::string(DC_TESTDATA) + "/video_h263"; }

class H263Modes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string cmd = std::string(DC_SOURCE_DIR) +
                          "/tests/codecs/video/make_h263_mode_streams.sh '" + Dir() +
                          "' >/dev/null";
        ASSERT_EQ(system(cmd.c_str()), 0) << "stream generation failed (ffmpeg?)";
    }
};

std::vector<double> ReadNumbers(const std::string& path) {
    std::vector<double> v;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return v;
    double x;
    while (fscanf(f, "%lf", &x) == 1) v.push_back(x);
    fclose(f);
    return v;
}

// Advanced prediction of FFmpeg's encoder: FFmpeg's decoder takes other
// vectors than the right-hand neighbour's for the right half of a
// macroblock's right-hand blocks (a look-ahead predicts them from a vector
// table that does not hold the current macroblock's vector yet, but a guess
// or a vector of three pictures before; see H263Writer::ApPicture), and
// drifts from its own encoder by up to 10 dB over a group of 250 pictures.
// The encoder uses the real vectors, as ITU-T H.263 Annex F does: its
// reconstruction is the stream's meaning, and each picture's luma against
// the source is compared with the encoder's own figure. Where FFmpeg's
// look-ahead is right, its decode is the reference
// (AdvancedPredictionAsFfmpegDecodesIt).
void ExpectTheEncodersPictures(const char* name, int w, int h) {
    std::string base = Dir() + "/" + name;
    std::string out = base + ".out.yuv";
    ToolRun r = RunTool(base + ".h263", out);
    EXPECT_EQ(r.status, 0) << r.log;
    std::vector<unsigned char> got, src;
    ASSERT_TRUE(ReadFile(out, &got));
    ASSERT_TRUE(ReadFile(base + ".src.yuv", &src));
    std::vector<double> encoder = ReadNumbers(base + ".psnr");
    size_t ysz = size_t(w) * h, fs = ysz + 2 * size_t((w + 1) / 2) * size_t((h + 1) / 2);
    ASSERT_EQ(src.size() % fs, 0u);
    ASSERT_EQ(encoder.size(), src.size() / fs) << "one figure per picture";
    ASSERT_EQ(got.size(), src.size());
    double worstGap = 0;
    for (size_t f = 0; f < encoder.size(); ++f) {
        double p = m4vtest::Psnr(&got[f * fs], &src[f * fs], ysz);
        // Our inverse DCT is not the encoder's: its +-1 differences move a
        // picture's PSNR by a few hundredths of a dB through a group of 12.
        // Now and then the encoder's reconstruction itself parts from what
        // the stream says (a block beside a macroblock it then codes intra:
        // FFmpeg's decoder and ours agree there), by 0.35 dB at most here.
        // A wrong weight or neighbour rule costs 1.5 dB and more.
        EXPECT_NEAR(p, encoder[f], 0.5) << "picture " << f;
        worstGap = fmax(worstGap, fabs(p - encoder[f]));
    }
    printf("%-28s every picture within %.2f dB of the encoder's own\n", name, worstGap);
    remove(out.c_str());
    remove((out + ".log").c_str());
}

TEST_F(H263Modes, DecodedModesGiveTheEncodersPictures) {
    struct Row {
        const char* name;
        int width, height;
        bool againstEncoder;  // else against FFmpeg's decode
    } rows[] = {
        {"obmc_cif", 352, 288, true},          // one vector a macroblock
        {"obmc_cif_pan_mv4", 352, 288, true},  // four vectors, past the picture's edges
        {"obmc_qcif_gob", 176, 144, true},     // with GOB headers
        {"obmc_4cif_gob", 704, 576, true},     // GOBs of two macroblock rows
        {"umv_cif", 352, 288, false},
        {"umv_custom_pan", 320, 176, false},  // vectors far past the edges
        {"umv_odd_custom", 180, 132, false},  // a custom size not a multiple of 16
        {"umv_qcif_gob", 176, 144, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.againstEncoder) {
            ExpectTheEncodersPictures(r.name, r.width, r.height);
        } else {
            std::string base = Dir() + "/" + r.name;
            m4vtest::CompareWithReference(r.name, base + ".h263", base + ".ref.yuv", r.width,
                                          r.height);
        }
    }
}

void ExpectRefused(const std::string& in, const std::string& out) {
    ToolRun r = RunTool(in, out);
    EXPECT_NE(r.status, 0) << r.stdoutText;
    EXPECT_NE(r.log.find("Not supported H263 features\n"), std::string::npos) << r.log;
    std::vector<unsigned char> got;
    ReadFile(out, &got);
    EXPECT_TRUE(got.empty()) << got.size() << " bytes of pictures";
    remove(out.c_str());
    remove((out + ".log").c_str());
}

std::string HandBuiltDir() {
    std::string d = std::string(DC_TESTDATA) + "/video_h263";
    mkdir(std::string(DC_TESTDATA).c_str(), 0755);
    mkdir(d.c_str(), 0755);
    d += "/handbuilt";
    mkdir(d.c_str(), 0755);
    return d;
}

// A hand-built stream decoded as FFmpeg decodes it (every picture once).
// It carries vectors and DC values only: both decoders' sums are exact.
void ExpectFfmpegsPictures(const char* name, const H263Writer& w, int width, int height) {
    // Named for this process: its planted-fault run writes the same streams.
    std::string base = HandBuiltDir() + "/" + name + "." + std::to_string(getpid());
    std::string in = base + ".h263", ref = base + ".ref.yuv";
    ASSERT_TRUE(m4vtest::WriteFile(in, w.bytes()));
    std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -idct int -f h263 -i '" + in +
        "' -fps_mode passthrough -f rawvideo -pix_fmt yuv420p '" + ref + "'";
    ASSERT_EQ(system(cmd.c_str()), 0) << "ffmpeg could not decode " << in;
    m4vtest::CompareWithReference(name, in, ref, width, height, 0);
    remove(in.c_str());
    remove(ref.c_str());
}

// An I picture, then P pictures whose vector differences lean one way or the
// other by up to 24 half-pels a macroblock: vectors and predictors run to the
// ends of the extended range and past them, where each code's other value is
// the vector.
void UmvSequence(H263Writer* w) {
    static const int kDrift[] = {0, 4, 12, 24, -6, -20, 17, -24, 9, -13, 24, 1};
    w->IPicture(8);
    for (int drift : kDrift) w->PPicture(8, drift);
}

TEST(H263HandBuilt, BaselineUnrestrictedVectorsAsFfmpegDecodesThem) {
    struct Row {
        const char* name;
        int format, width, height;
    } rows[] = {{"umv_baseline_qcif", 2, 176, 144}, {"umv_baseline_sqcif", 1, 128, 96}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        H263Options o;
        o.format = r.format;
        o.umv = true;
        H263Writer w(o, 77);
        UmvSequence(&w);
        ExpectFfmpegsPictures(r.name, w, r.width, r.height);
    }
}

// Advanced prediction with vectors of every direction and size up to 12
// samples, one or four a macroblock, beside intra and not-coded macroblocks,
// on pictures of sharp-edged blocks: the overlapped prediction's weights,
// its remote vectors at the picture's edges and beside intra and not-coded
// macroblocks, its vectors past the edges and the chroma vector of four.
// (The writer keeps off the look-ahead fault of FFmpeg's decoder, see ApPicture;
// FFmpeg's own encoder does not, and FFmpeg's decode of its streams drifts
// from what they mean: DecodedModesGiveTheEncodersPictures judges those.)
TEST(H263HandBuilt, AdvancedPredictionAsFfmpegDecodesIt) {
    struct Row {
        const char* name;
        int format, width, height;
    } rows[] = {{"ap_qcif", 2, 176, 144}, {"ap_cif", 3, 352, 288}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        H263Options o;
        o.format = r.format;
        o.ap = true;
        H263Writer w(o, 69);
        for (int gop = 0; gop < 2; ++gop) {
            w.IPicture(8);
            for (int p = 0; p < 24; ++p) w.ApPicture(8);
        }
        ExpectFfmpegsPictures(r.name, w, r.width, r.height);
    }
}

// PLUSPTYPE's modes as FFmpeg's h263p encoder sets them, and the baseline
// header's arithmetic coding and PB-frames (the test writer's).
TEST_F(H263Modes, RefusedModesGiveTheMessageAndNoPicture) {
    const char* made[] = {
        "refused_h263p_obmc", "refused_h263p_aiv",    "refused_h263p_aic",
        "refused_h263p_loop", "refused_h263p_slices", "refused_h263p_umv_threads",
    };
    for (const char* name : made) {
        SCOPED_TRACE(name);
        std::string base = Dir() + "/" + name;
        ExpectRefused(base + ".h263", base + ".out.yuv");
    }
    struct Row {
        const char* name;
        bool sac, pb;
    } written[] = {{"sac", true, false}, {"pb_frames", false, true}, {"both", true, true}};
    for (const Row& r : written) {
        SCOPED_TRACE(r.name);
        H263Options o;
        o.sac = r.sac;
        o.pb = r.pb;
        H263Writer w(o, 5);
        w.IPicture(6);
        w.PPicture(6, 3);
        std::string in = HandBuiltDir() + "/refused_" + r.name + ".h263";
        ASSERT_TRUE(m4vtest::WriteFile(in, w.bytes()));
        ExpectRefused(in, in + ".out.yuv");
    }
}

}  // namespace
