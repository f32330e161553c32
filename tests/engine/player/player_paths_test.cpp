// The pure steps of the video and audio paths: the picture timing
// thresholds and the PCM buffer between the decoder and the renderer.
#include <gtest/gtest.h>

#include "spine_fakes.h"

namespace {

// The tick the clock's tick source always returns, so the clock stands still while the cases run.
uint32_t g_tick = 1000;

TEST(VideoPath, PictureTimingThresholds) {
    PlayerContext ctx = {};
    ctx.clock = Clock_Create(10000, 100);
    Clock_SetTickSource(
        ctx.clock, [](void*) { return g_tick; }, nullptr);
    struct Case {
        const char* name;
        int32_t pictureOffset;  // picture time minus clock time
        int32_t result;
    };
    // Each case's picture time is 10000 ms plus its offset, against a clock taken as standing at
    // 10000 ms. Up to 40 ms early is shown and later waits; up to 300 ms late is shown, 301 to 600
    // ms late is dropped, and beyond that skips to a key. For example, -301 gives a picture at
    // 9699 ms, which is late.
    const Case cases[] = {
        {"on_time", 0, 0},
        {"40_early_shown", 40, 0},
        {"41_early_waits", 41, PLAYER_E_FRAME_EARLY},
        {"300_late_shown", -300, 0},
        {"301_late_dropped", -301, PLAYER_E_FRAME_LATE},
        {"600_late_dropped", -600, PLAYER_E_FRAME_LATE},
        {"601_late_skips_to_key", -601, PLAYER_E_FRAME_VERY_LATE},
        {"far_future_waits", 5000, PLAYER_E_FRAME_EARLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result,
                  Player_CheckAvSync(&ctx, static_cast<uint32_t>(10000 + c.pictureOffset)));
    }
    Clock_Destroy(ctx.clock);
}

TEST(PcmBuffer, HandsOutABlockOnceLessThanAFrameOfRoomRemains) {
    // 44100 Hz, 1024-sample frames: (44100 / (1024 * 20) + 1) * 1024 = 3072.
    const uint32_t capacity = (44100 / (1024 * 20) + 1) * 1024;
    ASSERT_EQ(3072u, capacity);
    PcmBuffer* b = PcmBuffer_Create(44100, 2, 1024, 0, capacity, 0, 0);
    ASSERT_NE(nullptr, b);
    PcmBlock area, blk;
    // Two whole frames: after the first, 2048 samples of room remain, so no block is handed out
    // yet.
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(1, PcmBuffer_GetWriteArea(b, &area));
        area.count = 1024;
        // The frames start at 500 and 523 ms; the block handed out carries the earliest, 500.
        area.timeMs = 500 + i * 23;
        PcmBuffer_Commit(b, &area);
        if (i == 0) {
            EXPECT_EQ(0, PcmBuffer_GetBlock(b, &blk)) << "room for a whole frame left";
        }
    }
    ASSERT_EQ(1, PcmBuffer_GetWriteArea(b, &area));
    // 1024 + 1024 + 1000 = 3048 buffered leaves 24 samples of room, less than a 1024-sample frame,
    // so the write area is refused and the block becomes available.
    area.count = 1000;
    PcmBuffer_Commit(b, &area);
    EXPECT_EQ(0, PcmBuffer_GetWriteArea(b, &area)) << "less than a frame of room";
    ASSERT_EQ(1, PcmBuffer_GetBlock(b, &blk));
    EXPECT_EQ(3048u, blk.count);
    EXPECT_EQ(500u, blk.timeMs) << "the time of the first buffered sample";
    EXPECT_EQ(b->left, blk.left);
    EXPECT_EQ(b->right, blk.right);
    // Consume keeps the block's count of samples in the buffer (the next test keeps 100); zero
    // empties it.
    blk.count = 0;  // taken by the renderer
    PcmBuffer_Consume(b, &blk);
    EXPECT_EQ(0u, b->fill);
    PcmBuffer_Destroy(b);
}

TEST(PcmBuffer, EndHandsOutTheLastShortBlock) {
    PcmBuffer* b = PcmBuffer_Create(16000, 2, 1024, 0, 2048, 0, 0);
    ASSERT_NE(nullptr, b);
    PcmBlock area, blk;
    ASSERT_EQ(1, PcmBuffer_GetWriteArea(b, &area));
    area.count = 100;
    area.timeMs = 9000;
    PcmBuffer_Commit(b, &area);
    // 100 samples are less than a frame, so no block is handed out until the end is set.
    EXPECT_EQ(0, PcmBuffer_GetBlock(b, &blk));
    PcmBuffer_SetEnd(b);
    ASSERT_EQ(1, PcmBuffer_GetBlock(b, &blk));
    EXPECT_EQ(100u, blk.count);
    EXPECT_EQ(9000u, blk.timeMs);
    // A block the renderer did not take keeps its samples.
    PcmBuffer_Consume(b, &blk);
    EXPECT_EQ(100u, b->fill);
    PcmBuffer_Destroy(b);
}

TEST(PcmBuffer, MonoUsesTheSingleBufferAsTheLeftPlane) {
    PcmBuffer* b = PcmBuffer_Create(8000, 1, 256, 0, 512, 0, 0);
    ASSERT_NE(nullptr, b);
    // With one channel only the interleaved buffer exists and serves as the left plane; zero
    // channels makes creation fail.
    EXPECT_NE(nullptr, b->interleaved);
    EXPECT_EQ(nullptr, b->left);
    EXPECT_EQ(nullptr, b->right);
    PcmBlock area, blk;
    ASSERT_EQ(1, PcmBuffer_GetWriteArea(b, &area));
    EXPECT_EQ(b->interleaved, area.left);
    area.count = 300;
    PcmBuffer_Commit(b, &area);
    ASSERT_EQ(1, PcmBuffer_GetBlock(b, &blk));
    EXPECT_EQ(b->interleaved, blk.left);
    EXPECT_EQ(nullptr, blk.right);
    PcmBuffer_Destroy(b);
    EXPECT_EQ(nullptr, PcmBuffer_Create(8000, 0, 256, 0, 512, 0, 0));
}

TEST(PcmBuffer, InterleavedDecodingIsSplitIntoPlanes) {
    PcmBuffer* b = PcmBuffer_Create(8000, 2, 4, 0, 8, 1, 0);
    ASSERT_NE(nullptr, b);
    PcmBlock area;
    ASSERT_EQ(1, PcmBuffer_GetWriteArea(b, &area));
    // The values are written as left, right pairs: 0,1 becomes sample 0 and 6,7 becomes sample 3
    // of the left and right planes.
    for (int i = 0; i < 8; ++i) area.interleaved[i] = static_cast<int16_t>(i);
    area.count = 4;
    PcmBuffer_Commit(b, &area);
    EXPECT_EQ(0, b->left[0]);
    EXPECT_EQ(1, b->right[0]);
    EXPECT_EQ(6, b->left[3]);
    EXPECT_EQ(7, b->right[3]);
    PcmBuffer_Destroy(b);
}

}  // namespace
