// Clips damaged at random (tests/support/mp4_mutator.h: one to three edits
// of their tables and headers, a fifth of them also cut) from the sample
// card's clips and FFmpeg's (tests/engine/data/make_mutation_sources.sh),
// each played through the Player_ interface on the simulated outputs three
// ways: from the start, and with an exact seek to 1 s and to 2 s as soon as
// it plays. Each play must end (the end of the clip, or the ended callback
// after an error) or be refused within twice the length the clip reports
// plus 10 s of engine time, and must never stand still: neither the clock
// nor the state moving for 10 s of engine time.
//
// Engine time waits while the engine works without it (opening, seeking,
// taking note of the end, reading its way to a picture the clock has
// passed) and while the sound output holds little of a sound that has not
// ended, so a busy machine makes the test take longer, never the clips; it
// leaps over the waits for a picture far ahead. The test drives the sound
// output at each step of the time.
//
// The parent process hands the clips, fifteen seeds at a time, to worker
// processes of this same test, four at once per core (DC_MUTATION_JOBS sets
// how many), and adds up their counts. By hand: DC_MUTATION_CLIPS (2,000 by
// default; 200 under ThreadSanitizer) and DC_MUTATION_FIRST (the first
// seed, 1) play others, DC_MUTATION_SEED=N plays the clip of that seed
// alone, and DC_MUTATION_KEEP=DIR keeps every clip that fails there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "spine_fakes.h"
#include "spine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/mp4_mutator.h"

namespace {

const char kMadeBy[] =
    " (the testdata_mutation setup makes it: tests/engine/data/make_mutation_sources.sh)";

#if defined(__SANITIZE_THREAD__)
const uint32_t kDefaultClips = 200;
#else
const uint32_t kDefaultClips = 2000;
#endif
// Engine time a play may stand still, and may run beyond twice its length.
const uint32_t kStandMs = 10000, kGraceMs = 10000;
// A stand lasts this long in real time too: 10 s of engine time pass in
// 50 ms of real time, which a busy machine can keep a thread from running
// once a hold of the time has let go.
const auto kStandReal = std::chrono::seconds(5);
// A play whose engine time is held this long in real time stands still
// too: the engine works on without end.
const auto kRealBound = std::chrono::seconds(120);
const uint32_t kSeeks[] = {0, 1000, 2000};  // 0: no seek
// The simulated time runs up to 200 times faster than real time, a step
// every 4 ms of at most 800 ms. A hold without progress lets go after 20 s
// of real time, far longer than a loaded machine keeps a thread waiting, or
// once the process has spent 2 s of processor time in it: it lets go only
// of an engine that does not go on.
const uint32_t kSpeed = 200, kMaxStepMs = 800, kPeriodMs = 4;
const int kGiveUpMs = 20000, kGiveUpCpuMs = 2000;
// Sound the output holds ahead before the time may run.
const uint32_t kSoundAheadMs = 200;

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A clip that reports a length far beyond what its source holds is played
// as if it reported this much, and counted apart when it plays on past
// that: a wrong length, not an end that never comes.
const uint32_t kLongMs = 60000;

enum Outcome { kEnded, kRefused, kStood, kRanOn, kLong, kOutcomes };
const char* const kOutcomeNames[] = {"ended", "refused", "stood", "ran on",
                                     "cut short (a length over 60 s)"};

struct Play {
    Outcome outcome = kStood;
    uint32_t lengthMs = 0, clockMs = 0, engineMs = 0, pictures = 0;
    bool held = false;  // the engine time was held past the bound in real time
    std::string states;
};

// A display that counts what it is given to draw.
struct CountingDisplay {
    static std::atomic<uint32_t>& Drawn() {
        static std::atomic<uint32_t> n{0};
        return n;
    }
    static const DisplayDevice* Ops() {
        static const DisplayDevice ops = [] {
            DisplayDevice o = *RecordingDisplay::Ops();
            o.Draw = [](VideoRenderer*, const DecodedFrame*) -> int32_t {
                ++Drawn();
                return 0;
            };
            return o;
        }();
        return &ops;
    }
};

// The samples the engine reads, seen on their way to it: the test is linked
// with the reader's read wrapped (--wrap), so every read passes here. Per
// track type, how many were read and the time of the newest.
struct SampleReads {
    std::atomic<uint32_t> count[4] = {};
    std::atomic<uint32_t> newest[4] = {};
    static SampleReads& Now() {
        static SampleReads r;
        return r;
    }
    void Clear() {
        for (int i = 0; i < 4; ++i) count[i] = newest[i] = 0;
    }
};

}  // namespace

#define DC_READ_SAMPLE _Z17Source_ReadSampleP11MediaSourceP11MediaSample
#define DC_WRAPPED(prefix, name) DC_JOIN(prefix, name)
#define DC_JOIN(a, b) a##b
extern "C" PlayerResult DC_WRAPPED(__real_, DC_READ_SAMPLE)(MediaSource* src, MediaSample* m);
extern "C" PlayerResult DC_WRAPPED(__wrap_, DC_READ_SAMPLE)(MediaSource* src, MediaSample* m) {
    const uint32_t type = m->type;
    const PlayerResult r = DC_WRAPPED(__real_, DC_READ_SAMPLE)(src, m);
    if (r == 0 && type < 4) {
        SampleReads::Now().newest[type] = m->time;
        ++SampleReads::Now().count[type];
    }
    return r;
}

namespace {

// One play of the clip at path: from the start (seekMs 0) or with an exact
// seek to seekMs once it plays. It is watched at every step of the time,
// on the pacer's thread, which also plays the output; the time stands
// still once the outcome is known.
Play PlayClip(const std::string& path, uint32_t seekMs) {
    const std::u16string name(path.begin(), path.end());
    Observer obs;
    RecordingDisplay display;
    SimAudioDevice audio;
    RecordingDisplay::Current() = &display;
    SimAudioDevice::Current() = &audio;
    audio.now = [] { return sim::Now(); };
    audio.driven = true;
    CountingDisplay::Drawn() = 0;
    VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, CountingDisplay::Ops());
    AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, SimAudioDevice::Ops());
    PlayerContext* player = CreateSpinePlayer(&obs, name.c_str());
    Play out;
    if (!player) {
        ADD_FAILURE() << "no player";
        return out;
    }
    PlayerOpenParams p = {};
    p.fileName = name.c_str();
    MediaInfoSummary summary = {};
    if (Player_GetMediaInfo(&p, &summary, nullptr) == 0) out.lengthMs = summary.duration;
    const uint32_t bound = 2 * std::min(out.lengthMs, kLongMs) + kGraceMs;

    // The time waits: while the seek is yet to be asked; while the newest
    // picture read lies behind the clock, as it does while the video path
    // decodes its way to a seek's target or through pictures it drops as
    // late (unless a picture waits for its time); while the engine works toward play (every state but playing and
    // the end of the range); while it plays with both tracks at their ends
    // or an error stored, until the status thread takes note; while the
    // sound is late (SoundRules); and once the outcome is known. It leaps
    // over a wait for an early picture with no sound left to play, whatever
    // its length.
    sim::Pacer pacer;
    pacer.SetMaxStepMs(kMaxStepMs);
    pacer.SetPeriodMs(kPeriodMs);
    pacer.SetGiveUpMs(kGiveUpMs);
    pacer.SetGiveUpCpuMs(kGiveUpCpuMs);
    SampleReads& reads = SampleReads::Now();
    reads.Clear();
    auto state = [player] { return player->state.load(); };
    std::atomic<bool> seekAsked{seekMs == 0}, decided{false};
    std::vector<sim::Pacer::Rule> rules = {
        {[&decided] { return decided.load(); }, [] { return uint64_t(0); }},
        {[state, &seekAsked] { return state() == PLAYER_STATE_PLAYING && !seekAsked; },
         [&seekAsked] { return uint64_t(seekAsked.load()); }},
        {[player, state, &reads] {
             if (state() != PLAYER_STATE_PLAYING || !player->hasVideo || player->videoEnded)
                 return false;
             PlayerPlaybackInfo pi;
             if (!Player_GetPlaybackInfo(player, &pi)) return false;
             // A decoded picture that waits for its time (the decoder's
             // time, which damage can put ahead of its packet's) is no lag.
             const int32_t lag = sim::Pacer::kHoldLagMs;
             if (player->framePending && int32_t(pi.clockMs - pi.lastPictureMs) <= lag)
                 return false;
             return int32_t(pi.clockMs - reads.newest[TRACK_TYPE_VIDEO]) > lag;
         },
         [&reads] { return uint64_t(reads.count[TRACK_TYPE_VIDEO]); }},
        {[state] { return state() != PLAYER_STATE_PLAYING && state() != PLAYER_STATE_RANGE_END; },
         state},
        {[player, state] {
             return state() == PLAYER_STATE_PLAYING &&
                    ((player->audioEnded && player->videoEnded) || player->lastError < 0);
         },
         state},
    };
    for (const sim::Pacer::Rule& r : SoundRules(player, &audio, kMaxStepMs, kSoundAheadMs))
        rules.push_back(r);
    // A step plays no further than the sound the output holds while the
    // sound goes on: a longer one would play past it into silence, and the
    // clip's time run on while a busy machine decodes the rest of it.
    pacer.SetStepLimit([player, state, &audio] {
        const bool sounding = state() == PLAYER_STATE_PLAYING && player->hasAudio &&
                              !player->audioEnded && audio.IsOpen();
        return sounding ? audio.QueuedMs() : kMaxStepMs;
    });
    pacer.SetLeap([player, state, &audio] {
        if (state() != PLAYER_STATE_PLAYING || !player->framePending) return 0u;
        if (player->hasAudio && (!player->audioEnded || audio.Queued() > 0)) return 0u;
        PlayerPlaybackInfo pi;
        if (!Player_GetPlaybackInfo(player, &pi)) return 0u;
        const int32_t early = int32_t(pi.lastPictureMs - pi.clockMs);
        return early > 40 ? uint32_t(early - 40) : 0u;
    });

    // Until the clip is refused (the ended callback without the opened
    // one) or ends (the end of its range, as the application opens clips;
    // or the ended callback after an error); it stands when neither its
    // clock nor its state moves for kStandMs, and runs on past the bound.
    std::mutex lock;
    std::condition_variable done;
    // The play's engine time starts once the pacer holds the time (it
    // stands until the open moves the state on).
    std::atomic<bool> begun{false};
    uint32_t start = 0, lastState = 0xFFFFFFFFu, lastClock = 0xFFFFFFFFu, lastMove = 0;
    auto lastMoveReal = std::chrono::steady_clock::now();
    uint32_t forgiven = 0;
    pacer.SetOnStep([&] {
        audio.Advance();
        if (decided || !begun) return;
        bool ended, refused;
        {
            std::lock_guard<std::mutex> g(obs.lock);
            ended = obs.ended > 0;
            refused = ended && obs.opened == 0;
            for (uint32_t s : obs.states) ended = ended || s == PLAYER_STATE_RANGE_END;
        }
        const uint32_t st = state();
        PlayerPlaybackInfo pi = {};
        Player_GetPlaybackInfo(player, &pi);
        const uint32_t now = sim::Now();
        if (!seekAsked && st == PLAYER_STATE_PLAYING) {
            // Refused only when the clip has moved on (to its end).
            seekAsked = Player_Seek(player, seekMs, 1) == 1 || state() != PLAYER_STATE_PLAYING;
        }
        const auto real = std::chrono::steady_clock::now();
        if (st != lastState || pi.clockMs != lastClock) {
            // A stand that ended was the machine's, not the clip's: its
            // engine time does not count toward running on.
            if (now - lastMove >= kStandMs) forgiven += now - lastMove;
            lastMove = now;
            lastMoveReal = real;
        }
        lastState = st;
        lastClock = pi.clockMs;
        Outcome outcome = kOutcomes;
        if (refused || ended || st == PLAYER_STATE_RANGE_END)
            outcome = refused ? kRefused : kEnded;
        else if (now - lastMove >= kStandMs) {
            if (real - lastMoveReal >= kStandReal) outcome = kStood;
        } else if (now - start - forgiven > bound)
            outcome = out.lengthMs > kLongMs ? kLong : kRanOn;
        if (outcome == kOutcomes) return;
        std::lock_guard<std::mutex> g(lock);
        out.outcome = outcome;
        out.clockMs = pi.clockMs;
        out.engineMs = now - start;
        decided = true;
        done.notify_all();
    });
    pacer.Start(rules);
    start = lastMove = sim::Now();
    begun = true;
    p.rewindAtEnd = 1;  // as the application opens clips
    EXPECT_EQ(1, Player_Open(player, &p));
    {
        std::unique_lock<std::mutex> g(lock);
        if (!done.wait_for(g, kRealBound, [&] { return decided.load(); })) {
            // The engine time held all along: it works on without end.
            out.outcome = kStood;
            out.held = true;
            out.engineMs = sim::Now() - start;
            decided = true;
        }
    }
    pacer.Stop();
    out.states = obs.StateList();
    out.pictures = CountingDisplay::Drawn();
    auto destroyed = std::async(std::launch::async, [player] { Player_Destroy(player); });
    if (destroyed.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::printf("Player_Destroy hung on %s\n", path.c_str());
        std::fflush(stdout);
        std::abort();
    }
    VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, nullptr);
    AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, nullptr);
    RecordingDisplay::Current() = nullptr;
    SimAudioDevice::Current() = nullptr;
    return out;
}

// The clips the damage is made from; `missing` names what is not there.
std::vector<std::string> Sources(std::string* missing) {
    const std::string list = std::string(DC_TESTDATA) + "/mutation/sources.txt";
    std::ifstream in(list);
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) paths.push_back(line);
    if (paths.empty()) *missing = "no " + list + kMadeBy;
    for (const std::string& p : paths)
        if (!std::ifstream(p).good()) *missing = "no " + p + kMadeBy;
    return paths;
}

std::string Base(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A worker: plays the clips of the seeds [from, to) and prints a line for
// each clip before it plays ("clip SEED SOURCE: EDITS", so that a crash
// names it), one for each play that fails ("fail SEED ...") or is cut short
// for a long length ("long SEED ..."), and the counts at the end ("counts
// ENDED REFUSED STOOD RAN_ON LONG CLIPS").
void RunWorker(uint32_t from, uint32_t to, const std::string& dir) {
    std::string missing;
    const std::vector<std::string> sources = Sources(&missing);
    ASSERT_TRUE(missing.empty()) << missing;
    std::vector<mp4mutate::Bytes> bytes;
    for (const std::string& s : sources) bytes.push_back(testsupport::ReadFileBytes(s));
    const std::string keep = Env("DC_MUTATION_KEEP");
    const std::string clipPath = dir + "/clip_" + std::to_string(from) + ".mp4";
    sim::Speed() = kSpeed;
    uint32_t counts[kOutcomes] = {}, played = 0;
    for (uint32_t seed = from; seed < to; ++seed) {
        const size_t source = seed % sources.size();
        const mp4mutate::Mutant m = mp4mutate::Mutate(bytes[source], seed);
        const std::string what = Base(sources[source]) + ": " + m.Describe();
        std::printf("clip %u %s\n", seed, what.c_str());
        std::fflush(stdout);
        {
            std::ofstream f(clipPath, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(m.file.data()), std::streamsize(m.file.size()));
        }
        bool failed = false;
        for (uint32_t seek : kSeeks) {
            const Play play = PlayClip(clipPath, seek);
            ++counts[play.outcome];
            if (play.outcome == kEnded || play.outcome == kRefused) continue;
            failed = true;
            const std::string how =
                seek ? "exact seek to " + std::to_string(seek) + " ms" : std::string("no seek");
            std::printf(
                "%s %u %s, %s: %s after %u ms of engine time at clock %u ms (length %u ms, %u "
                "pictures; states %s)%s\n",
                play.outcome == kLong ? "long" : "fail", seed, what.c_str(), how.c_str(),
                kOutcomeNames[play.outcome], play.engineMs, play.clockMs, play.lengthMs,
                play.pictures, play.states.c_str(),
                play.held ? ", the engine time held in real time for 120 s" : "");
            std::fflush(stdout);
        }
        if (failed && !keep.empty()) {
            std::ofstream f(keep + "/mutant_" + std::to_string(seed) + ".mp4",
                            std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(m.file.data()), std::streamsize(m.file.size()));
        }
        ++played;
    }
    std::remove(clipPath.c_str());
    std::printf("counts %u %u %u %u %u %u\n", counts[kEnded], counts[kRefused], counts[kStood],
                counts[kRanOn], counts[kLong], played);
    std::fflush(stdout);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PlayerMutationsTest, EveryClipEndsOrIsRefusedWithinTwiceItsLength) {
    const std::string worker = Env("DC_MUTATION_WORKER");  // "FROM TO DIR"
    if (!worker.empty()) {
        std::istringstream w(worker);
        uint32_t from = 0, to = 0;
        std::string dir;
        w >> from >> to >> dir;
        RunWorker(from, to, dir);
        return;
    }
    const uint32_t seedAlone = EnvNumber("DC_MUTATION_SEED", 0);
    const uint32_t first = seedAlone ? seedAlone : EnvNumber("DC_MUTATION_FIRST", 1);
    const uint32_t clips = seedAlone ? 1 : EnvNumber("DC_MUTATION_CLIPS", kDefaultClips);
    std::string missing;
    Sources(&missing);
    ASSERT_TRUE(missing.empty()) << missing;

    // The clips go in runs of kRun seeds (every source once) to whichever
    // worker is free. Four workers a core: each spends most of its time
    // waiting on the engine's own sleeps, which the others fill.
    const uint32_t kRun = 15;
    const uint32_t runs = (clips + kRun - 1) / kRun;
    uint32_t jobs =
        EnvNumber("DC_MUTATION_JOBS", 4 * std::max(1u, std::thread::hardware_concurrency()));
    jobs = std::max(1u, std::min(jobs, runs));
    char dirTemplate[] = "/tmp/dc_mutations_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dirTemplate));
    const std::string dir = dirTemplate;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const auto started = std::chrono::steady_clock::now();
    std::atomic<uint32_t> next{0};
    std::vector<int> results(runs, -1);
    std::vector<double> took(runs, 0);
    std::vector<std::thread> threads;
    for (uint32_t k = 0; k < jobs; ++k) {
        threads.emplace_back([&] {
            for (uint32_t r; (r = next++) < runs;) {
                const uint32_t from = first + r * kRun, to = std::min(from + kRun, first + clips);
                const std::string command = "DC_MUTATION_WORKER='" + std::to_string(from) + " " +
                                            std::to_string(to) + " " + dir + "' '" + self +
                                            "' --gtest_filter=PlayerMutationsTest.* >'" + dir +
                                            "/run_" + std::to_string(r) + ".log' 2>&1";
                const auto t0 = std::chrono::steady_clock::now();
                results[r] = std::system(command.c_str());
                took[r] =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    uint32_t counts[kOutcomes] = {}, played = 0;
    std::vector<std::string> failures, longOnes;
    for (uint32_t r = 0; r < runs; ++r) {
        const std::string log = dir + "/run_" + std::to_string(r) + ".log";
        std::istringstream text(ReadText(log));
        std::string line, lastClip;
        bool counted = false;
        while (std::getline(text, line)) {
            if (line.rfind("clip ", 0) == 0) lastClip = line.substr(5);
            if (line.rfind("fail ", 0) == 0) failures.push_back(line.substr(5));
            if (line.rfind("long ", 0) == 0) longOnes.push_back(line.substr(5));
            if (line.rfind("counts ", 0) == 0) {
                std::istringstream c(line.substr(7));
                uint32_t v[kOutcomes + 1] = {};
                for (uint32_t& x : v) c >> x;
                for (int i = 0; i < kOutcomes; ++i) counts[i] += v[i];
                played += v[kOutcomes];
                counted = true;
            }
        }
        EXPECT_TRUE(counted && results[r] == 0)
            << "a worker ended without its counts (exit " << results[r] << "), at clip " << lastClip
            << "; its output:\n"
            << ReadText(log);
        std::remove(log.c_str());
    }
    rmdir(dir.c_str());

    std::printf("mutations: %u clips from seed %u, %u plays in %.0f s (%u workers): ", played,
                first, played * 3, seconds, jobs);
    for (int i = 0; i < kOutcomes; ++i)
        std::printf("%s%u %s", i ? ", " : "", counts[i], kOutcomeNames[i]);
    const uint32_t slowest = uint32_t(std::max_element(took.begin(), took.end()) - took.begin());
    std::printf("; the longest run, seeds %u-%u, took %.0f s\n", first + slowest * kRun,
                std::min(first + (slowest + 1) * kRun, first + clips) - 1, took[slowest]);
    for (const std::string& f : failures) std::printf("  %s\n", f.c_str());
    if (!longOnes.empty()) std::printf("cut short, each reporting a length over 60 s:\n");
    for (const std::string& f : longOnes) std::printf("  %s\n", f.c_str());
    EXPECT_EQ(clips, played);
    EXPECT_EQ(0u, counts[kStood]) << "plays that stood still";
    EXPECT_EQ(0u, counts[kRanOn]) << "plays that ran past twice their length";
}

}  // namespace
