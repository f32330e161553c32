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
// What each play shows is judged. First each source, undamaged, against
// FFmpeg's reading of it (ffprobe's packets, made with the sources): played
// from its start it reads every video sample FFmpeg reads, byte for byte
// and at its time, draws a picture at each sample's time and ends, and its
// length is FFmpeg's; after each seek it draws the same pictures from the
// first one at or after the target. Then each damaged clip against its
// source's play: a refusal, or an end after an error, names a reason a
// damaged table gives (not the engine's "no part said why"); the pictures
// it draws rise in time, each at the time of a sample it read; and a
// picture drawn from samples read as the source holds them (all from the
// key frame on, and the one after it, the decoder configured as for the
// source) is the source's.
// The test prints the judged counts and every failed judgement by its kind.
//
// Faults planted in what the test watches (DC_MUTATION_PLANT, see Plant)
// must each fail it: ./test runs each on 30 clips and looks for the kind of
// judgement it breaks in the last line ("judged: FAILED (KIND, ...)").
//
// Engine time waits while the engine works without it (opening, seeking,
// taking note of the end, decoding its way to the next picture), while a
// picture due is not yet drawn, and while the sound output holds little of
// a sound that has not ended, so a busy machine makes the test take
// longer, never the clips drop pictures; it leaps over the waits for a
// picture far ahead. The test drives the sound output at each step of the
// time.
//
// The parent process hands the sources, one each, and then the clips,
// fifteen seeds at a time, to worker processes of this same test, four at
// once per core (DC_MUTATION_JOBS sets how many), and adds up their
// counts. By hand: DC_MUTATION_CLIPS (1,000 by default; 200 under
// ThreadSanitizer) and DC_MUTATION_FIRST (the first seed, 1) play others,
// DC_MUTATION_SEED=N plays the clip of that seed alone,
// DC_MUTATION_KEEP=DIR keeps every clip that fails there, and
// DC_MUTATION_DUMP=1 prints what each source's plays read and drew.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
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
const uint32_t kDefaultClips = 1000;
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
// How far a step may take the clock past the picture that waits for its
// time (a picture is shown up to 300 ms late), and the least step.
const uint32_t kPictureSlackMs = 100, kMinStepMs = 10;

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

// Faults the test plants in what it watches, each of which must make it
// fail (DC_MUTATION_PLANT names one): every clip refused (every sample read
// fails), the video ended after its first sample, the third picture of a
// play not drawn, the fifth video sample read 10 ms late.
enum Plant { kPlantNone, kPlantRefuse, kPlantFirst, kPlantDrop, kPlantShift, kPlants };
const char* const kPlantNames[] = {"", "refuse", "first", "drop", "shift"};

Plant Planted() {
    static const Plant plant = [] {
        const std::string name = Env("DC_MUTATION_PLANT");
        for (int i = 1; i < kPlants; ++i)
            if (name == kPlantNames[i]) return Plant(i);
        if (!name.empty()) {
            std::printf("DC_MUTATION_PLANT=%s: no such fault\n", name.c_str());
            std::abort();
        }
        return kPlantNone;
    }();
    return plant;
}

uint32_t Adler32(const uint8_t* p, uint32_t n) {
    uint32_t a = 1, b = 0;
    for (uint32_t i = 0; i < n; ++i) {
        a = (a + p[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// What a play did, in the order it happened: every video sample read, every
// picture drawn and the source's seek.
struct Read {
    uint64_t seq;
    uint32_t time, size, adler;
};
struct Draw {
    uint64_t seq;
    uint32_t time, checksum, state;
};
struct PlayLog {
    std::mutex lock;
    uint64_t seq = 0;
    std::vector<uint64_t> seeks;  // where the source was sought
    std::vector<Read> reads;
    std::vector<Draw> draws;
    uint32_t videoReads = 0, drawCalls = 0;
    std::atomic<PlayerContext*> player{nullptr};
    bool frozen = false;  // the outcome is known: nothing more is kept

    static PlayLog& Now() {
        static PlayLog log;
        return log;
    }
    void Start(PlayerContext* p) {
        std::lock_guard<std::mutex> g(lock);
        seq = 0;
        seeks.clear();
        reads.clear();
        draws.clear();
        videoReads = drawCalls = 0;
        frozen = false;
        player = p;
    }
};

struct Play {
    Outcome outcome = kStood;
    uint32_t lengthMs = 0, clockMs = 0, engineMs = 0, pictures = 0;
    bool held = false;     // the engine time was held past the bound in real time
    uint32_t giveUps = 0;  // holds of the time given up (sim::Pacer)
    std::string giveUpList;
    int32_t error = 0;  // the first error the clip reported
    std::string states, config;
    std::vector<uint64_t> seeks;
    std::vector<Read> reads;
    std::vector<Draw> draws;
};

// A display that records what it is given to draw.
struct LoggingDisplay {
    static const DisplayDevice* Ops() {
        static const DisplayDevice ops = [] {
            DisplayDevice o = *RecordingDisplay::Ops();
            o.Draw = [](VideoRenderer* r, const DecodedFrame* f) -> int32_t {
                const uint32_t sum = RecordingDisplay::Checksum(f, r->width, r->height);
                PlayLog& log = PlayLog::Now();
                PlayerContext* player = log.player;
                const uint32_t state = player ? player->state.load() : 0;
                std::lock_guard<std::mutex> g(log.lock);
                if (log.frozen) return 0;
                if (Planted() == kPlantDrop && ++log.drawCalls == 3) return 0;
                log.draws.push_back({log.seq++, f->time, sum, state});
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
    // The video's reads at its end since its last sample or seek: the
    // first hands out the picture the decoder holds back, from the second
    // on it has nothing more to decode and waits for the clock to reach the
    // end of its last picture.
    std::atomic<uint32_t> videoEnds{0};
    // The end of the latest video sample read since the last seek (its
    // time plus its duration): where the video's last picture ends.
    std::atomic<uint32_t> videoEndMs{0};
    static SampleReads& Now() {
        static SampleReads r;
        return r;
    }
    void Clear() {
        for (int i = 0; i < 4; ++i) count[i] = newest[i] = 0;
        videoEnds = 0;
        videoEndMs = 0;
    }
};

}  // namespace

#define DC_READ_SAMPLE _Z17Source_ReadSampleP11MediaSourceP11MediaSample
#define DC_SEEK_TIME _Z15Source_SeekTimeP11MediaSourcePjj
#define DC_SEEK_FRAME _Z16Source_SeekFrameP11MediaSourcePjj
#define DC_WRAPPED(prefix, name) DC_JOIN(prefix, name)
#define DC_JOIN(a, b) a##b
extern "C" PlayerResult DC_WRAPPED(__real_, DC_READ_SAMPLE)(MediaSource* src, MediaSample* m);
extern "C" PlayerResult DC_WRAPPED(__wrap_, DC_READ_SAMPLE)(MediaSource* src, MediaSample* m) {
    const uint32_t type = m->type;
    PlayLog& log = PlayLog::Now();
    if (Planted() == kPlantRefuse) return PLAYER_E_FAIL;
    bool cut = false;
    if (Planted() == kPlantFirst && type == TRACK_TYPE_VIDEO) {
        std::lock_guard<std::mutex> g(log.lock);
        cut = log.videoReads > 0;
    }
    const PlayerResult r =
        cut ? PLAYER_E_END_OF_STREAM : DC_WRAPPED(__real_, DC_READ_SAMPLE)(src, m);
    if (r == 0 && type == TRACK_TYPE_VIDEO) {
        const uint32_t adler = Adler32(m->data, m->length);
        std::lock_guard<std::mutex> g(log.lock);
        if (Planted() == kPlantShift && log.videoReads == 4) m->time += 10;
        ++log.videoReads;
        if (!log.frozen) log.reads.push_back({log.seq++, m->time, m->length, adler});
    }
    if (type == TRACK_TYPE_VIDEO) {
        SampleReads& reads = SampleReads::Now();
        if (r == PLAYER_E_END_OF_STREAM) {
            ++reads.videoEnds;
        } else if (r == 0) {
            reads.videoEnds = 0;
            const uint64_t end = uint64_t(m->time) + m->duration;
            const uint32_t e = end < UINT32_MAX ? uint32_t(end) : UINT32_MAX;
            if (e > reads.videoEndMs) reads.videoEndMs = e;
        }
    }
    if (r == 0 && type < 4) {
        SampleReads::Now().newest[type] = m->time;
        ++SampleReads::Now().count[type];
    }
    return r;
}
// The seeks mark where the play goes on from another place; a seek the
// source refused leaves the play where it was.
static bool MarkSeek(bool sought) {
    if (!sought) return false;
    PlayLog& log = PlayLog::Now();
    std::lock_guard<std::mutex> g(log.lock);
    log.seeks.push_back(log.seq++);
    SampleReads::Now().videoEnds = 0;
    SampleReads::Now().videoEndMs = 0;
    return true;
}
extern "C" bool DC_WRAPPED(__real_, DC_SEEK_TIME)(MediaSource* src, uint32_t* pos, uint32_t a);
extern "C" bool DC_WRAPPED(__wrap_, DC_SEEK_TIME)(MediaSource* src, uint32_t* pos, uint32_t a) {
    return MarkSeek(DC_WRAPPED(__real_, DC_SEEK_TIME)(src, pos, a));
}
extern "C" bool DC_WRAPPED(__real_, DC_SEEK_FRAME)(MediaSource* src, uint32_t* pos, uint32_t a);
extern "C" bool DC_WRAPPED(__wrap_, DC_SEEK_FRAME)(MediaSource* src, uint32_t* pos, uint32_t a) {
    return MarkSeek(DC_WRAPPED(__real_, DC_SEEK_FRAME)(src, pos, a));
}

namespace {

// The decoder's configuration of a video track, as text.
std::string ConfigOf(const VideoTrackInfo& v) {
    std::string s = std::to_string(v.codec) + " " + std::to_string(v.width) + "x" +
                    std::to_string(v.height) + " ";
    char hex[3];
    for (uint32_t i = 0; i < std::min<uint32_t>(v.configLength, MEDIAINFO_CONFIG_BYTES); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", v.config[i]);
        s += hex;
    }
    return s;
}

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
    VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, LoggingDisplay::Ops());
    AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, SimAudioDevice::Ops());
    PlayerContext* player = CreateSpinePlayer(&obs, name.c_str());
    Play out;
    if (!player) {
        ADD_FAILURE() << "no player";
        return out;
    }
    PlayLog& log = PlayLog::Now();
    log.Start(player);
    PlayerOpenParams p = {};
    p.fileName = name.c_str();
    MediaInfoSummary summary = {};
    if (Player_GetMediaInfo(&p, &summary, nullptr) == 0) out.lengthMs = summary.duration;
    const uint32_t bound = 2 * std::min(out.lengthMs, kLongMs) + kGraceMs;

    // The time waits: while the seek is yet to be asked; while the video
    // path, playing, holds no picture for its time (it decodes its way to
    // the next one, or to a seek's target, or at its end waits for the
    // clock to reach the end of its last picture, and once the clock is
    // there, until it takes note); while the picture it holds is
    // kPictureSlackMs due and not yet drawn; while the engine works toward
    // play (every state but playing and the end of the range); while it
    // plays with both tracks at their ends or an error stored, until the
    // status thread takes note; while the sound is late (SoundRules); and
    // once the outcome is known. It leaps over a wait for an early picture
    // with no sound left to play, whatever its length.
    sim::Pacer pacer;
    pacer.SetMaxStepMs(kMaxStepMs);
    pacer.SetPeriodMs(kPeriodMs);
    pacer.SetGiveUpMs(kGiveUpMs);
    pacer.SetGiveUpCpuMs(kGiveUpCpuMs);
    SampleReads& reads = SampleReads::Now();
    reads.Clear();
    auto state = [player] { return player->state.load(); };
    // The video at its end: nothing left to decode, no picture held, it
    // waits for the clock to reach `videoEnd` (its last picture's end, no
    // later than the clip's length).
    auto atVideoEnd = [player, &reads] {
        return player->hasVideo && !player->videoEnded && !player->framePending &&
               reads.videoEnds >= 2 && player->videoQueue &&
               PacketQueue_Count(player->videoQueue) == 0;
    };
    const uint32_t lengthMs = out.lengthMs;
    auto videoEnd = [player, &reads, lengthMs] {
        uint32_t end = reads.videoEndMs;
        const uint32_t rangeEnd = player->rangeEnd;
        if (lengthMs && lengthMs < end) end = lengthMs;
        if (rangeEnd && rangeEnd < end) end = rangeEnd;
        return end;
    };
    auto clock = [player] {
        PlayerPlaybackInfo pi = {};
        Player_GetPlaybackInfo(player, &pi);
        return pi.clockMs;
    };
    std::atomic<bool> seekAsked{seekMs == 0}, decided{false};
    std::vector<sim::Pacer::Rule> rules = {
        {[&decided] { return decided.load(); }, [] { return uint64_t(0); }},
        {[state, &seekAsked] { return state() == PLAYER_STATE_PLAYING && !seekAsked; },
         [&seekAsked] { return uint64_t(seekAsked.load()); }},
        {[player, state, atVideoEnd, videoEnd, clock] {
             return state() == PLAYER_STATE_PLAYING && player->hasVideo && !player->videoEnded &&
                    !player->framePending && !(atVideoEnd() && int32_t(clock() - videoEnd()) < 0);
         },
         [player, &reads, &log] {
             std::lock_guard<std::mutex> g(log.lock);
             return (uint64_t(reads.count[TRACK_TYPE_VIDEO]) << 32 | log.draws.size()) * 2 +
                    player->videoEnded;
         }},
        {[player, state] {
             const uint32_t st = state();
             PlayerPlaybackInfo pi;
             return (st == PLAYER_STATE_PLAYING || st == PLAYER_STATE_RANGE_END) &&
                    player->hasVideo && player->framePending &&
                    Player_GetPlaybackInfo(player, &pi) &&
                    int32_t(pi.clockMs - pi.lastPictureMs) >= int32_t(kPictureSlackMs);
         },
         [&log] {
             std::lock_guard<std::mutex> g(log.lock);
             return uint64_t(log.draws.size());
         }},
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
    // Nor does it take the clock more than kPictureSlackMs past the picture
    // that waits for its time, which would come late, or past the end of
    // the video's last picture, where the video ends. The video task moves
    // on while the rules are read: where they found a picture it holds and
    // it holds none now, the next one may be due at once, and the step is
    // the least.
    pacer.SetStepLimit([player, state, &audio, atVideoEnd, videoEnd] {
        const bool playing = state() == PLAYER_STATE_PLAYING;
        const bool sounding = playing && player->hasAudio && !player->audioEnded && audio.IsOpen();
        uint32_t limit = sounding ? audio.QueuedMs() : kMaxStepMs;
        PlayerPlaybackInfo pi;
        if (!playing || !player->hasVideo || player->videoEnded ||
            !Player_GetPlaybackInfo(player, &pi))
            return limit;
        int32_t room = kMinStepMs;
        if (player->framePending)
            room = int32_t(pi.lastPictureMs + kPictureSlackMs - pi.clockMs);
        else if (atVideoEnd())
            room = int32_t(videoEnd() - pi.clockMs);
        return std::min(limit, uint32_t(std::max(room, int32_t(kMinStepMs))));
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
        bool ended, refused, endedCall;
        {
            std::lock_guard<std::mutex> g(obs.lock);
            ended = endedCall = obs.ended > 0;
            refused = ended && obs.opened == 0;
            for (uint32_t s : obs.states) ended = ended || s == PLAYER_STATE_RANGE_END;
        }
        const uint32_t st = state();
        // At the end of its range a clip may still hold its last picture,
        // which it draws when its time comes.
        const bool lastToCome =
            !endedCall && st == PLAYER_STATE_RANGE_END && player->hasVideo && player->framePending;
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
        if ((refused || ended || st == PLAYER_STATE_RANGE_END) && !lastToCome)
            outcome = refused ? kRefused : kEnded;
        else if (now - lastMove >= kStandMs) {
            if (real - lastMoveReal >= kStandReal) outcome = kStood;
        } else if (now - start - forgiven > bound)
            outcome = out.lengthMs > kLongMs ? kLong : kRanOn;
        if (outcome == kOutcomes) return;
        {
            std::lock_guard<std::mutex> g(log.lock);
            log.frozen = true;
        }
        {
            std::lock_guard<std::mutex> g(obs.lock);
            out.error = obs.errors.empty() ? player->lastError.load() : int32_t(obs.errors[0]);
        }
        if (player->hasVideo) out.config = ConfigOf(*ChosenVideoTrack(player));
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
    out.giveUps = pacer.GiveUps();
    out.giveUpList = pacer.GiveUpList();
    out.states = obs.StateList();
    {
        std::lock_guard<std::mutex> g(log.lock);
        log.frozen = true;
        // The play ends where it seeks to its start, at its end.
        out.seeks = log.seeks;
        const size_t ownSeeks = seekMs ? 1 : 0;
        const uint64_t end = out.seeks.size() > ownSeeks ? out.seeks[ownSeeks] : ~0ull;
        out.seeks.resize(std::min(out.seeks.size(), ownSeeks));
        out.reads.clear();
        for (const Read& r : log.reads)
            if (r.seq < end) out.reads.push_back(r);
        // The pictures drawn: outside play the video task may draw again
        // the picture it holds, which is not a picture of its own.
        for (const Draw& d : log.draws) {
            const bool again = !out.draws.empty() && out.draws.back().time == d.time &&
                               out.draws.back().checksum == d.checksum;
            if (d.seq < end &&
                (!again || d.state == PLAYER_STATE_PLAYING || d.state == PLAYER_STATE_RANGE_END))
                out.draws.push_back(d);
        }
        out.pictures = uint32_t(out.draws.size());
    }
    log.player = nullptr;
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

// A source clip, and what FFmpeg reads in it (make_mutation_sources.sh).
struct Sample {
    uint32_t time, size, adler;
    bool key;
    int64_t shown;  // presentation time, in the stream's units
};
struct Source {
    std::string path, probe;
    uint32_t lengthMs = 0;
    std::vector<Sample> video;  // in decode order
    // The engine shows a clip's pictures in presentation order, the k-th at
    // the time of the k-th sample: sampleAt[k] is the sample it shows.
    std::vector<uint32_t> sampleAt;
};

bool ReadProbe(Source* s) {
    std::ifstream in(s->probe);
    std::string line, word;
    bool length = false;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        l >> word;
        if (word == "length") {
            length = bool(l >> s->lengthMs);
        } else if (word == "video") {
            Sample m = {};
            std::string adler;
            int key = 0;
            if (!(l >> m.time >> m.size >> adler >> key >> m.shown)) return false;
            m.adler = uint32_t(std::strtoul(adler.c_str(), nullptr, 16));
            m.key = key != 0;
            s->video.push_back(m);
        }
    }
    for (uint32_t i = 0; i < s->video.size(); ++i) s->sampleAt.push_back(i);
    std::stable_sort(s->sampleAt.begin(), s->sampleAt.end(),
                     [s](uint32_t a, uint32_t b) { return s->video[a].shown < s->video[b].shown; });
    return length;
}

// The clips the damage is made from; `missing` names what is not there.
std::vector<Source> Sources(std::string* missing) {
    const std::string list = std::string(DC_TESTDATA) + "/mutation/sources.txt";
    std::ifstream in(list);
    std::vector<Source> sources;
    std::string line;
    while (std::getline(in, line)) {
        Source s;
        std::istringstream(line) >> s.path >> s.probe;
        if (!s.path.empty()) sources.push_back(s);
    }
    if (sources.empty()) *missing = "no " + list + kMadeBy;
    for (Source& s : sources) {
        if (!std::ifstream(s.path).good()) *missing = "no " + s.path + kMadeBy;
        if (!ReadProbe(&s))
            *missing = "no FFmpeg's reading of " + s.path + " in " + s.probe + kMadeBy;
    }
    return sources;
}

std::string Base(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string Hex(uint32_t v) {
    char b[12];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// What the source showed, played from its start: the pictures in order
// and its decoder's configuration.
struct Reference {
    std::string config;
    std::vector<std::pair<uint32_t, uint32_t>> pictures;  // time, checksum
};

std::string RefPath(const std::string& dir, size_t source) {
    return dir + "/ref_" + std::to_string(source) + ".txt";
}

void WriteReference(const std::string& path, const Play& play) {
    std::ofstream f(path);
    for (const Draw& d : play.draws) f << "picture " << d.time << " " << d.checksum << "\n";
    f << "config " << play.config << "\n";
}

Reference ReadReference(const std::string& path) {
    Reference r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("config ", 0) == 0) r.config = line.substr(7);
        std::istringstream l(line);
        std::string word;
        uint32_t t = 0, c = 0;
        if (l >> word && word == "picture" && l >> t >> c) r.pictures.push_back({t, c});
    }
    return r;
}

// A failed judgement: its kind (a fixed name) and what was seen.
struct Verdict {
    std::string kind, detail;
};

std::string How(uint32_t seekMs) {
    return seekMs ? "exact seek to " + std::to_string(seekMs) + " ms" : std::string("no seek");
}

// The draws or reads of a play before its first seek (segment 0), or
// between seek `segment` and the next (the end of the clip seeks to its
// start).
template <class T>
std::vector<T> Segment(const std::vector<T>& all, const std::vector<uint64_t>& seeks,
                       size_t segment) {
    const uint64_t from = segment ? (segment <= seeks.size() ? seeks[segment - 1] : ~0ull) : 0;
    const uint64_t to = segment < seeks.size() ? seeks[segment] : ~0ull;
    std::vector<T> out;
    for (const T& x : all)
        if (x.seq >= from && x.seq < to) out.push_back(x);
    return out;
}

// An undamaged source played three ways: from its start it reads every
// video sample FFmpeg reads, as FFmpeg reads it, and draws a picture for
// each, at its time; its length is the one FFmpeg reports; after an exact
// seek it draws the same pictures from the first one at or after the
// target to the end. Every play ends.
std::vector<Verdict> JudgeSource(const Source& src, const Play (&plays)[3]) {
    std::vector<Verdict> v;
    const std::vector<Sample>& video = src.video;
    const std::vector<Draw>& ref = plays[0].draws;
    for (int i = 0; i < 3; ++i) {
        const Play& pl = plays[i];
        const std::string how = How(kSeeks[i]);
        if (pl.outcome != kEnded || pl.error != 0) {
            v.push_back(
                {"source not played", how + ": " + kOutcomeNames[pl.outcome] +
                                          (pl.error ? " with " + Hex(uint32_t(pl.error)) : "") +
                                          " (states " + pl.states + ")"});
            continue;
        }
        if (i == 0) {
            if (pl.reads.size() != video.size())
                v.push_back({"source reads", "read " + std::to_string(pl.reads.size()) +
                                                 " video samples, FFmpeg reads " +
                                                 std::to_string(video.size())});
            for (size_t j = 0; j < std::min(pl.reads.size(), video.size()); ++j) {
                const Read& r = pl.reads[j];
                const Sample& m = video[j];
                if (r.time == m.time && r.size == m.size && r.adler == m.adler) continue;
                v.push_back({"source reads",
                             "sample " + std::to_string(j) + " read at " + std::to_string(r.time) +
                                 " ms, " + std::to_string(r.size) + " bytes; FFmpeg's at " +
                                 std::to_string(m.time) + " ms, " + std::to_string(m.size) +
                                 " bytes" + (r.adler == m.adler ? "" : ", other bytes")});
                break;
            }
            if (pl.draws.size() != video.size())
                v.push_back({"source pictures", "drew " + std::to_string(pl.draws.size()) +
                                                    " pictures of " +
                                                    std::to_string(video.size())});
            for (size_t k = 0; k < std::min(pl.draws.size(), video.size()); ++k) {
                if (pl.draws[k].time == video[k].time) continue;
                v.push_back({"source pictures", "picture " + std::to_string(k) + " drawn at " +
                                                    std::to_string(pl.draws[k].time) +
                                                    " ms, its sample's time " +
                                                    std::to_string(video[k].time) + " ms"});
                break;
            }
            const int32_t off = int32_t(pl.lengthMs - src.lengthMs);
            if (off < -1 || off > 1)
                v.push_back({"source length", std::to_string(pl.lengthMs) + " ms, FFmpeg's " +
                                                  std::to_string(src.lengthMs) + " ms"});
            continue;
        }
        if (video.empty()) continue;
        if (pl.seeks.empty()) {
            v.push_back({"source after a seek", how + ": the source was never sought"});
            continue;
        }
        // Before the seek, the first pictures; after it, every picture
        // from the target on.
        const std::vector<Draw> before = Segment(pl.draws, pl.seeks, 0);
        const std::vector<Draw> after = Segment(pl.draws, pl.seeks, 1);
        size_t first = 0;
        while (first < video.size() && video[first].time < kSeeks[i]) ++first;
        std::vector<Draw> expected(ref.begin(),
                                   ref.begin() + long(std::min(before.size(), ref.size())));
        if (first < ref.size())
            expected.insert(expected.end(), ref.begin() + long(first), ref.end());
        std::vector<Draw> drawn = before;
        drawn.insert(drawn.end(), after.begin(), after.end());
        bool same = drawn.size() == expected.size();
        for (size_t k = 0; same && k < drawn.size(); ++k)
            same = drawn[k].time == expected[k].time && drawn[k].checksum == expected[k].checksum;
        if (!same) {
            std::string d = how + ": drew " + std::to_string(before.size()) + " + " +
                            std::to_string(after.size()) + " pictures from " +
                            (after.empty() ? std::string("-") : std::to_string(after[0].time)) +
                            " ms, where the play from the start has " +
                            std::to_string(ref.size() > first ? ref.size() - first : 0) + " from " +
                            std::to_string(first < video.size() ? video[first].time : 0) + " ms";
            for (size_t k = 0; k < std::min(drawn.size(), expected.size()); ++k)
                if (drawn[k].time != expected[k].time ||
                    drawn[k].checksum != expected[k].checksum) {
                    d += "; the first other is picture " + std::to_string(k) + " at " +
                         std::to_string(drawn[k].time) + " ms";
                    break;
                }
            v.push_back({"source after a seek", d});
        }
    }
    return v;
}

// The reasons a damaged table gives for a refusal, or for an end after an
// error: the file, its container, its codecs or its samples.
bool NamedReason(int32_t code) {
    switch (code) {
        case PLAYER_E_OUT_OF_MEMORY:  // a table's count or size too large to hold
        case PLAYER_E_FILE_IO:
        case PLAYER_E_UNSUPPORTED_FILE:
        case PLAYER_E_STREAM_SYNTAX:
        case PLAYER_E_RANDOM_ACCESS:
        case PLAYER_E_UNSUPPORTED_AUDIO_CODEC:
        case PLAYER_E_UNSUPPORTED_VIDEO_CODEC:
        case PLAYER_E_AUDIO_DECODER_INIT:
        case PLAYER_E_VIDEO_DECODER_INIT:
        case PLAYER_E_NO_DATA:
        case PLAYER_E_NO_SAMPLES: return true;
        default: return false;
    }
}

// A damaged clip's play against its source's. It is refused, or ends on an
// error, only with a reason a damaged table gives. The pictures it draws
// rise in time (before and after the seek each), each at the time of a
// sample it read. A picture it draws from samples read as the source holds
// them (every one from the key frame the decoder started from to the one
// after the picture's, with the source's decoder configuration) is the
// source's picture of that sample. `compared` counts those pictures.
std::vector<Verdict> JudgeMutant(const Source& src, const Reference& ref, const Play& pl,
                                 uint32_t seekMs, uint32_t* compared) {
    std::vector<Verdict> v;
    const std::string how = How(seekMs) + ": ";
    if (pl.outcome == kRefused || (pl.outcome == kEnded && pl.error != 0)) {
        if (!NamedReason(pl.error))
            v.push_back({pl.outcome == kRefused ? "refused without a named reason"
                                                : "ended on an error without a name",
                         how + Hex(uint32_t(pl.error)) + " (states " + pl.states + ")"});
        if (pl.outcome == kRefused) return v;
    } else if (pl.outcome != kEnded) {
        return v;  // counted apart
    }
    const std::vector<Sample>& video = src.video;
    const bool sameConfig =
        !ref.config.empty() && pl.config == ref.config && ref.pictures.size() == video.size();
    for (int g = 0; g < 2; ++g) {
        const std::vector<Draw> draws = Segment(pl.draws, pl.seeks, size_t(g));
        const std::vector<Read> reads = Segment(pl.reads, pl.seeks, size_t(g));
        // Each read as the source holds it: j, the sample it is (-1: not
        // one in its place), key, the key sample its run starts from, and
        // last, the last sample of its run.
        const size_t n = reads.size();
        std::vector<int64_t> j(n, -1), key(n, -1), last(n, -1);
        std::vector<int64_t> chain;  // where the run so far may stand
        for (size_t i = 0; i < n; ++i) {
            std::vector<int64_t> here, next, keys;
            for (size_t k = 0; k < video.size(); ++k)
                if (video[k].size == reads[i].size && video[k].adler == reads[i].adler)
                    here.push_back(int64_t(k));
            for (int64_t k : here) {
                if (std::find(chain.begin(), chain.end(), k - 1) != chain.end()) next.push_back(k);
                if (video[size_t(k)].key) keys.push_back(k);
            }
            if (!next.empty()) {
                chain = next;
                if (i > 0) key[i] = key[i - 1];
            } else {
                chain = keys;
                if (chain.size() == 1) key[i] = chain[0];
            }
            if (chain.size() == 1 && key[i] >= 0) j[i] = chain[0];
        }
        for (size_t i = n; i-- > 0;)
            if (j[i] >= 0) last[i] = i + 1 < n && j[i + 1] == j[i] + 1 ? last[i + 1] : j[i];
        for (size_t d = 0; d < draws.size(); ++d) {
            const Draw& dr = draws[d];
            if (d > 0 && dr.time <= draws[d - 1].time) {
                v.push_back({"times went back", how + "a picture at " + std::to_string(dr.time) +
                                                    " ms after one at " +
                                                    std::to_string(draws[d - 1].time) + " ms"});
                break;
            }
            size_t at = n, same = 0, before = 0;
            for (size_t i = 0; i < n; ++i)
                if (reads[i].time == dr.time) {
                    ++same;
                    if (reads[i].seq < dr.seq) ++before, at = i;
                }
            if (before == 0) {
                v.push_back(
                    {"made-up time", how + "a picture at " + std::to_string(dr.time) +
                                         " ms, where no sample read before it has that time"});
                break;
            }
            if (!sameConfig || same != 1 || j[at] < 0) continue;
            const size_t slot = size_t(j[at]), shows = src.sampleAt[slot];
            // The decoder gives a picture out when the next one starts:
            // the sample after the slot is read as the source holds it too.
            const bool nextClean = last[at] > int64_t(slot) || slot + 1 == video.size();
            if (!nextClean || int64_t(shows) < key[at] || int64_t(shows) > last[at] ||
                video[shows].shown < video[size_t(key[at])].shown)
                continue;
            ++*compared;
            if (dr.checksum != ref.pictures[slot].second) {
                v.push_back({"not the source's picture",
                             how + "the picture at " + std::to_string(dr.time) + " ms (sample " +
                                 std::to_string(slot) + ", read as the source holds it from key " +
                                 std::to_string(key[at]) + ") is not the source's"});
                break;
            }
        }
    }
    return v;
}

void PrintVerdicts(const std::string& what, const std::vector<Verdict>& v) {
    for (const Verdict& x : v)
        std::printf("verdict %s|%s|%s\n", x.kind.c_str(), what.c_str(), x.detail.c_str());
}

// Per play: ended with its pictures as the source's, refused with a named
// reason, failed; and the pictures compared with the source's.
enum Judged { kJudgedEnded, kJudgedRefused, kJudgedFailed, kJudgedCompared, kJudgedCounts };

// A source worker: plays source `index` three ways, judges it, and writes
// its play from the start for the clip workers.
void RunSourceWorker(size_t index, const std::string& dir) {
    std::string missing;
    const std::vector<Source> sources = Sources(&missing);
    ASSERT_TRUE(missing.empty()) << missing;
    ASSERT_LT(index, sources.size());
    sim::Speed() = kSpeed;
    const Source& src = sources[index];
    // A machine that held the engine back past a hold the time gave up on
    // makes pictures late, and the engine drops them: such plays are
    // played again.
    Play plays[3];
    std::vector<Verdict> v;
    for (int attempt = 0; attempt < 3; ++attempt) {
        uint32_t giveUps = 0;
        std::string which;
        for (int i = 0; i < 3; ++i) {
            plays[i] = PlayClip(src.path, kSeeks[i]);
            giveUps += plays[i].giveUps;
            if (plays[i].giveUps) which += " [" + plays[i].giveUpList + "]";
        }
        v = JudgeSource(src, plays);
        if (v.empty() || giveUps == 0) break;
        std::printf("source %zu played again: %u holds given up (rules%s)\n", index, giveUps,
                    which.c_str());
    }
    if (!Env("DC_MUTATION_DUMP").empty())
        for (int i = 0; i < 3; ++i) {
            std::printf("play %d seeks", i);
            for (uint64_t q : plays[i].seeks) std::printf(" %llu", (unsigned long long)q);
            std::printf("\n");
            for (const Read& r : plays[i].reads)
                std::printf("  read %llu %u %u\n", (unsigned long long)r.seq, r.time, r.size);
            for (const Draw& d : plays[i].draws)
                std::printf("  draw %llu %u %08x %u\n", (unsigned long long)d.seq, d.time,
                            d.checksum, d.state);
        }
    WriteReference(RefPath(dir, index), plays[0]);
    PrintVerdicts("source " + Base(src.path), v);
    std::printf("source %zu %s: %s, %u pictures\n", index, Base(src.path).c_str(),
                v.empty() ? "as FFmpeg reads it" : "failed", plays[0].pictures);
    std::fflush(stdout);
}

// A worker: plays the clips of the seeds [from, to) and prints a line for
// each clip before it plays ("clip SEED SOURCE: EDITS", so that a crash
// names it), one for each play that fails ("fail SEED ...") or is cut short
// for a long length ("long SEED ..."), one for each play whose time a hold
// gave up on ("held SEED ..."), one for each play refused or ended after an
// error ("reason refused CODE", "reason ended CODE"), one for each failed
// judgement ("verdict KIND|SEED ...|DETAIL"), and the counts at the end ("counts
// ENDED REFUSED STOOD RAN_ON LONG CLIPS" and "judged ENDED REFUSED FAILED
// COMPARED").
void RunWorker(uint32_t from, uint32_t to, const std::string& dir) {
    std::string missing;
    const std::vector<Source> sources = Sources(&missing);
    ASSERT_TRUE(missing.empty()) << missing;
    std::vector<mp4mutate::Bytes> bytes;
    std::vector<Reference> refs;
    for (size_t i = 0; i < sources.size(); ++i) {
        bytes.push_back(testsupport::ReadFileBytes(sources[i].path));
        refs.push_back(ReadReference(RefPath(dir, i)));
    }
    const std::string keep = Env("DC_MUTATION_KEEP");
    const std::string clipPath = dir + "/clip_" + std::to_string(from) + ".mp4";
    sim::Speed() = kSpeed;
    uint32_t counts[kOutcomes] = {}, played = 0, judged[kJudgedCounts] = {};
    for (uint32_t seed = from; seed < to; ++seed) {
        const size_t source = seed % sources.size();
        const mp4mutate::Mutant m = mp4mutate::Mutate(bytes[source], seed);
        const std::string what = Base(sources[source].path) + ": " + m.Describe();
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
            const std::vector<Verdict> v =
                JudgeMutant(sources[source], refs[source], play, seek, &judged[kJudgedCompared]);
            PrintVerdicts(std::to_string(seed) + " " + what, v);
            if (!v.empty() ||
                (play.outcome != kEnded && play.outcome != kRefused && play.outcome != kLong))
                ++judged[kJudgedFailed];
            else if (play.outcome == kRefused)
                ++judged[kJudgedRefused];
            else if (play.outcome == kEnded)
                ++judged[kJudgedEnded];
            failed = failed || !v.empty();
            if (play.outcome == kRefused || (play.outcome == kEnded && play.error != 0))
                std::printf("reason %s %s\n", play.outcome == kRefused ? "refused" : "ended",
                            Hex(uint32_t(play.error)).c_str());
            if (play.giveUps)
                std::printf("held %u %s, %s: holds given up (rules %s)\n", seed, what.c_str(),
                            How(seek).c_str(), play.giveUpList.c_str());
            if (play.outcome == kEnded || play.outcome == kRefused) continue;
            failed = true;
            std::printf(
                "%s %u %s, %s: %s after %u ms of engine time at clock %u ms (length %u ms, %u "
                "pictures; states %s)%s\n",
                play.outcome == kLong ? "long" : "fail", seed, what.c_str(), How(seek).c_str(),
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
    std::printf("judged %u %u %u %u\n", judged[kJudgedEnded], judged[kJudgedRefused],
                judged[kJudgedFailed], judged[kJudgedCompared]);
    std::fflush(stdout);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the commands, each on whichever of `jobs` threads is free; returns
// each one's exit status and time.
void RunAll(const std::vector<std::string>& commands, uint32_t jobs, std::vector<int>* results,
            std::vector<double>* took) {
    results->assign(commands.size(), -1);
    took->assign(commands.size(), 0);
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (uint32_t k = 0; k < std::max(1u, std::min<uint32_t>(jobs, uint32_t(commands.size())));
         ++k) {
        threads.emplace_back([&] {
            for (size_t r; (r = next++) < commands.size();) {
                const auto t0 = std::chrono::steady_clock::now();
                (*results)[r] = std::system(commands[r].c_str());
                (*took)[r] =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            }
        });
    }
    for (std::thread& t : threads) t.join();
}

TEST(PlayerMutationsTest, EveryClipPlaysAsItsSourceOrIsRefusedForItsDamage) {
    const std::string worker = Env("DC_MUTATION_WORKER");  // "FROM TO DIR" or "source N DIR"
    if (!worker.empty()) {
        std::istringstream w(worker);
        std::string first, dir;
        uint32_t to = 0;
        w >> first >> to >> dir;
        if (first == "source")
            RunSourceWorker(to, dir);
        else
            RunWorker(uint32_t(std::strtoul(first.c_str(), nullptr, 10)), to, dir);
        return;
    }
    const uint32_t seedAlone = EnvNumber("DC_MUTATION_SEED", 0);
    const uint32_t first = seedAlone ? seedAlone : EnvNumber("DC_MUTATION_FIRST", 1);
    const uint32_t clips = seedAlone ? 1 : EnvNumber("DC_MUTATION_CLIPS", kDefaultClips);
    std::string missing;
    const std::vector<Source> sources = Sources(&missing);
    ASSERT_TRUE(missing.empty()) << missing;
    if (Planted() != kPlantNone) std::printf("planted fault: %s\n", kPlantNames[Planted()]);

    // First the sources, each in a worker of its own; then the clips, in
    // runs of kRun seeds (every source once) to whichever worker is free.
    // Four workers a core: each spends most of its time waiting on the
    // engine's own sleeps, which the others fill.
    const uint32_t kRun = 15;
    const uint32_t runs = (clips + kRun - 1) / kRun;
    const uint32_t jobs =
        EnvNumber("DC_MUTATION_JOBS", 4 * std::max(1u, std::thread::hardware_concurrency()));
    char dirTemplate[] = "/tmp/dc_mutations_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dirTemplate));
    const std::string dir = dirTemplate;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    auto command = [&](const std::string& work, const std::string& log) {
        return "DC_MUTATION_WORKER='" + work + " " + dir + "' '" + self +
               "' --gtest_filter=PlayerMutationsTest.* >'" + dir + "/" + log + "' 2>&1";
    };
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> sourceCommands, clipCommands;
    for (size_t i = 0; i < sources.size(); ++i)
        sourceCommands.push_back(
            command("source " + std::to_string(i), "source_" + std::to_string(i) + ".log"));
    for (uint32_t r = 0; r < runs; ++r) {
        const uint32_t from = first + r * kRun, to = std::min(from + kRun, first + clips);
        clipCommands.push_back(command(std::to_string(from) + " " + std::to_string(to),
                                       "run_" + std::to_string(r) + ".log"));
    }
    std::vector<int> sourceResults, results;
    std::vector<double> sourceTook, took;
    RunAll(sourceCommands, jobs, &sourceResults, &sourceTook);
    RunAll(clipCommands, jobs, &results, &took);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<std::string> sourceLines, failures, longOnes, heldOnes, verdicts;
    std::vector<std::string> kinds;           // of the verdicts, each once
    std::map<std::string, uint32_t> reasons;  // "refused CODE", "ended CODE": plays
    auto verdict = [&](const std::string& line) {
        verdicts.push_back(line);
        const std::string kind = line.substr(0, line.find('|'));
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string log = dir + "/source_" + std::to_string(i) + ".log";
        std::istringstream text(ReadText(log));
        std::string line;
        bool judged = false;
        while (std::getline(text, line)) {
            if (line.rfind("verdict ", 0) == 0) verdict(line.substr(8));
            if (line.rfind("source ", 0) == 0) sourceLines.push_back(line.substr(7)), judged = true;
        }
        EXPECT_TRUE(judged && sourceResults[i] == 0)
            << "the worker of source " << i << " ended without its judgement (exit "
            << sourceResults[i] << "); its output:\n"
            << ReadText(log);
        std::remove(log.c_str());
        std::remove(RefPath(dir, i).c_str());
    }
    uint32_t counts[kOutcomes] = {}, played = 0, judged[kJudgedCounts] = {};
    for (uint32_t r = 0; r < runs; ++r) {
        const std::string log = dir + "/run_" + std::to_string(r) + ".log";
        std::istringstream text(ReadText(log));
        std::string line, lastClip;
        bool counted = false;
        while (std::getline(text, line)) {
            if (line.rfind("clip ", 0) == 0) lastClip = line.substr(5);
            if (line.rfind("fail ", 0) == 0) failures.push_back(line.substr(5));
            if (line.rfind("long ", 0) == 0) longOnes.push_back(line.substr(5));
            if (line.rfind("held ", 0) == 0) heldOnes.push_back(line.substr(5));
            if (line.rfind("reason ", 0) == 0) ++reasons[line.substr(7)];
            if (line.rfind("verdict ", 0) == 0) verdict(line.substr(8));
            if (line.rfind("counts ", 0) == 0) {
                std::istringstream c(line.substr(7));
                uint32_t v[kOutcomes + 1] = {};
                for (uint32_t& x : v) c >> x;
                for (int i = 0; i < kOutcomes; ++i) counts[i] += v[i];
                played += v[kOutcomes];
                counted = true;
            }
            if (line.rfind("judged ", 0) == 0) {
                std::istringstream c(line.substr(7));
                uint32_t v[kJudgedCounts] = {};
                for (uint32_t& x : v) c >> x;
                for (int i = 0; i < kJudgedCounts; ++i) judged[i] += v[i];
            }
        }
        EXPECT_TRUE(counted && results[r] == 0)
            << "a worker ended without its counts (exit " << results[r] << "), at clip " << lastClip
            << "; its output:\n"
            << ReadText(log);
        std::remove(log.c_str());
    }
    rmdir(dir.c_str());

    for (const std::string& l : sourceLines) std::printf("source %s\n", l.c_str());
    std::printf("mutations: %u clips from seed %u, %u plays in %.0f s (%u workers): ", played,
                first, played * 3, seconds, jobs);
    for (int i = 0; i < kOutcomes; ++i)
        std::printf("%s%u %s", i ? ", " : "", counts[i], kOutcomeNames[i]);
    const uint32_t slowest = uint32_t(std::max_element(took.begin(), took.end()) - took.begin());
    std::printf("; the longest run, seeds %u-%u, took %.0f s\n", first + slowest * kRun,
                std::min(first + (slowest + 1) * kRun, first + clips) - 1, took[slowest]);
    std::printf(
        "judged plays: %u ended with their pictures as the source's (%u pictures compared), %u "
        "refused with a named reason, %u failed\n",
        judged[kJudgedEnded], judged[kJudgedCompared], judged[kJudgedRefused],
        judged[kJudgedFailed]);
    // The codes of the refusals and of the ends after an error.
    std::string reasonText;
    for (const auto& r : reasons) {
        const size_t space = r.first.find(' ');
        reasonText += (reasonText.empty() ? "" : ", ") + std::to_string(r.second) + " " +
                      r.first.substr(0, space) + " with " + r.first.substr(space + 1);
    }
    if (!reasonText.empty()) std::printf("reasons: %s\n", reasonText.c_str());
    for (const std::string& f : failures) std::printf("  %s\n", f.c_str());
    if (!longOnes.empty()) std::printf("cut short, each reporting a length over 60 s:\n");
    for (const std::string& f : longOnes) std::printf("  %s\n", f.c_str());
    // A hold given up lets the time run while the engine works: what it
    // then loses is judged as lost.
    if (!heldOnes.empty()) std::printf("plays whose time a hold gave up on:\n");
    for (const std::string& f : heldOnes) std::printf("  %s\n", f.c_str());
    for (const std::string& l : verdicts) std::printf("  %s\n", l.c_str());
    EXPECT_EQ(clips, played);
    EXPECT_EQ(0u, counts[kStood]) << "plays that stood still";
    EXPECT_EQ(0u, counts[kRanOn]) << "plays that ran past twice their length";
    EXPECT_TRUE(verdicts.empty()) << verdicts.size() << " failed judgements";
    // The line the planted faults' tests look for.
    if (!kinds.empty() || counts[kStood] || counts[kRanOn]) {
        std::string names;
        for (const std::string& k : kinds) names += (names.empty() ? "" : ", ") + k;
        std::printf("judged: FAILED (%s)\n", names.c_str());
    }
}

}  // namespace
