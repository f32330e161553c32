// Decodes the interlace sweep (make_interlace_sweep.sh: FFmpeg's mpeg4 and
// libxvid over field motion, field DCT, the alternate scan, B-VOPs, field
// order, quarter-pel and four vectors) with the m4vdec tool and holds every
// picture (its three planes together) within 60 dB of FFmpeg's decode. A
// wrong field vector, field select or field direct-mode vector in a single
// macroblock brings a picture below that; the drift of two integer inverse
// DCTs over a GOP stays above it. ./test runs a fixed subset; DC_VIDEO_SWEEP=full runs every
// combination (bench/video_interlace_sweep.sh).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "conformance_harness.h"

namespace {

TEST(VideoInterlaceSweep, EveryPictureWithin60DbOfFfmpeg) {
    const char* env = getenv("DC_VIDEO_SWEEP");
    std::string mode = env && strcmp(env, "full") == 0 ? "full" : "subset";
    const char* jobs = getenv("DC_VIDEO_SWEEP_JOBS");
    std::string dir = std::string(DC_TESTDATA) + "/video/interlace_sweep";
    std::string cmd = std::string(DC_SOURCE_DIR) + "/tests/codecs/video/make_interlace_sweep.sh '" +
                      dir + "' " + mode + " " + (jobs ? jobs : "2") + " >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << "stream generation failed (ffmpeg?)";
    FILE* list = fopen((dir + "/interlace_sweep_" + mode + ".list").c_str(), "r");
    ASSERT_TRUE(list);
    char name[160];
    int width, height, count = 0, failed = 0;
    while (fscanf(list, "%159s %d %d", name, &width, &height) == 3) {
        SCOPED_TRACE(name);
        std::string base = dir + "/" + name;
        double worst = -1;
        m4vtest::CompareWithReference(name, base + ".m4v", base + ".ref.yuv", width, height, -1,
                                      &worst);
        EXPECT_GE(worst, 60.0);
        printf("%-48s worst picture %.2f dB\n", name, worst);
        ++count;
        if (worst < 60.0) ++failed;
    }
    fclose(list);
    printf("interlace sweep (%s): %d streams, %d below 60 dB\n", mode.c_str(), count, failed);
    EXPECT_GT(count, 0);
}

}  // namespace
