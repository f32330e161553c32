// H.263 advanced prediction (FFmpeg's `h263 -obmc 1`) judged by the
// encoder's own reconstruction: FFmpeg's encoder statistics give, per
// picture, the luma PSNR of the pictures it predicts from against the source,
// and our decode of the stream must give the same figure on every picture, to
// within kBound. FFmpeg's decoder is not the reference here: with advanced
// prediction its pictures drift from its encoder's (by up to 10.8 dB in CIF);
// its largest gap is printed, not judged. The streams and figures come from
// make_obmc_streams.sh (the testdata_video_obmc fixture). With M4VDEC_TOOL
// naming the decoder built with its planted fault, the test must fail.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "conformance_harness.h"

namespace {

using m4vtest::ReadFile;
using m4vtest::RunTool;
using m4vtest::ToolRun;

std::string Dir() { return std::string(DC_TESTDATA) + "/video_obmc"; }

const int kPictures = 250;
// The encoder prints its figures to 0.01 dB and reconstructs with an inverse
// transform of its own, not the integer one the decoders here use; over 250
// pictures that alone costs up to 0.10 dB (ours) and 0.15 dB (FFmpeg's decode
// with -idct int) on the stream without advanced prediction, whose pictures
// are FFmpeg's to 50 dB or more (FFmpeg's decode with its default transform
// matches the figures to 0.005 dB). Hence the bound. With advanced prediction
// ours is within 0.03 dB over the first 50 QCIF pictures, but over 250 falls
// below the encoder's figures by up to 0.13 dB (QCIF), 0.29 dB (QCIF, within
// a group of 12) and 0.95 dB (CIF), in steps at single pictures (CIF picture
// 19: 0.06 to 0.34 dB): some macroblocks are still predicted otherwise than
// the encoder did, and this test fails until they are found.
const double kBound = 0.2;

struct Stream {
    const char* name;
    const char* source;  // luma planes of the source, SOURCE.y
    int width, height;
};

void PrintTo(const Stream& s, std::ostream* os) { *os << s.name; }

const Stream kStreams[] = {
    {"obmc_qcif_g250", "qcif", 176, 144},  // one group of 250 pictures
    {"obmc_qcif_g12", "qcif", 176, 144},   // a key picture every 12
    {"obmc_cif_g250", "cif", 352, 288},    // the stream of the report
    {"plain_cif_g250", "cif", 352, 288},   // without advanced prediction
};

// The numbers that follow `key` on each line of a text file, in order; a
// value of "inf" (identical pictures) reads as 99 dB, as m4vtest::Psnr gives.
std::vector<double> Figures(const std::string& path, const char* key) {
    std::vector<double> v;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return v;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        const char* at = strstr(line, key);
        if (!at) continue;
        at += strlen(key);
        while (*at == ' ') ++at;
        v.push_back(strncmp(at, "inf", 3) == 0 ? 99.0 : atof(at));
    }
    fclose(f);
    return v;
}

class ObmcEncoderReconstruction : public ::testing::TestWithParam<Stream> {};

TEST_P(ObmcEncoderReconstruction, EveryPictureAsTheEncoderReconstructedIt) {
    const Stream& s = GetParam();
    std::string base = Dir() + "/" + s.name;
    const char* missing = "; run the testdata_video_obmc fixture (make_obmc_streams.sh)";
    std::vector<double> encoder = Figures(base + ".vstats", "PSNR=");
    std::vector<double> ffmpeg = Figures(base + ".ffdec", "psnr_y:");
    ASSERT_EQ(encoder.size(), size_t(kPictures)) << base << ".vstats" << missing;
    ASSERT_EQ(ffmpeg.size(), size_t(kPictures)) << base << ".ffdec" << missing;
    size_t ys = size_t(s.width) * s.height;
    size_t fs = ys + 2 * size_t((s.width + 1) / 2) * ((s.height + 1) / 2);
    std::vector<unsigned char> source, got;
    ASSERT_TRUE(ReadFile(Dir() + "/" + s.source + ".y", &source)) << s.source << ".y" << missing;
    ASSERT_EQ(source.size(), kPictures * ys);

    std::string out = m4vtest::OutputPath(base);
    ToolRun r = RunTool(base + ".h263", out);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(ReadFile(out, &got)) << out;
    remove(out.c_str());
    remove((out + ".log").c_str());
    ASSERT_EQ(got.size(), kPictures * fs) << "pictures: " << got.size() / fs;

    double worst = 0, worstFfmpeg = 0;
    int worstAt = 0, worstFfmpegAt = 0, over = 0;
    for (int i = 0; i < kPictures; ++i) {
        double ours = m4vtest::Psnr(&got[i * fs], &source[i * ys], ys);
        double gap = fabs(ours - encoder[i]);
        EXPECT_LE(gap, kBound) << "picture " << i << ": ours " << ours << " dB, the encoder's "
                               << encoder[i] << " dB";
        if (gap > kBound) ++over;
        if (gap > worst) worst = gap, worstAt = i;
        double ffGap = fabs(ffmpeg[i] - encoder[i]);
        if (ffGap > worstFfmpeg) worstFfmpeg = ffGap, worstFfmpegAt = i;
    }
    printf(
        "%-15s ours: worst gap %.3f dB (picture %d), %d over %.2f dB; "
        "FFmpeg's decode: worst gap %.2f dB (picture %d: %.2f against %.2f)\n",
        s.name, worst, worstAt, over, kBound, worstFfmpeg, worstFfmpegAt, ffmpeg[worstFfmpegAt],
        encoder[worstFfmpegAt]);
}

INSTANTIATE_TEST_SUITE_P(Streams, ObmcEncoderReconstruction, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<Stream>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
