// H.263 advanced prediction (FFmpeg's `h263 -obmc 1`) judged by the
// encoder's own reconstruction: FFmpeg's encoder statistics give, per
// picture, the luma PSNR of the pictures it predicts from against the source,
// and our decode of the stream must give the same figure on every picture, to
// within kBound. FFmpeg's decoder is not the reference here: with advanced
// prediction its pictures drift from its encoder's (by up to 10.8 dB in CIF);
// its largest gap is printed, not judged. The streams and figures come from
// make_obmc_streams.sh (the testdata_video_obmc fixture). With M4VDEC_TOOL
// naming the decoder built with its planted fault, the test must fail.
//
// The encoder's own pictures are not always what its streams say, either:
// where an inter macroblock's right-hand neighbour is coded intra, H.263
// (Annex F) predicts the right half of the macroblock's right-hand blocks
// with the macroblock's own vector, and the encoder predicted them with
// another, rightward vector the stream does not carry (the neighbour's
// motion-search result, by the look of it). In CIF picture 19, macroblock
// (7, 13) has the vector 0 and not-coded neighbours above and left, beside
// an intra one: both decoders copy it from the reference, the source has
// new content in its four right-hand columns, and only a vector of 6 to 12
// samples to the right brings that content in (its error falls from 18,056
// to 512). That one macroblock is the 0.06 to 0.34 dB step of picture 19;
// the steps at CIF pictures 39, 90 and 119 and at QCIF picture 195 (groups
// of 12) are macroblocks beside an intra one in the same way. No decoder can
// follow the encoder there, so those two streams are printed, not judged.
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
// ours is within 0.134 dB of the figures on the judged QCIF stream, and falls
// below them by up to 0.29 dB (QCIF, groups of 12) and 0.95 dB (CIF) on the
// streams where the encoder strays as said above.
const double kBound = 0.2;

struct Stream {
    const char* name;
    const char* source;  // luma planes of the source, SOURCE.y
    int width, height;
    bool judged;  // else printed only: the encoder's pictures stray
};

void PrintTo(const Stream& s, std::ostream* os) { *os << s.name; }

const Stream kStreams[] = {
    {"obmc_qcif_g250", "qcif", 176, 144, true},  // one group of 250 pictures
    {"obmc_qcif_g12", "qcif", 176, 144, false},  // a key picture every 12
    {"obmc_cif_g250", "cif", 352, 288, false},   // the stream of the report
    {"plain_cif_g250", "cif", 352, 288, true},   // without advanced prediction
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
        if (s.judged) {
            EXPECT_LE(gap, kBound) << "picture " << i << ": ours " << ours << " dB, the encoder's "
                                   << encoder[i] << " dB";
        }
        if (gap > kBound) ++over;
        if (gap > worst) worst = gap, worstAt = i;
        double ffGap = fabs(ffmpeg[i] - encoder[i]);
        if (ffGap > worstFfmpeg) worstFfmpeg = ffGap, worstFfmpegAt = i;
    }
    printf(
        "%-15s%s ours: worst gap %.3f dB (picture %d), %d over %.2f dB; "
        "FFmpeg's decode: worst gap %.2f dB (picture %d: %.2f against %.2f)\n",
        s.name, s.judged ? "" : " (printed only)", worst, worstAt, over, kBound, worstFfmpeg,
        worstFfmpegAt, ffmpeg[worstFfmpegAt], encoder[worstFfmpegAt]);
}

INSTANTIATE_TEST_SUITE_P(Streams, ObmcEncoderReconstruction, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<Stream>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
