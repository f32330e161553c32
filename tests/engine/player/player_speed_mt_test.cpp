// Speed changes of a playing clip through the Player_ interface, on a
// generated clip and an output on the simulated clock that plays the sound
// queued before a change at the old speed: status reads go on while the
// output is being changed, and the position follows the sound.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#define SPINE_FAKE_SOURCE 1
#include "spine_fakes.h"
#include "spine_fixture.h"

namespace {

// Holds every speed change of the output until the test lets it go: an
// output whose change takes as long as the test likes.
struct SpeedGate {
    std::mutex lock;
    std::condition_variable cv;
    bool open = false;
    int waiting = 0;

    static SpeedGate*& Current() {
        static SpeedGate* g = nullptr;
        return g;
    }
    void Pass() {
        std::unique_lock<std::mutex> g(lock);
        ++waiting;
        cv.notify_all();
        cv.wait(g, [this] { return open; });
        --waiting;
    }
    void Open() {
        std::lock_guard<std::mutex> g(lock);
        open = true;
        cv.notify_all();
    }
    bool Waiting() {
        std::lock_guard<std::mutex> g(lock);
        return waiting > 0;
    }
};

const AudioOutputDevice* GatedOutput() {
    static AudioOutputDevice ops = [] {
        AudioOutputDevice o = *SimAudioDevice::Ops();
        o.SetSpeed = [](AudioRenderer* r, uint32_t percent) {
            SpeedGate::Current()->Pass();
            return SimAudioDevice::Ops()->SetSpeed(r, percent);
        };
        return o;
    }();
    return &ops;
}

class SpeedSpineTest : public SpineTest {
protected:
    void PlayFor(uint32_t ms) {
        const uint32_t from = sim::Now();
        ASSERT_TRUE(WaitFor([&] { return sim::Now() - from >= ms; }, 20000));
    }
    uint32_t Statuses() {
        std::lock_guard<std::mutex> g(obs.lock);
        return uint32_t(obs.positions.size());
    }
};

// While the output takes its time over a speed change, status reads return
// and the status thread goes on reporting a position that moves.
TEST_F(SpeedSpineTest, StatusReadsGoOnWhileTheOutputChangesSpeed) {
    SpeedGate gate;
    SpeedGate::Current() = &gate;
    AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, GatedOutput());
    clip::Current().durationMs = 20000;
    PaceWithVideo();
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() > 200; }));

    auto change = std::async(std::launch::async, [&] { return Player_SetSpeed(player, 200); });
    // Let the change through however the test leaves, so nothing waits on.
    struct Release {
        SpeedGate& gate;
        ~Release() { gate.Open(); }
    } release{gate};
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting(); })) << "the output was not asked";

    auto read = std::async(std::launch::async, [&] {
        PlayerStatus st;
        Player_GetStatus(player, &st);
        return st.state;
    });
    const bool answered = WaitFor(
        [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // (Reads of the position would wait too where the read above did.)
    bool reported = false;
    if (answered) {
        const uint32_t statuses = Statuses(), position = Position();
        reported = WaitFor([&] { return Statuses() >= statuses + 3 && Position() > position; });
    }
    const bool changing = gate.Waiting();
    gate.Open();  // before any check: the read may wait for it
    ASSERT_TRUE(answered) << "a status read waits for the output's speed change";
    EXPECT_EQ(uint32_t(PLAYER_STATE_PLAYING), read.get());
    EXPECT_TRUE(reported) << "the status thread stands still while the output changes speed";
    EXPECT_TRUE(changing) << "the change went through before the status was seen";
    EXPECT_EQ(1, change.get());
}

// Speed changes as the speed buttons make them, and two within a few
// milliseconds: the position never goes back, and once the sound queued
// before a change has played out (half a second of the clip, at the old
// speed) it runs at the new speed.
TEST_F(SpeedSpineTest, PositionNeverGoesBackAndRunsAtEachSpeed) {
    clip::Current().durationMs = 60000;
    PaceWithVideo();
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() > 200; }));

    // A thread reads the position as the application's label does, and
    // notes every step back.
    std::atomic<bool> reading{true};
    std::atomic<uint32_t> backs{0};
    std::string firstBack;
    std::thread reader([&] {
        uint32_t last = 0;
        while (reading) {
            const uint32_t p = Position();
            if (p < last && backs++ == 0)
                firstBack = std::to_string(last) + " to " + std::to_string(p) + " at " +
                            std::to_string(sim::Now());
            last = p;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    struct Join {
        std::atomic<bool>& reading;
        std::thread& t;
        void operator()() {
            reading = false;
            if (t.joinable()) t.join();
        }
        ~Join() { (*this)(); }
    } join{reading, reader};

    struct Step {
        uint32_t speed, playMs;  // set, then played for this long
    };
    const Step steps[] = {{150, 1500}, {200, 1500}, {50, 20},   {100, 1500},
                          {50, 2000},  {200, 1500}, {100, 1500}};
    uint32_t previous = 100;
    for (const Step& s : steps) {
        SCOPED_TRACE("speed " + std::to_string(s.speed));
        ASSERT_EQ(1, Player_SetSpeed(player, s.speed));
        if (s.playMs < 1000) {  // replaced before it began to play
            PlayFor(s.playMs);
            continue;
        }
        // The old speed's sound plays out, then a second at the new one.
        PlayFor(550 * 100 / previous + 100);
        const uint32_t t0 = sim::Now(), p0 = Position();
        const uint64_t s0 = audio.Played();
        PlayFor(s.playMs - 550 * 100 / previous - 100);
        const uint32_t t1 = sim::Now(), p1 = Position();
        const uint64_t s1 = audio.Played();
        // The position follows the sound played meanwhile (the output's
        // bytes are the clip's samples at any speed), within the clock's
        // dead band and a fragment.
        const double sound = double(s1 - s0) / audio.BytesPerMs();
        EXPECT_NEAR(double(p1) - double(p0), sound, 0.1 * sound + 100)
            << p1 - p0 << " ms of clip for " << sound << " ms of sound played in " << t1 - t0
            << " simulated ms";
        // And the sound at the new speed: the clock follows the played
        // reports (50 ms fragments) and the pacer may hold the time for the
        // decoders, so bounds, not a measurement. Under ThreadSanitizer on a
        // busy machine the sound may be decoded more slowly than the speed
        // asks; the position then keeps to the sound, as above.
#if !defined(__SANITIZE_THREAD__)
        const double expected = double(t1 - t0) * s.speed / 100.0;
        EXPECT_NEAR(double(p1) - double(p0), expected, 0.25 * expected + 100)
            << p1 - p0 << " ms of clip in " << t1 - t0 << " simulated ms";
#endif
        previous = s.speed;
    }
    join();
    EXPECT_EQ(0u, backs.load()) << "the position went back, first from " << firstBack;
}

}  // namespace
