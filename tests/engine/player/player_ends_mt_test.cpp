// Every clip ends: FFmpeg-made clips of every sound rate and layout, with
// and without pictures, played through the Player_ interface to their ends
// on an output that hands its sound on as the wave output does (whole 50 ms
// fragments, the rest held back until the next write, all of it at once
// once the drain flag is set), also one that plays late; a clip whose file
// is cut while it plays; sound the decoder does not play, refused so that
// the pictures play alone; clips whose end is hard to reach (little sound,
// pictures a seek cannot reach); steps to the end and past it, paused and
// playing, with and without pictures drawn. The clips come from
// tests/engine/data/make_sound_clips.sh (the testdata_sound setup) and
// tests/engine/data/make_end_clips.py (testdata_end_clips).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "spine_fakes.h"
#include "spine_fixture.h"
#include "engine/player_result.h"
#include "tests/support/mp4_rewrite.h"

namespace {

const std::string kSound = std::string(DC_TESTDATA) + "/sound";
const char kNoSound[] =
    " (the testdata_sound setup makes it: tests/engine/data/make_sound_clips.sh)";

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// An output on the simulated time that submits and reports as the wave
// output does: written bytes wait in `pending` until more than a fragment
// has come, then go on in whole fragments; a write made while the drain
// flag is set sends all that waits (a header of no bytes when nothing
// does). Each header is reported played, with its length, once its bytes
// have played. Asked, it tells how many bytes it has played since it was
// opened or reset (unless `tells` is off). A late device (`burstMs`) plays
// and reports only every so often, all that came due since at once.
struct FragmentDevice {
    std::mutex lock;
    std::deque<uint32_t> headers;  // lengths submitted, oldest first
    uint64_t playedInHead = 0;
    uint32_t pending = 0, inFlight = 0, ringBytes = 0, fragmentBytes = 0;
    uint64_t written = 0, played = 0;  // since the open or the last reset
    double carry = 0;
    bool paused = true;
    bool tells = true;
    uint32_t burstMs = 0, lastBurst = 0;
    uint32_t speed = 100, lastTick = 0;
    // The player's word that its sound has ended, and the sound written
    // while it was set: the end of the clip is decided on that word, so
    // sound written after it may be cut off by the end.
    const std::atomic<uint32_t>* soundEnded = nullptr;
    uint64_t writtenAfterEnd = 0;
    std::atomic<bool> run{false};
    std::thread thread;
    AudioRenderer* renderer = nullptr;

    static FragmentDevice*& Current() {
        static FragmentDevice* d = nullptr;
        return d;
    }
    double BytesPerMs() const { return renderer->outRate * renderer->outChannels * 2 / 1000.0; }

    void Loop() {
        while (run) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            std::vector<uint32_t> reports;
            {
                std::lock_guard<std::mutex> g(lock);
                const uint32_t t = sim::Now(), dt = t - lastTick;
                lastTick = t;
                if (paused) continue;
                carry += dt * BytesPerMs() * speed / 100.0;
                if (burstMs && t - lastBurst < burstMs) continue;
                lastBurst = t;
                while (!headers.empty()) {
                    const uint64_t left = headers.front() - playedInHead;
                    const uint64_t play = std::min<uint64_t>(left, uint64_t(carry));
                    carry -= double(play);
                    playedInHead += play;
                    played += play;
                    if (playedInHead < headers.front()) break;
                    reports.push_back(headers.front());
                    inFlight -= headers.front();
                    headers.pop_front();
                    playedInHead = 0;
                }
                if (headers.empty()) carry = 0;  // silence is not made up later
            }
            for (uint32_t n : reports) {
                AudioRenderer_ConsumePlayed(renderer, n);
                AudioRenderer_Wake(renderer);
            }
        }
    }

    static const AudioOutputDevice* Ops() {
        static const AudioOutputDevice ops = {
            [](AudioRenderer* r) -> int32_t {
                FragmentDevice* d = Current();
                d->renderer = r;
                r->device = d;
                {
                    std::lock_guard<std::mutex> g(d->lock);
                    d->fragmentBytes = r->outRate * 50 / 1000 * r->outChannels * 2;
                    uint32_t count =
                        (d->fragmentBytes / 2 + r->deviceBufferBytes) / d->fragmentBytes;
                    d->ringBytes = (count < 2 ? 2 : count) * d->fragmentBytes;
                    d->headers.clear();
                    d->pending = d->inFlight = 0;
                    d->written = d->played = 0;
                    d->playedInHead = 0;
                    d->lastTick = d->lastBurst = sim::Now();
                    d->paused = false;
                }
                d->run = true;
                d->thread = std::thread([d] { d->Loop(); });
                return 0;
            },
            [](AudioRenderer* r) {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                if (!d) return;
                d->run = false;
                if (d->thread.joinable()) d->thread.join();
                r->device = nullptr;
            },
            [](AudioRenderer* r) -> uint32_t {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                return d->ringBytes - d->inFlight;
            },
            [](AudioRenderer* r, const int16_t*, const int16_t*, uint32_t n) {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                const uint32_t bytes = std::min(n * r->outChannels * 2, d->ringBytes - d->inFlight);
                if (d->soundEnded && *d->soundEnded) d->writtenAfterEnd += bytes;
                d->pending += bytes;
                d->inFlight += bytes;
                d->written += bytes;
                while (d->pending > d->fragmentBytes) {
                    d->headers.push_back(d->fragmentBytes);
                    d->pending -= d->fragmentBytes;
                }
                if (r->drain) {
                    d->headers.push_back(d->pending);
                    d->pending = 0;
                }
                return 1;
            },
            [](AudioRenderer* r) {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->paused = true;
                return 1;
            },
            [](AudioRenderer* r) {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->headers.clear();
                d->pending = d->inFlight = 0;
                d->written = d->played = 0;
                d->playedInHead = 0;
                d->carry = 0;
                return 1;
            },
            [](AudioRenderer* r) {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->paused = false;
                d->lastTick = sim::Now();
                return 1;
            },
            [](AudioRenderer* r, uint32_t percent) {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->speed = percent;
                return 1;
            },
            [](AudioRenderer*) -> uint32_t { return 0; },
            [](AudioRenderer*, uint32_t) { return 1; },
            nullptr,
            [](AudioRenderer*, uint32_t) { return 1; },
            [](AudioRenderer* r, uint64_t* bytes) {
                FragmentDevice* d = static_cast<FragmentDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                *bytes = d->played;
                return d->tells ? 1 : 0;
            },
        };
        return &ops;
    }
};

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class EndSpineTest : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        FragmentDevice::Current() = &device;
        device.soundEnded = &player->audioEnded;
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, FragmentDevice::Ops());
        // Once both tracks have ended and the output has played all it was
        // given, the clip waits only for the status thread's next look,
        // which comes in real time: the clip's clock stops there, so that a
        // late look on a busy machine does not count as a late end.
        player->clockTick = [](void* self) {
            const EndSpineTest* t = static_cast<const EndSpineTest*>(self);
            return t->stoppedAt.load() ? t->stoppedAt.load() : sim::Now();
        };
        player->clockTickUser = this;
        watch = std::thread([this] {
            while (watching) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!player->audioEnded || !player->videoEnded || stoppedAt) continue;
                std::lock_guard<std::mutex> g(device.lock);
                if (device.pending == 0 && device.written == device.played)
                    stoppedAt = std::max<uint32_t>(sim::Now(), 1);
            }
        });
        // The clock uncapped (the reported position stops at the length)
        // and what the output held when the end is reported: the finished
        // state, or the end of the range before the rewind.
        obs.SetOnStatus([this](PlayerContext* p, const PlayerStatus& st) {
            PlayerPlaybackInfo pb = {};
            if ((st.state == PLAYER_STATE_FINISHED || st.state == PLAYER_STATE_RANGE_END) &&
                clockAtEnd < 0 && Player_GetPlaybackInfo(p, &pb)) {
                if (AudioRenderer* r = p->audioRenderer) {
                    std::lock_guard<std::mutex> g(device.lock);
                    atEnd.heldBack = device.pending;
                    atEnd.unplayed = device.written - device.played;
                    atEnd.lastBlock = r->lastBlockBytes;
                    atEnd.drainedBy = r->drainedBy;
                }
                clockAtEnd = long(pb.clockMs);
            }
        });
    }
    void TearDown() override {
        watching = false;
        if (watch.joinable()) watch.join();
        SpineTest::TearDown();
        EXPECT_EQ(0u, device.writtenAfterEnd)
            << "bytes of sound written after the player had said its sound had ended";
    }
    void Use(const std::string& file) {
        path = file;
        wide = Wide(path);
        name = wide.c_str();
        obs.name = name;
    }
    // The clock, not capped at the length as the reported position is.
    uint32_t Clock() {
        PlayerPlaybackInfo pb = {};
        Player_GetPlaybackInfo(player, &pb);
        return pb.clockMs;
    }
    bool Finished() {
        std::lock_guard<std::mutex> g(obs.lock);
        return obs.ended > 0;
    }
    // The end came through the output: it had been given all of the sound
    // (held none of it back) and had played all of it but the last block,
    // as it told the renderer through its reports or its position.
    void ExpectTheOutputPlayedItOut() {
        EXPECT_EQ(0u, atEnd.heldBack) << "the output still held the tail of the sound back";
        EXPECT_LE(atEnd.unplayed, atEnd.lastBlock)
            << "ended with more than the last block of sound unplayed";
        EXPECT_NE(uint32_t(AUDIO_DRAINED_GRACE), atEnd.drainedBy)
            << "given up on an output that told where it was";
    }
    static const char* Through(uint32_t drainedBy) {
        switch (drainedBy) {
            case AUDIO_DRAINED_REPORTS: return "its played reports";
            case AUDIO_DRAINED_POSITION: return "its position";
            case AUDIO_DRAINED_GRACE: return "the grace";
            default: return "-";
        }
    }
    FragmentDevice device;
    // Read once the clock at the end is set (the status thread sets both).
    struct {
        uint32_t heldBack = 0;
        uint64_t unplayed = 0;
        uint32_t lastBlock = 0;
        uint32_t drainedBy = AUDIO_DRAINED_NOT_YET;
    } atEnd;
    std::atomic<long> clockAtEnd{-1};
    std::atomic<uint32_t> stoppedAt{0};  // the clip's ticks stand here (0: they run)
    std::atomic<bool> watching{true};
    std::thread watch;
    std::string path;
    std::u16string wide;
};

// ---- every rate and layout ends

struct EndCase {
    const char* file;  // under ends/
    bool pictures;
};

const EndCase kEndCases[] = {
    {"a8000_1", false},  {"a8000_2", false},  {"a11025_1", false}, {"a11025_2", false},
    {"a16000_1", false}, {"a16000_2", false}, {"a22050_1", false}, {"a22050_2", false},
    {"a24000_1", false}, {"a24000_2", false}, {"a32000_1", false}, {"a32000_2", false},
    {"a44100_1", false}, {"a44100_2", false}, {"a48000_1", false}, {"a48000_2", false},
    {"a64000_1", false}, {"a64000_2", false}, {"a88200_1", false}, {"a88200_2", false},
    {"a96000_1", false}, {"a96000_2", false}, {"v8000_1", true},   {"v11025_2", true},
    {"v22050_1", true},  {"v44100_2", true},  {"v64000_1", true},  {"v64000_2", true},
    {"v96000_2", true},
};

class EveryClipEndsTest : public EndSpineTest, public ::testing::WithParamInterface<EndCase> {};

// Without the rewind at the end (as playclip opens), the end is the
// finished state and the ended callback, with no error, once the sound has
// played out: the clock stands within a second past the clip's length, and
// not short of it.
TEST_P(EveryClipEndsTest, EndsWithinItsLengthAndASecond) {
    const EndCase& c = GetParam();
    const std::string file = kSound + "/ends/" + c.file + ".mp4";
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoSound;
    Use(file);
    if (c.pictures) PaceWithVideo(1866);  // 2 s at 15 pictures a second
    ASSERT_EQ(1, Open(0));
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_PLAYING); }, 20000))
        << "states " << obs.StateList();
    // Real time: the clip plays in half a second of it; the bound is for
    // a loaded machine. A clip that does not end runs its clock on for the
    // whole wait.
    ASSERT_TRUE(WaitFor([&] { return Finished(); }, 30000))
        << "no end; clock at " << Clock() << ", states " << obs.StateList();
    std::lock_guard<std::mutex> g(obs.lock);
    const long length = long(obs.duration);
    EXPECT_NEAR(2000.0, double(length), 100.0);
    EXPECT_TRUE(obs.errors.empty()) << "first error " << (obs.errors.empty() ? 0 : obs.errors[0]);
    ASSERT_GE(clockAtEnd.load(), 0) << "ended without the finished state";
    EXPECT_LE(clockAtEnd.load(), length + 1000);
    EXPECT_GE(clockAtEnd.load(), length - 300) << "the sound was cut short";
    ExpectTheOutputPlayedItOut();
    std::printf("%s: ended through %s, clock at %ld of %ld ms\n", c.file, Through(atEnd.drainedBy),
                clockAtEnd.load(), length);
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryClipEndsTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) {
                             return std::string(i.param.file);
                         });

// ---- an output that plays late

struct LateCase {
    const char* name;
    uint32_t burstMs;  // the output plays and reports this often
    bool tells;        // it tells where it is
};

// 2 s of sound on an output that plays only every 1.5 s, all that came due
// since at once (a starved sound thread): the clock, which runs on between
// its reports, stands half a second past the end of the sound while the
// output has that half second still to play, and then the ring of blocks
// has stood still for a second. An output that tells where it is plays its
// sound out; one that cannot tell is given up on after the grace.
const LateCase kLateCases[] = {
    {"tells", 1500, true},
    {"cannot_tell", 1500, false},
};

class LateOutputTest : public EndSpineTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateOutputTest, EndsOnceTheSoundHasPlayed) {
    const LateCase& c = GetParam();
    const std::string file = kSound + "/ends/a44100_2.mp4";
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoSound;
    Use(file);
    device.burstMs = c.burstMs;
    device.tells = c.tells;
    sim::Speed() = 1;
    ASSERT_EQ(1, Open(0));
    ASSERT_TRUE(WaitFor([&] { return Finished(); }, 30000))
        << "no end; clock at " << Clock() << ", states " << obs.StateList();
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_TRUE(obs.errors.empty()) << "first error " << (obs.errors.empty() ? 0 : obs.errors[0]);
    ASSERT_GE(clockAtEnd.load(), 0) << "ended without the finished state";
    if (c.tells) {
        ExpectTheOutputPlayedItOut();
    } else {
        EXPECT_EQ(uint32_t(AUDIO_DRAINED_GRACE), atEnd.drainedBy);
    }
    std::printf("%s: ended through %s, %llu bytes unplayed, clock at %ld ms\n", c.name,
                Through(atEnd.drainedBy), static_cast<unsigned long long>(atEnd.unplayed),
                clockAtEnd.load());
}

INSTANTIATE_TEST_SUITE_P(Output, LateOutputTest, ::testing::ValuesIn(kLateCases),
                         [](const ::testing::TestParamInfo<LateCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- clips whose end is hard to reach

const std::string kEndClips = std::string(DC_TESTDATA) + "/end_clips";
const char kNoEndClips[] =
    " (the testdata_end_clips setup makes it: tests/engine/data/make_end_clips.py)";

struct HardEndCase {
    const char* file;      // under end_clips/
    uint32_t seekMs;       // an exact seek once it plays; 0: none
    uint32_t endMs;        // where the clip ends; 0: at its length
    uint32_t videoEndMs;   // the time of the last picture it can decode (0: none)
    uint32_t minPictures;  // drawn from the seek (or the start) on
    bool intactVideo;      // the seek lands on the picture at its target
};

void PrintTo(const HardEndCase& c, std::ostream* os) { *os << c.file << "@" << c.seekMs; }

// Sound of one output block or less, from the start or left where a seek
// lands; pictures that a seek cannot reach (a damaged sample entry, whose
// samples then show as raw pictures, or sample-to-chunk run of the video).
// 4 s at 15 pictures a second, unless said otherwise.
const HardEndCase kHardEndCases[] = {
    {"short_sound", 0, 0, 3933, 57, true},
    {"short_sound_h263", 0, 0, 3933, 57, true},
    {"rec_sound_1_frames", 0, 0, 3933, 57, true},
    {"rec_sound_2_frames", 0, 0, 3933, 57, true},
    {"rec_sound_3_frames", 0, 0, 3933, 57, true},
    {"sound_1900ms", 1850, 0, 3933, 30, true},
    {"sound_1900ms", 2000, 0, 3933, 27, true},
    {"sound_1900ms", 2100, 0, 3933, 26, true},
    {"sound_1900ms_xvid", 2000, 0, 3933, 26, true},
    // The samples and the index end at the cut: the clip ends where its
    // pictures do.
    {"rec_cut_288586", 2000, 2100, 2066, 1, true},
    {"rec_entry_size_zero", 1000, 0, 3933, 40, false},
    {"rec_entry_size_header", 2000, 0, 3933, 25, false},
    {"rec_entry_size_short", 1000, 0, 0, 0, false},  // nothing of it decodes
    {"rec_entry_size_one_more", 2000, 0, 3933, 25, false},
    {"rec_entry_size_long", 1000, 0, 3933, 40, false},
    {"rec_entry_size_all_ones", 2000, 0, 3933, 25, false},
    // The video's samples end early: the seek lands on the last picture;
    // the sound plays on to the clip's end.
    {"rec_video_run_1", 2000, 0, 1333, 1, false},
    {"rec_video_run_2", 1000, 0, 1533, 4, false},
    {"rec_video_run_long", 2000, 0, 3933, 25, false},
    // Slide shows (a picture every 2 s for 6 s; one a second for 5 s over
    // 2 s of sound): the last picture stays on the screen for its step, to
    // the clip's length.
    {"slides", 0, 0, 4000, 3, true},
    {"slides_short_sound", 0, 0, 4000, 5, true},
};

class HardEndTest : public EndSpineTest, public ::testing::WithParamInterface<HardEndCase> {};

// Opened without the rewind and played, with the exact seek (as the Left
// and Right keys make it) once it plays: it ends, with no error, where its
// sound and pictures do (the last picture's end, its time and its step),
// and on the way shows its pictures from where it starts or lands, the
// last one last; a seek lands on the last picture not after its target.
TEST_P(HardEndTest, EndsWhereItsSoundAndPicturesDo) {
    const HardEndCase& c = GetParam();
    const std::string file = kEndClips + "/" + c.file + ".mp4";
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoEndClips;
    Use(file);
    PaceWithVideo(c.videoEndMs);
    ASSERT_EQ(1, Open(0));
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_PLAYING); }, 20000))
        << "states " << obs.StateList();
    const size_t before = display.Snapshot().size();
    if (c.seekMs) {
        ASSERT_EQ(1, Player_Seek(player, c.seekMs, 1));
    }
    const bool ended = WaitFor([&] { return Finished(); }, 30000);
    // Pictures of the seek lie past the half second the clip can have
    // played before it; the first of them is the one it lands on.
    const auto pics = display.Snapshot();
    std::vector<uint32_t> shown;
    for (size_t i = c.seekMs ? before : 0; i < pics.size(); ++i)
        if (!c.seekMs || pics[i].timeMs >= 500) shown.push_back(pics[i].timeMs);
    std::printf("%s@%u: %s, %zu pictures shown%s%s, clock at %ld of %u ms\n", c.file, c.seekMs,
                ended ? "ended" : "no end", shown.size(), shown.empty() ? "" : " from ",
                shown.empty() ? "" : std::to_string(shown.front()).c_str(),
                ended ? clockAtEnd.load() : long(Clock()), obs.duration);
    ASSERT_TRUE(ended) << "no end; clock at " << Clock() << ", states " << obs.StateList();
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_TRUE(obs.errors.empty()) << "first error " << (obs.errors.empty() ? 0 : obs.errors[0]);
    ASSERT_GE(clockAtEnd.load(), 0) << "ended without the finished state";
    const long end = c.endMs ? long(c.endMs) : long(obs.duration);
    EXPECT_LE(clockAtEnd.load(), end + 1000) << "ended late";
    EXPECT_GE(clockAtEnd.load(), end - 300) << "ended early";
    EXPECT_GE(shown.size(), c.minPictures) << "pictures shown";
    if (c.intactVideo && !shown.empty()) {
        EXPECT_EQ(c.videoEndMs, shown.back()) << "the last picture is the one left on the screen";
    }
    if (c.seekMs && c.intactVideo && !shown.empty()) {
        EXPECT_LE(shown.front(), c.seekMs) << "landed past the target";
        EXPECT_GT(shown.front() + 67, std::min(c.seekMs, c.videoEndMs)) << "landed short of it";
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, HardEndTest, ::testing::ValuesIn(kHardEndCases),
                         [](const ::testing::TestParamInfo<HardEndCase>& i) {
                             return std::string(i.param.file) + "_at_" +
                                    std::to_string(i.param.seekMs);
                         });

// ---- seeks to the end of a clip cut short

// Where a paused seek into a cut clip aims.
enum CutSeek {
    kAt4000,     // 4000 ms
    kLength,     // the length the index gives (the slider's right end)
    kPastTheCut  // halfway from the last picture left (a key frame seek: the
                 // first key frame lost) to the length
};

const char* CutSeekName(CutSeek s) {
    return s == kAt4000 ? "4000" : s == kLength ? "length" : "past_the_cut";
}

struct CutEndCase {
    const char* form;  // "rec": the recorder clip; else FFmpeg's cut_<form>
    uint32_t cut;      // the recorder clip's cut in bytes; FFmpeg's in per mille
    CutSeek seek;
    bool exact;
};

void PrintTo(const CutEndCase& c, std::ostream* os) {
    *os << c.form << "@" << c.cut << "/" << CutSeekName(c.seek) << (c.exact ? " exact" : "");
}

const uint32_t kCuts[] = {30000,  60000,  100000, 150000, 200000,
                          250000, 350000, 420000, 480000, 530000};

// FFmpeg's layouts with the index first (tests/engine/data/make_end_clips.py):
// QuickTime and MP4, with and without sound.
const char* const kCutForms[] = {"mov_fast_sound", "mov_fast_mute", "mp4_fast_sound",
                                 "mp4_fast_mute"};
const uint32_t kCutPerMille[] = {200, 550, 880};

std::vector<CutEndCase> CutEndCases() {
    std::vector<CutEndCase> v;
    for (uint32_t cut : kCuts) {
        for (CutSeek seek : {kAt4000, kLength}) v.push_back({"rec", cut, seek, true});
        v.push_back({"rec", cut, kPastTheCut, false});
    }
    for (const char* form : kCutForms)
        for (uint32_t cut : kCutPerMille)
            for (CutSeek seek : {kLength, kPastTheCut})
                for (bool exact : {true, false}) v.push_back({form, cut, seek, exact});
    return v;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// The pictures of a cut clip as its index gives them, in decoding order:
// time, key frame, and whether its bytes lie whole in the file.
struct IndexedPicture {
    long ms;
    bool key, whole;
};

std::vector<IndexedPicture> PicturesOf(const std::vector<uint8_t>& file) {
    std::vector<IndexedPicture> v;
    mp4rewrite::Clip clip;
    if (!mp4rewrite::Read(file, &clip)) return v;
    for (const mp4rewrite::Track& t : clip.tracks)
        if (t.handler == "vide")
            for (const mp4rewrite::Sample& s : t.samples)
                v.push_back(
                    {long(s.dts * 1000 / t.timescale), s.sync, s.offset + s.size <= file.size()});
    return v;
}

// The cut clip: the recorder's cut at a byte, or FFmpeg's at a share of its
// media data (tests/engine/data/make_end_clips.py).
std::string CutFileOf(const CutEndCase& c) {
    if (std::string(c.form) == "rec")
        return kEndClips + "/rec_cut_" + std::to_string(c.cut) + ".mp4";
    return kEndClips + "/cut_" + c.form + "_" + std::to_string(c.cut) + "." +
           std::string(c.form).substr(0, 3);
}

class CutEndTest : public EndSpineTest, public ::testing::WithParamInterface<CutEndCase> {};

// A clip cut short, its index whole (the recorder's, and FFmpeg's QuickTime
// and MP4 layouts, with and without sound; cut between pictures or inside
// one, a key frame too): paused, a seek, exact or not, to the end of the
// index (the slider's right end), near it, or anywhere past the cut lands
// on the last picture the cut leaves, however far the cut is from the end,
// and stays there; the clip never starts again.
TEST_P(CutEndTest, ASeekToTheEndLandsOnTheLastPictureLeft) {
    const CutEndCase& c = GetParam();
    const std::string file = CutFileOf(c);
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoEndClips;
    const std::vector<uint8_t> bytes = ReadAll(file);
    const std::vector<IndexedPicture> pictures = PicturesOf(bytes);
    ASSERT_FALSE(pictures.empty()) << file << ": no index of pictures";
    // The last picture left whole, and the first key frame lost.
    long last = -1, lostKey = -1;
    for (const IndexedPicture& p : pictures) {
        if (p.whole) last = p.ms;
        if (!p.whole && p.key && lostKey < 0) lostKey = p.ms;
    }
    ASSERT_GE(last, 0) << file << ": no picture left whole";
    Use(file);
    PaceWithVideo(uint32_t(last));
    ASSERT_EQ(1, Open(1));
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_PLAYING); }, 20000))
        << "states " << obs.StateList();
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    uint32_t duration;
    {
        std::lock_guard<std::mutex> g(obs.lock);
        duration = obs.duration;
    }
    // A seek that is not exact goes to the key frame before its target:
    // past the cut it aims past the first key frame lost, or at the length
    // when every key frame is left.
    const long from = c.exact ? last : lostKey;
    const uint32_t target = c.seek == kAt4000 ? 4000
                            : c.seek == kLength || from < 0 || from >= long(duration)
                                ? duration
                                : uint32_t(from + (long(duration) - from) / 2);
    ASSERT_GT(target, uint32_t(last)) << "the target lies before the cut";
    const size_t before = display.Snapshot().size();
    size_t statesBefore;
    {
        std::lock_guard<std::mutex> g(obs.lock);
        statesBefore = obs.states.size();
    }
    ASSERT_EQ(1, Player_Seek(player, target, c.exact ? 1 : 0));
    // It rests paused once the seek has been carried out (it reports the
    // pause after it), has found its picture and has drawn it: a picture of
    // the play drawn late, or the paused state from before the seek, is
    // not yet the seek's. Then it stays so.
    ASSERT_TRUE(WaitFor(
        [&] {
            {
                std::lock_guard<std::mutex> g(obs.lock);
                size_t i = statesBefore;
                while (i < obs.states.size() && obs.states[i] != PLAYER_STATE_PAUSE) ++i;
                while (i < obs.states.size() && obs.states[i] != PLAYER_STATE_PAUSED) ++i;
                if (i == obs.states.size()) return false;
            }
            if (State() != PLAYER_STATE_PAUSED || display.Count() <= before) return false;
            OsLockGuard v(player->videoLock);
            return !player->landing && player->shownMs != PLAYER_NO_PICTURE &&
                   (!player->framePending || player->shownMs == player->frame.time);
        },
        10000))
        << "states " << obs.StateList();
    const uint32_t t0 = sim::Now();
    ASSERT_TRUE(WaitFor([&] { return sim::Now() - t0 >= 1000; }, 10000));
    const auto pics = display.Snapshot();
    // The pictures drawn since the seek, each time once (the first may be
    // one of the play, late), and those before the last one drawn after it.
    std::vector<uint32_t> shown;
    size_t earlier = 0;
    bool landed = false;
    for (size_t i = before; i < pics.size(); ++i) {
        if (shown.empty() || shown.back() != pics[i].timeMs) shown.push_back(pics[i].timeMs);
        landed = landed || pics[i].timeMs == uint32_t(last);
        earlier += landed && pics[i].timeMs < uint32_t(last);
    }
    std::printf(
        "%s cut at %u, %s seek to %u: last picture %ld; pictures shown from %u to %u "
        "(%zu)\n",
        c.form, c.cut, c.exact ? "exact" : "key", target, last, shown.front(), shown.back(),
        shown.size());
    EXPECT_EQ(uint32_t(last), shown.back()) << "the picture left on the screen";
    EXPECT_EQ(0u, earlier) << "pictures before the last one: the clip started again";
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_TRUE(obs.errors.empty()) << "first error " << (obs.errors.empty() ? 0 : obs.errors[0]);
}

INSTANTIATE_TEST_SUITE_P(Clips, CutEndTest, ::testing::ValuesIn(CutEndCases()),
                         [](const ::testing::TestParamInfo<CutEndCase>& i) {
                             const CutEndCase& c = i.param;
                             return std::string(c.form) + "_" + std::to_string(c.cut) + "_at_" +
                                    CutSeekName(c.seek) + (c.exact ? "" : "_key");
                         });

// ---- steps to the end, and on past it

struct StepEndCase {
    const char* file;  // under end_clips/
    bool pictures;     // the player draws its pictures
};

void PrintTo(const StepEndCase& c, std::ostream* os) { *os << c.file; }

// 4 s of sound alone; the same beside H.264 pictures, which the player does
// not decode (it plays the sound alone); and beside MPEG-4 pictures, which
// it draws.
const StepEndCase kStepEndCases[] = {
    {"sound_alone", false},
    {"sound_h264", false},
    {"sound_mpeg4", true},
};

class StepPastTheEndTest : public EndSpineTest, public ::testing::WithParamInterface<StepEndCase> {
protected:
    // The state reports from `from` on, each with its position, for a
    // failure message.
    std::string Since(size_t from) {
        std::lock_guard<std::mutex> g(obs.lock);
        std::string s;
        for (size_t i = from; i < obs.states.size(); ++i)
            if (i == from || obs.states[i] != obs.states[i - 1] ||
                obs.positions[i] != obs.positions[i - 1])
                s += std::to_string(obs.states[i]) + "@" + std::to_string(obs.positions[i]) + " ";
        return s;
    }
    size_t Reports() {
        std::lock_guard<std::mutex> g(obs.lock);
        return obs.states.size();
    }
    // The Right key as the application sends it: an exact seek 100 ms on
    // from where the clip stands, capped at the duration. Waits until the
    // engine has carried it out (it reports a state of the way back to
    // the pause after it) and rests paused.
    ::testing::AssertionResult Right(uint32_t duration) {
        const uint32_t target = std::min(Position() + 100, duration);
        const size_t from = Reports();
        if (Player_Seek(player, target, 1) != 1)
            return ::testing::AssertionFailure() << "the seek to " << target << " was refused";
        const bool rests = WaitFor(
            [&] {
                std::lock_guard<std::mutex> g(obs.lock);
                size_t i = from;
                while (i < obs.states.size() && obs.states[i] != PLAYER_STATE_PAUSE) ++i;
                while (i < obs.states.size() && obs.states[i] != PLAYER_STATE_PAUSED) ++i;
                return i < obs.states.size();
            },
            10000);
        if (rests) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the seek to " << target << " does not rest: " << Since(from);
    }
};

// Opened as the application opens it (rewound at its end) and stepped on
// as the Right key steps: whether or not the player draws its pictures, the
// step that reaches the end ends the clip as its own end does, and none
// takes it back to its start. Paused, the clip stands at its duration and
// stays there, step after step, with no end reported; played from there,
// or stepped to the end while it plays, it reports its end at the
// duration, then rewinds to its start and pauses. It never finishes.
TEST_P(StepPastTheEndTest, StandsAtTheEndPausedAndEndsPlaying) {
    const StepEndCase& c = GetParam();
    const std::string file = kEndClips + "/" + c.file + ".mp4";
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoEndClips;
    Use(file);
    if (c.pictures) PaceWithVideo(3933);  // 4 s at 15 pictures a second
    ASSERT_EQ(1, Open(1));
    ASSERT_TRUE(
        WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() >= 1000; }, 20000))
        << "states " << obs.StateList();
    EXPECT_EQ(c.pictures, player->hasVideo.load() != 0) << "the pictures are drawn, or not";
    uint32_t duration;
    {
        std::lock_guard<std::mutex> g(obs.lock);
        duration = obs.duration;
    }
    ASSERT_GT(duration, 3900u);

    // Paused 150 ms short of the end; two Rights reach it, the next ones
    // find the clip there.
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    ASSERT_EQ(1, Player_Seek(player, duration - 150, 1));
    ASSERT_TRUE(WaitFor([&] {
        const uint32_t p = Position();
        return State() == PLAYER_STATE_PAUSED && p + 300 > duration && p < duration;
    })) << "states "
        << obs.StateList();
    const size_t paused = Reports();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("Right " + std::to_string(k));
        ASSERT_TRUE(Right(duration));
        if (k < 2) continue;
        EXPECT_EQ(duration, Position()) << "not at the end: " << Since(paused);
    }
    // It stays there.
    const uint32_t t0 = sim::Now();
    ASSERT_TRUE(WaitFor([&] { return sim::Now() - t0 >= 1000; }, 10000));
    EXPECT_EQ(uint32_t(PLAYER_STATE_PAUSED), State());
    EXPECT_EQ(duration, Position()) << "left the end: " << Since(paused);
    {
        std::lock_guard<std::mutex> g(obs.lock);
        for (size_t i = paused; i < obs.states.size(); ++i) {
            EXPECT_NE(PLAYER_STATE_RANGE_END, obs.states[i]) << "an end reported while paused";
            EXPECT_GT(obs.positions[i] + 300, duration) << "went back: " << i;
        }
    }

    // Played from the end, and stepped to it while playing: the end at the
    // duration, then the rewind.
    struct Play {
        const char* name;
        bool stepWhilePlaying;
    };
    for (const Play& play : {Play{"played from the end", false}, Play{"stepped to it", true}}) {
        SCOPED_TRACE(play.name);
        const size_t from = Reports();
        ASSERT_EQ(1, Player_Play(player));
        // Until the end it plays on from where it stood, not from its
        // start: from the end, or from where the step was sent.
        size_t checkFrom = from;
        uint32_t floor = duration;
        if (play.stepWhilePlaying) {
            ASSERT_TRUE(WaitFor([&] {
                const uint32_t p = Position();
                return State() == PLAYER_STATE_PLAYING && p >= 1000 && p + 1500 < duration;
            })) << Since(from);
            checkFrom = Reports();
            floor = Position();
            ASSERT_EQ(1, Player_Seek(player, duration, 1));
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                std::lock_guard<std::mutex> g(obs.lock);
                for (size_t i = from; i < obs.states.size(); ++i)
                    if (obs.states[i] == PLAYER_STATE_RANGE_END) return true;
                return false;
            },
            15000))
            << "no end: " << Since(from);
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() == 0; }))
            << "no rewind: " << Since(from);
        std::lock_guard<std::mutex> g(obs.lock);
        size_t end = from;
        while (obs.states[end] != PLAYER_STATE_RANGE_END) ++end;
        EXPECT_EQ(duration, obs.positions[end]) << "the end reported at " << obs.positions[end];
        for (size_t i = checkFrom; i < end; ++i)
            EXPECT_GT(obs.positions[i] + 300, floor)
                << "started over: " << obs.states[i] << "@" << obs.positions[i];
    }
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_EQ(0, obs.ended) << "finished";
    EXPECT_TRUE(obs.errors.empty()) << "first error " << (obs.errors.empty() ? 0 : obs.errors[0]);
}

INSTANTIATE_TEST_SUITE_P(Clips, StepPastTheEndTest, ::testing::ValuesIn(kStepEndCases),
                         [](const ::testing::TestParamInfo<StepEndCase>& i) {
                             return std::string(i.param.file);
                         });

// ---- a file cut while it plays

struct CutCase {
    const char* name;
    uint32_t keepPercent;  // of the file's bytes
    uint32_t rewind;       // the rewind at the end (the application's open)
};

// Half the file kept: the samples and the index at its end are gone. None
// kept: no read succeeds any more, as with the card pulled out.
const CutCase kCutCases[] = {
    {"cut_half", 50, 0},
    {"cut_half_rewind", 50, 1},
    {"pulled", 0, 0},
    {"pulled_rewind", 0, 1},
};

class CutWhilePlayingTest : public EndSpineTest, public ::testing::WithParamInterface<CutCase> {
protected:
    void TearDown() override {
        EndSpineTest::TearDown();
        if (!copy.empty()) std::remove(copy.c_str());
    }
    std::string copy;
};

// A read that fails ends its track, as the end of the file does: the clip
// ends short, where the reads stopped, and within a second of it. Opened
// without the rewind, that is the finished state and the ended callback
// with no error; with it (as the application opens), the end of the range,
// then a pause where the clip stopped, since the seek back to the start
// cannot read the index any more; no ended callback, no error.
TEST_P(CutWhilePlayingTest, EndsShortWhereTheReadsStopped) {
    const CutCase& c = GetParam();
    const std::string file = kSound + "/ends/long_v48000_2.mp4";
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoSound;
    copy =
        std::string(DC_TESTDATA) + "/sound/cut_" + c.name + "_" + std::to_string(getpid()) + ".mp4";
    ASSERT_EQ(0, std::system(("cp '" + file + "' '" + copy + "'").c_str()));
    struct stat st;
    ASSERT_EQ(0, stat(copy.c_str(), &st));
    Use(copy);
    PaceWithVideo(9933);
    ASSERT_EQ(1, Open(c.rewind));
    ASSERT_TRUE(
        WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() >= 2000; }, 20000))
        << "states " << obs.StateList();
    ASSERT_EQ(0, truncate(copy.c_str(), off_t(st.st_size) * c.keepPercent / 100));
    if (c.rewind) {
        ASSERT_TRUE(WaitFor(
            [&] { return obs.Saw(PLAYER_STATE_RANGE_END) && State() == PLAYER_STATE_PAUSED; },
            30000))
            << "no end; clock at " << Clock() << ", states " << obs.StateList();
        EXPECT_LE(long(Clock()), clockAtEnd.load() + 1000) << "came to rest a second on";
    } else {
        ASSERT_TRUE(WaitFor([&] { return Finished(); }, 30000))
            << "no end; clock at " << Clock() << ", states " << obs.StateList();
        EXPECT_TRUE(obs.Saw(PLAYER_STATE_FINISHED));
    }
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_NEAR(10000.0, double(obs.duration), 100.0);
    EXPECT_GE(clockAtEnd.load(), 2000) << "played up to the cut";
    EXPECT_LT(clockAtEnd.load(), long(obs.duration) - 1000) << "ended short";
    EXPECT_EQ(c.rewind ? 0 : 1, obs.ended);
    EXPECT_TRUE(obs.errors.empty()) << "first error " << (obs.errors.empty() ? 0 : obs.errors[0]);
}

INSTANTIATE_TEST_SUITE_P(Cut, CutWhilePlayingTest, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- sound the decoder does not play: the pictures play alone

struct RefusedCase {
    const char* name;  // under refused/
    bool sound;        // the decoder plays it
};

// AAC Main with prediction and AAC LTP came out as silent and broken
// blocks; 5.1 and 4.0 were given up only after the probe had tried a
// second of packets. Each plays as MP3 sound does: no audio output at all.
const RefusedCase kRefusedCases[] = {
    {"aac_lc", true},   {"aac_main", false}, {"aac_ltp", false},
    {"aac_5_1", false}, {"aac_4_0", false},  {"mp3", false},
};

class RefusedSoundTest : public EndSpineTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSoundTest, PicturesPlayWithoutSoundToTheEnd) {
    const RefusedCase& c = GetParam();
    const std::string file = kSound + "/refused/" + c.name + ".mp4";
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoSound;
    Use(file);
    PaceWithVideo(1866);
    ASSERT_EQ(1, Open(0));
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_PLAYING) || Finished(); }, 20000))
        << "states " << obs.StateList();
    PlayerPlaybackInfo pb = {};
    Player_GetPlaybackInfo(player, &pb);
    EXPECT_EQ(c.sound ? 1u : 0u, pb.audioOutput);
    EXPECT_EQ(1u, pb.videoOutput);
    ASSERT_TRUE(WaitFor([&] { return Finished(); }, 30000))
        << "no end; clock at " << Clock() << ", states " << obs.StateList();
    EXPECT_GE(display.Snapshot().size(), 20u) << "the pictures were shown";
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_TRUE(obs.errors.empty()) << "first error " << (obs.errors.empty() ? 0 : obs.errors[0]);
    EXPECT_LE(clockAtEnd.load(), long(obs.duration) + 1000);
}

// Without pictures nothing is left to play: the open ends the clip with
// "Unsupported audio codec", as a clip with MP3 sound alone ends.
TEST_P(RefusedSoundTest, SoundAloneEndsWithTheReason) {
    const RefusedCase& c = GetParam();
    const std::string file = kSound + "/refused/" + c.name + "_alone.mp4";
    ASSERT_TRUE(Exists(file)) << "no " << file << kNoSound;
    Use(file);
    ASSERT_EQ(1, Open(0));
    ASSERT_TRUE(WaitFor([&] { return Finished(); }, 30000))
        << "no end; clock at " << Clock() << ", states " << obs.StateList();
    std::lock_guard<std::mutex> g(obs.lock);
    if (c.sound) {
        EXPECT_TRUE(obs.errors.empty());
        EXPECT_EQ(1, obs.opened);
    } else {
        ASSERT_EQ(1u, obs.errors.size());
        EXPECT_EQ(uint32_t(PLAYER_E_UNSUPPORTED_AUDIO_CODEC), obs.errors[0]);
        EXPECT_EQ(0, obs.opened);
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, RefusedSoundTest, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
