// Every encoder form the decoder plays, over one group of 250 pictures,
// picture by picture against FFmpeg's decode (-threads 1 -idct int): every
// picture must reach 50 dB (its three planes as one set of samples), and the
// lowest of each form is printed. The streams and FFmpeg's pictures come
// from make_reference_streams.sh (the testdata_video_reference fixture).
// With M4VDEC_TOOL naming the decoder built with its planted fault, the test
// must fail.
#include <stdio.h>

#include <ostream>
#include <string>
#include <vector>

#include "conformance_harness.h"

namespace {

using m4vtest::ReadFile;
using m4vtest::RunTool;
using m4vtest::ToolRun;

std::string Dir() { return std::string(DC_TESTDATA) + "/video_reference"; }

struct Form {
    const char* name;
    const char* ext;
    int width, height;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

// The lowest picture PSNR of the stream against FFmpeg's pictures, and the
// number of pictures under 50 dB; -1 when the pictures cannot be compared.
double LowestPicture(const Form& f, int* under50) {
    std::string base = Dir() + "/" + f.name;
    std::string out = m4vtest::OutputPath(base);
    ToolRun r = RunTool(base + "." + f.ext, out);
    EXPECT_EQ(r.status, 0) << r.log;
    std::vector<unsigned char> got, want;
    EXPECT_TRUE(ReadFile(out, &got)) << out;
    EXPECT_TRUE(ReadFile(base + ".ref.yuv", &want)) << "no reference; run testdata_video_reference";
    remove(out.c_str());
    remove((out + ".log").c_str());
    size_t fs = size_t(f.width) * f.height + 2 * size_t((f.width + 1) / 2) * ((f.height + 1) / 2);
    // 250 pictures, or 249 where libxvid dropped a last B-picture.
    EXPECT_TRUE(want.size() == 250 * fs || want.size() == 249 * fs)
        << "FFmpeg's pictures: " << want.size() << " bytes";
    EXPECT_EQ(got.size(), want.size())
        << "pictures: " << got.size() / fs << " for " << want.size() / fs;
    if (got.size() != want.size() || want.empty()) return -1;
    double lowest = 99;
    *under50 = 0;
    for (size_t at = 0; at < want.size(); at += fs) {
        double p = m4vtest::Psnr(&got[at], &want[at], fs);
        EXPECT_GE(p, 50.0) << "picture " << at / fs;
        if (p < 50.0) ++*under50;
        if (p < lowest) lowest = p;
    }
    return lowest;
}

const Form kForms[] = {
    {"mpeg4_simple", "m4v", 176, 144},
    {"mpeg4_mv4", "m4v", 176, 144},
    {"mpeg4_bf2", "m4v", 176, 144},          // two B-pictures
    {"mpeg4_qpel_bf1", "m4v", 176, 144},     // quarter-pel, four vectors, B
    {"mpeg4_partitioned", "m4v", 176, 144},  // data partitioning, video packets
    {"mpeg4_asp_640x480", "m4v", 640, 480},  // advanced simple at the larger size
    {"xvid_gmc", "m4v", 176, 144},           // S-pictures
    {"xvid_gmc_qpel_bf2", "m4v", 176, 144},  // GMC with quarter-pel and packed B
    {"h263", "h263", 176, 144},
    {"h263_gob_cif", "h263", 352, 288},  // GOB headers
    {"h263p", "h263", 176, 144},
    {"h263p_umv", "h263", 176, 144},  // unrestricted vectors
};

class VideoReference : public ::testing::TestWithParam<Form> {};

TEST_P(VideoReference, EveryPictureAsFfmpegDecodesIt) {
    const Form& f = GetParam();
    int under = 0;
    double lowest = LowestPicture(f, &under);
    printf("%-20s lowest picture %.2f dB, %d under 50 dB\n", f.name, lowest, under);
}

INSTANTIATE_TEST_SUITE_P(Forms, VideoReference, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
