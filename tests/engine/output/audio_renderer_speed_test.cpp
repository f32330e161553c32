// The renderer's own speed and format path, for a device that cannot change
// its rate: blocks are resampled so they play faster or slower, and a
// stereo source meets a mono output as the average of its channels. And the
// media clock across speed changes of an output that plays the sound
// queued before a change at the old speed, as the wave output does.
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/output/audio_renderer.h"
#include "engine/output/clock.h"
#include "engine/player.h"

namespace {

struct Written {
    std::vector<uint32_t> counts;
    std::vector<int16_t> left;
    bool sawRight = false;
};
Written* g_out;

// A device with no speed, volume or mute control.
const AudioOutputDevice kFixedRateDevice = {
    [](AudioRenderer*) -> int32_t { return 0; },
    [](AudioRenderer*) {},
    [](AudioRenderer*) -> uint32_t { return 1u << 30; },
    [](AudioRenderer*, const int16_t* a, const int16_t* b, uint32_t n) {
        g_out->counts.push_back(n);
        g_out->left.insert(g_out->left.end(), a, a + n);
        if (b) g_out->sawRight = true;
        return 1;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

class RendererSpeed : public ::testing::Test {
protected:
    void SetUp() override {
        g_out = &out;
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, &kFixedRateDevice);
    }
    void TearDown() override {
        AudioRenderer_Destroy(r);
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, nullptr);
    }
    void Make(uint32_t rate, uint32_t channels) {
        AudioRendererFormat f = {rate, channels, 1024, (rate / (1024 * 20) + 1) * 1024};
        ASSERT_EQ(0, AudioRenderer_Create(&r, &f, nullptr, 0));
        ASSERT_EQ(0, AudioRenderer_SetDevice(r, AUDIO_DEVICE_WAVEOUT));
    }
    // Writes planar blocks of a tone, as the audio path hands them over.
    void WriteTone(uint32_t blocks, uint32_t n, uint32_t channels) {
        for (uint32_t b = 0; b < blocks; ++b) {
            std::vector<int16_t> l(n), rr(n);
            for (uint32_t i = 0; i < n; ++i) {
                double t = double(b * n + i);
                l[i] = int16_t(8000 * std::sin(t * 0.05));
                rr[i] = int16_t(-3000 * std::sin(t * 0.031));
            }
            PcmBlock blk = {nullptr, l.data(), channels == 2 ? rr.data() : nullptr, n, n, b * 20};
            ASSERT_EQ(1, AudioRenderer_Write(r, &blk));
            ASSERT_EQ(0u, blk.count);
        }
    }
    uint64_t Total() const {
        uint64_t t = 0;
        for (uint32_t c : out.counts) t += c;
        return t;
    }
    Written out;
    AudioRenderer* r = nullptr;
};

struct SpeedCase {
    const char* name;
    uint32_t rate, channels, speed, blockSamples;
    double ratio;  // output samples per input sample
};

TEST_F(RendererSpeed, BlockLengthsScaleInverselyWithTheSpeed) {
    const SpeedCase cases[] = {
        {"48 kHz stereo at half speed", 48000, 2, 50, 1024, 2.0},
        {"48 kHz stereo at double speed", 48000, 2, 200, 1024, 0.5},
        {"44.1 kHz mono at half speed", 44100, 1, 50, 2048, 2.0},
        {"22.05 kHz mono at double speed", 22050, 1, 200, 1024, 0.5},
        {"32 kHz stereo at 150 %", 32000, 2, 150, 1536, 100.0 / 150.0},
    };
    for (const SpeedCase& k : cases) {
        SCOPED_TRACE(k.name);
        out = Written{};
        AudioRenderer_Destroy(r);
        r = nullptr;
        Make(k.rate, k.channels);
        ASSERT_EQ(1, AudioRenderer_SetSpeed(r, k.speed));
        const uint32_t blocks = 30;
        WriteTone(blocks, k.blockSamples, k.channels);
        // Each block comes out scaled, give or take the filter's delay.
        ASSERT_FALSE(out.counts.empty());
        for (size_t i = 1; i < out.counts.size(); ++i)
            EXPECT_NEAR(double(out.counts[i]), k.blockSamples * k.ratio, 20.0) << "block " << i;
        EXPECT_NEAR(double(Total()), double(blocks) * k.blockSamples * k.ratio, 40.0);
        EXPECT_EQ(k.channels == 2, out.sawRight);
        // The device was not asked to change anything: its rate stays.
        EXPECT_EQ(k.rate, r->outRate);
    }
}

TEST_F(RendererSpeed, BackToNormalSpeedPassesBlocksUnchanged) {
    Make(48000, 2);
    ASSERT_EQ(1, AudioRenderer_SetSpeed(r, 200));
    WriteTone(3, 1024, 2);
    ASSERT_EQ(1, AudioRenderer_SetSpeed(r, 100));
    out = Written{};
    std::vector<int16_t> l(1024, 1234), rr(1024, -1);
    PcmBlock blk = {nullptr, l.data(), rr.data(), 1024, 1024, 0};
    ASSERT_EQ(1, AudioRenderer_Write(r, &blk));
    ASSERT_EQ(1u, out.counts.size());
    EXPECT_EQ(1024u, out.counts[0]);
    EXPECT_EQ(1234, out.left[0]);
}

TEST_F(RendererSpeed, StereoSourceToMonoOutputIsTheFlooredMean) {
    Make(44100, 2);
    AudioOutConfig cfg = {};
    cfg.flags = 0x8;  // output rate and channels
    cfg.fields[3] = 44100;
    cfg.fields[4] = 1;
    ASSERT_EQ(1, AudioRenderer_SetConfig(r, &cfg));
    EXPECT_EQ(1u, r->outChannels.load());
    // Odd sums and negative values show the rounding: toward minus infinity.
    const int16_t L[] = {1, -1, 32767, -32768, 7, -7, 100, 0};
    const int16_t R[] = {0, 0, 32767, -32768, -8, 8, 101, -1};
    const int16_t want[] = {0, -1, 32767, -32768, -1, 0, 100, -1};
    std::vector<int16_t> l(L, L + 8), rr(R, R + 8);
    PcmBlock blk = {nullptr, l.data(), rr.data(), 8, 8, 0};
    ASSERT_EQ(1, AudioRenderer_Write(r, &blk));
    ASSERT_EQ(1u, out.counts.size());
    EXPECT_EQ(8u, out.counts[0]);
    EXPECT_FALSE(out.sawRight);
    EXPECT_EQ(std::vector<int16_t>(want, want + 8), out.left);
}

TEST_F(RendererSpeed, VolumeWithoutADeviceControlGoesToTheEffectsStage) {
    Make(48000, 2);
    AudioOutConfig cfg = {};
    cfg.flags = 0x2 | 0x10 | 0x20 | 0x40 | 0x400 | 0x800;
    cfg.fields[1] = 0x80008000u;
    cfg.fields[9] = 1;   // first switch on
    cfg.fields[13] = 0;  // last switch off
    EXPECT_EQ(1, AudioRenderer_SetConfig(r, &cfg));
    EXPECT_EQ(0x80008000u, r->effects->volume);
    EXPECT_EQ(1u, r->effects->switches[0]);
    EXPECT_EQ(0u, r->effects->switches[4]);
    // The stage changes no sample.
    std::vector<int16_t> l(64, 321), rr(64, -321);
    PcmBlock blk = {nullptr, l.data(), rr.data(), 64, 64, 0};
    ASSERT_EQ(1, AudioRenderer_Write(r, &blk));
    EXPECT_EQ(std::vector<int16_t>(64, 321), out.left);
}

// An output that plays on the test's own time, one millisecond a step, as
// the wave output plays: each byte at the speed it was written at (a change
// reaches the sound written after it; one that comes while the change
// before has not begun to play replaces it), and each 50 ms fragment
// reported once it has played.
struct TimedOutput {
    struct Run {
        uint64_t bytes;
        uint32_t speed;
    };
    std::deque<Run> runs;  // queued, the playing one first
    uint32_t writeSpeed = 100;
    uint64_t played = 0, inFragment = 0;
    uint32_t bytesPerMs = 0, fragment = 0, capacity = 0;
    double carry = 0;
    AudioRenderer* r = nullptr;

    uint64_t Queued() const {
        uint64_t n = 0;
        for (const Run& run : runs) n += run.bytes;
        return n;
    }
    uint32_t PlayingSpeed() const { return runs.empty() ? 0 : runs.front().speed; }
    void Tick() {
        if (runs.empty()) {
            carry = 0;
            return;
        }
        carry += double(bytesPerMs) * runs.front().speed / 100.0;
        while (!runs.empty()) {
            uint64_t take = uint64_t(carry) & ~uint64_t(3);
            if (take > runs.front().bytes) take = runs.front().bytes;
            if (take == 0) break;
            runs.front().bytes -= take;
            carry -= double(take);
            played += take;
            inFragment += take;
            if (runs.front().bytes == 0) runs.pop_front();
        }
        while (inFragment >= fragment) {
            inFragment -= fragment;
            AudioRenderer_ConsumePlayed(r, fragment);
        }
    }
};
TimedOutput* g_timed;

const AudioOutputDevice kTimedDevice = {
    [](AudioRenderer* r) -> int32_t {
        g_timed->r = r;
        g_timed->bytesPerMs = r->outRate * r->outChannels * 2 / 1000;
        g_timed->fragment = g_timed->bytesPerMs * 50;
        g_timed->capacity = r->deviceBufferBytes;
        return 0;
    },
    [](AudioRenderer*) {},
    [](AudioRenderer*) -> uint32_t { return g_timed->capacity - uint32_t(g_timed->Queued()); },
    [](AudioRenderer* r, const int16_t*, const int16_t*, uint32_t n) {
        const uint64_t bytes = uint64_t(n) * r->outChannels * 2;
        if (!g_timed->runs.empty() && g_timed->runs.back().speed == g_timed->writeSpeed)
            g_timed->runs.back().bytes += bytes;
        else
            g_timed->runs.push_back({bytes, g_timed->writeSpeed});
        return 1;
    },
    nullptr,
    nullptr,
    nullptr,
    [](AudioRenderer*, uint32_t percent) {
        g_timed->writeSpeed = percent;
        if (g_timed->runs.size() < 2) return 1;
        g_timed->runs.back().speed = percent;
        return int(AUDIO_SPEED_REPLACED);
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

uint32_t g_ticks;
uint32_t Ticks(void*) { return g_ticks; }

// A clip played while its speed is changed as the speed buttons do it, a
// second and more apart, and twice within 80 ms (the second change comes
// before the first has begun to play). The clock is the position shown: it
// never goes back, never stands still for more than a few fragments, stays
// with the sound being played, and once the sound at a new speed plays it
// runs at that speed.
class RendererSpeedClock : public ::testing::Test {
protected:
    void SetUp() override {
        g_timed = &out;
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, &kTimedDevice);
        g_ticks = 5000;
        clock = Clock_Create(0, 100);
        ASSERT_NE(nullptr, clock);
        Clock_SetTickSource(clock, Ticks, nullptr);
        Clock_Resume(clock, 0);  // the first played report starts it
        const AudioRendererFormat f = {48000, 2, 1024, 3072};
        ASSERT_EQ(0, AudioRenderer_Create(&r, &f, clock, 0));
        ASSERT_EQ(0, AudioRenderer_SetDevice(r, AUDIO_DEVICE_WAVEOUT));
    }
    void TearDown() override {
        AudioRenderer_Destroy(r);
        Clock_Destroy(clock);
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, nullptr);
    }
    TimedOutput out;
    MediaClock* clock = nullptr;
    AudioRenderer* r = nullptr;
};

TEST_F(RendererSpeedClock, TheClockKeepsToTheSoundAcrossSpeedChanges) {
    struct Change {
        uint32_t atMs, speed;
    };
    const Change changes[] = {{1500, 150}, {3000, 200},  {4500, 150}, {6000, 100}, {7500, 50},
                              {9500, 100}, {11500, 200}, {11580, 50}, {13500, 100}};
    const uint32_t endMs = 16000, block = 2048;
    std::vector<int16_t> left(block, 100), right(block, -100);
    uint32_t blocks = 0, last = 0, stillSince = 0, longestStill = 0, worstLag = 0;
    std::string worstAt, stillAt, offAt;
    // The longest the clock ran at a speed other than the sound's (ms of
    // sound).
    uint32_t offSince = 0, longestOff = 0;
    // When the output began to play each speed, and the clock then.
    std::vector<uint32_t> begunAt, begunSpeed, clockAt;
    size_t next = 0;
    for (uint32_t ms = 0; ms < endMs; ++ms) {
        if (next < sizeof changes / sizeof changes[0] && changes[next].atMs == ms) {
            ASSERT_EQ(1, AudioRenderer_SetSpeed(r, changes[next++].speed)) << "at " << ms;
        }
        // The audio task keeps the output full.
        while (out.capacity - out.Queued() >= block * 4 &&
               AudioRenderer_RingCount(r) < AUDIO_RING_ENTRIES) {
            PcmBlock b = {nullptr, left.data(), right.data(),
                          block,   block,       uint32_t(uint64_t(blocks) * block * 1000 / 48000)};
            ASSERT_EQ(1, AudioRenderer_Write(r, &b));
            ++blocks;
        }
        const uint32_t before = out.PlayingSpeed();
        out.Tick();
        ++g_ticks;
        const uint32_t t = Clock_GetTime(clock);
        if (out.PlayingSpeed() != before && out.PlayingSpeed()) {
            begunAt.push_back(ms);
            begunSpeed.push_back(out.PlayingSpeed());
            clockAt.push_back(t);
        }
        if (out.played == 0) continue;
        if (begunAt.empty()) {
            begunAt.push_back(ms);
            begunSpeed.push_back(out.PlayingSpeed());
            clockAt.push_back(t);
        }
        ASSERT_GE(t, last) << "the position went back at " << ms << " ms";
        if (clock->speed == out.PlayingSpeed()) {
            offSince = ms;
        } else if ((ms - offSince) * out.PlayingSpeed() / 100 > longestOff) {
            longestOff = (ms - offSince) * out.PlayingSpeed() / 100;
            offAt = std::to_string(ms) + " ms: clock at " + std::to_string(clock->speed) +
                    ", sound at " + std::to_string(out.PlayingSpeed());
        }
        // Still for no more than two fragments of the sound playing (the
        // clock moves to a report past its 50 ms dead band, and a new speed
        // reaches it with the report of the fragment in which it began).
        if (t != last) stillSince = ms;
        const uint32_t stillMedia = (ms - stillSince) * out.PlayingSpeed() / 100;
        if (stillMedia > longestStill) {
            longestStill = stillMedia;
            stillAt = std::to_string(ms) + " ms at speed " + std::to_string(out.PlayingSpeed());
        }
        last = t;
        const uint32_t sound = uint32_t(out.played / out.bytesPerMs);
        const uint32_t lag = t > sound ? t - sound : sound - t;
        if (lag > worstLag) {
            worstLag = lag;
            worstAt = std::to_string(ms) + " ms: clock " + std::to_string(t) + ", sound " +
                      std::to_string(sound);
        }
    }
    EXPECT_LE(longestStill, 100u) << "ms of sound the position stood still for, until " << stillAt;
    EXPECT_LE(worstLag, 120u) << "the clock left the sound, worst at " << worstAt;
    // A new speed reaches the clock with the report of the fragment in which
    // its sound began to play, not when it is asked for (the sound queued
    // before it still plays at the old speed for half a second).
    EXPECT_LE(longestOff, 50u) << "ms of sound the clock ran at a speed other than the sound's, "
                                  "until "
                               << offAt;
    // Each speed, from 100 ms after its sound began to play until the next
    // began: the clock runs at it.
    ASSERT_EQ(begunAt.size(), 9u) << "the first speed and each change began to play, but the "
                                     "one replaced";
    for (size_t i = 0; i + 1 < begunAt.size(); ++i) {
        SCOPED_TRACE("speed " + std::to_string(begunSpeed[i]) + " from " +
                     std::to_string(begunAt[i]) + " ms");
        const uint32_t span = begunAt[i + 1] - begunAt[i];
        const double expected = double(span) * begunSpeed[i] / 100.0;
        EXPECT_NEAR(double(clockAt[i + 1] - clockAt[i]), expected, 110.0);
    }
}

}  // namespace
