// Every clip of the damaged-clip set (tests/engine/data/make_damaged_clips.py,
// made by the testdata_damaged setup from the sample card's clips) played
// through the Player_ interface as the application plays it, through the
// real reader and decoders, on the recording display and the simulated
// audio output. Each clip must end, or be refused at the open, within twice
// its length; must show as many pictures as FFmpeg decodes, within a few;
// must not lose its sound where FFmpeg decodes at least half of its audio
// frames, and give the output silence where FFmpeg decodes none; and must
// be what its row of the set expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spine_fakes.h"
#include "spine_fixture.h"
#include "engine/player_result.h"
#include "tests/support/damaged_set.h"

namespace {

const std::string kSet = std::string(DC_TESTDATA) + "/damaged";
const char kMadeBy[] =
    " (the testdata_damaged setup makes it: tests/engine/data/make_damaged_clips.py)";

// One row of damaged.tsv.
using DamagedClip = testsupport::DamagedRow;

}  // namespace

namespace testsupport {
void PrintTo(const DamagedRow& c, std::ostream* os) { *os << c.name; }
}  // namespace testsupport

namespace {

// The rows of the set; a single row naming what is missing when the set is
// not there, so that the run fails and says so.
std::vector<DamagedClip> LoadSet() {
    std::vector<DamagedClip> rows = testsupport::ReadDamagedSet(kSet + "/damaged.tsv");
    for (DamagedClip& c : rows)
        if (!c.wellFormed) {
            c.name = "bad_row";
            c.kind = c.line;
        }
    if (rows.empty()) {
        DamagedClip c;
        c.name = "missing";
        rows.push_back(c);
    }
    return rows;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// What the audio output was given to play: its samples' energy.
struct SoundMeter {
    std::mutex lock;
    double sumSquares = 0;
    uint64_t samples = 0;
    void Add(const int16_t* p, uint32_t n) {
        std::lock_guard<std::mutex> g(lock);
        for (uint32_t i = 0; i < n; ++i) sumSquares += double(p[i]) * p[i];
        samples += n;
    }
    // Root mean square, in full-scale units (0 without samples).
    double Rms() {
        std::lock_guard<std::mutex> g(lock);
        return samples ? std::sqrt(sumSquares / double(samples)) / 32768.0 : 0.0;
    }
    static SoundMeter*& Current() {
        static SoundMeter* m = nullptr;
        return m;
    }
    // The simulated output's operations, each write measured first. The
    // first channel (or the first half of an interleaved block) is enough
    // to tell sound from silence.
    static const AudioOutputDevice* Ops() {
        static const AudioOutputDevice ops = [] {
            AudioOutputDevice o = *SimAudioDevice::Ops();
            o.Write = [](AudioRenderer* r, const int16_t* a, const int16_t* b, uint32_t n) {
                if (Current() && a) Current()->Add(a, n);
                return SimAudioDevice::Ops()->Write(r, a, b, n);
            };
            return o;
        }();
        return &ops;
    }
};

class DamagedClipTest : public SpineTest, public ::testing::WithParamInterface<DamagedClip> {
protected:
    // The output is measured until the player is gone (the fixture's
    // TearDown), which may write after the test has returned.
    ~DamagedClipTest() override { SoundMeter::Current() = nullptr; }
    SoundMeter meter;
};

TEST_P(DamagedClipTest, EndsOrIsRefusedAndKeepsWhatPlays) {
    const DamagedClip& c = GetParam();
    ASSERT_NE("missing", c.name) << "no " << kSet << "/damaged.tsv" << kMadeBy;
    ASSERT_NE("bad_row", c.name) << "a row of damaged.tsv without its ten columns: " << c.kind;
    const std::string path = kSet + "/" + c.name;
    const std::u16string wide = Wide(path);
    name = wide.c_str();
    obs.name = name;
    // The application plays at 1x; here the simulated time runs up to
    // eight times faster, held while the pictures lag behind, so that a
    // busy machine drops none of them.
    sim::Speed() = 8;
    PaceWithVideo(0xFFFFFFFFu);
    SoundMeter::Current() = &meter;
    AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, SoundMeter::Ops());

    PlayerOpenParams p = {};
    p.fileName = name;
    MediaInfoSummary summary = {};
    const int32_t probed = Player_GetMediaInfo(&p, &summary, nullptr);

    // Until the clip is refused (the ended callback without the opened one)
    // or ends (the end of its range, as the application opens clips; or the
    // ended callback after an error). A clip whose clock runs past twice its
    // length without an end is held open; one where nothing moves for ten
    // seconds of real time stands still.
    const uint32_t lengthMs = c.lengthMs > 1000 ? c.lengthMs : 1000;
    // Bytes per ms of the output, taken while it is open (the output may
    // still open after an early return, while the fixture stops the player).
    auto bytesPerMs = std::make_shared<std::atomic<uint32_t>>(0);
    SimAudioDevice* device = &audio;
    audio.onOpen = [device, bytesPerMs] { *bytesPerMs = device->BytesPerMs(); };
    ASSERT_EQ(1, Open());
    bool ended = false, videoOutput = false, heldOpen = false, stands = false;
    uint32_t clockMs = 0, lastState = 0xFFFFFFFFu, lastClock = 0xFFFFFFFFu;
    auto lastMove = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::lock_guard<std::mutex> g(obs.lock);
            ended = obs.ended > 0;
            for (uint32_t s : obs.states) ended = ended || s == PLAYER_STATE_RANGE_END;
        }
        if (ended) break;
        PlayerPlaybackInfo pi = {};
        Player_GetPlaybackInfo(player, &pi);
        const uint32_t state = State();
        videoOutput = videoOutput || pi.videoOutput;
        clockMs = pi.clockMs;
        if (clockMs > 2 * lengthMs) {
            heldOpen = true;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (state != lastState || clockMs != lastClock) lastMove = now;
        if (now - lastMove > std::chrono::seconds(10)) {
            stands = true;
            break;
        }
        lastState = state;
        lastClock = clockMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string states = obs.StateList();
    EXPECT_FALSE(heldOpen) << "the clock ran to " << clockMs << " ms without an end (length "
                           << lengthMs << " ms); states " << states;
    EXPECT_FALSE(stands) << "nothing moved for 10 s: state " << State() << ", clock " << clockMs
                         << " ms; states " << states;
    if (!ended) return;

    bool refused;
    uint32_t error = 0;
    {
        std::lock_guard<std::mutex> g(obs.lock);
        refused = obs.opened == 0;
        if (!obs.errors.empty()) error = obs.errors[0];
    }
    // The pictures shown, each once, by its time, as FFmpeg counts the
    // pictures it decodes: a picture that stands on the screen is drawn
    // again on each pass of the video task (the first one, which the
    // rewind at the end brings back, until the test looks).
    std::set<uint32_t> shownTimes;
    for (const RecordingDisplay::Picture& s : display.Snapshot()) shownTimes.insert(s.timeMs);
    const size_t pictures = shownTimes.size();
    const uint64_t playedMs = *bytesPerMs ? audio.Played() / *bytesPerMs : 0;
    const double rms = meter.Rms();
    std::printf(
        "%-32s %-8s %s, %zu pictures, %llu ms of sound at %.4f rms (FFmpeg: %s%u of %u frames, "
        "%u ms; %u pictures), duration %u ms, error 0x%08X\n",
        c.name.c_str(), c.expect.c_str(), refused ? "refused" : "played", pictures,
        static_cast<unsigned long long>(playedMs), rms, c.ffmpegRefuses ? "refused, " : "",
        c.ffmpegAudioFrames, c.audioFrames, c.ffmpegAudioMs, c.ffmpegPictures, summary.duration,
        error);

    // What the row expects.
    if (c.expect == "refused") {
        EXPECT_TRUE(refused) << "played: " << states;
    } else if (c.expect != "either") {
        EXPECT_FALSE(refused) << "refused with 0x" << std::hex << error;
    }
    const bool plays = c.expect == "plays" || c.expect == "whole";
    if (plays || c.expect == "picture") {
        EXPECT_GT(pictures, 0u) << "no picture";
    }
    if (plays || c.expect == "sound") {
        EXPECT_GT(playedMs, 0u) << "no sound";
    }
    if (refused) return;

    // The length it reports is the clip's, wherever it has to come from.
    ASSERT_EQ(0, probed);
    EXPECT_NEAR(double(c.lengthMs), double(summary.duration), 300.0) << "the reported duration";
    // The sound FFmpeg makes of it: where it decodes at least half of the
    // frames, at least half of what it decodes plays here too; where it
    // decodes nine in ten or more (a damaged frame here and there), at
    // least four fifths (the decoder's delay and the output's last
    // fragment cost about 200 ms of a clean 4-second clip).
    if (c.audioFrames > 0 && 2 * c.ffmpegAudioFrames >= c.audioFrames) {
        EXPECT_GE(2 * playedMs, c.ffmpegAudioMs) << "the sound is lost";
    }
    if (c.audioFrames > 0 && 10 * c.ffmpegAudioFrames >= 9 * c.audioFrames) {
        EXPECT_GE(5 * playedMs, 4 * uint64_t(c.ffmpegAudioMs)) << "frames of sound are lost";
    }
    // Where FFmpeg finds no picture the engine has none to show, and says so:
    // no video output while the clip plays, so nothing of a clip before it
    // can stay on the screen.
    if (!c.ffmpegRefuses && c.ffmpegPictures == 0) {
        EXPECT_EQ(0u, pictures);
        EXPECT_FALSE(videoOutput) << "a video output for a clip without pictures";
    }
    // As many pictures as FFmpeg decodes, within two or 3 %: the two
    // decoders part on a damaged picture here and there (one shows what it
    // can conceal, the other drops it), and FFmpeg also decodes the part of
    // a cut file's last picture that is there. Where the clip's tables hold
    // every sample but out of order, FFmpeg loses some that play here.
    if (!c.ffmpegRefuses) {
        const double tolerance = std::max(2.0, 0.03 * c.ffmpegPictures);
        if (c.expect == "whole") {
            EXPECT_GE(double(pictures) + tolerance, double(c.ffmpegPictures)) << "pictures shown";
        } else {
            EXPECT_NEAR(double(c.ffmpegPictures), double(pictures), tolerance) << "pictures shown";
        }
    }
    // Where FFmpeg decodes no sound, none plays here either: what the output
    // was given is silence (below -50 dBFS), not the noise of undecodable
    // frames.
    if (!c.ffmpegRefuses && c.ffmpegAudioFrames == 0) {
        EXPECT_LT(rms, 0.003) << "noise where FFmpeg decodes no sound";
    }
}

INSTANTIATE_TEST_SUITE_P(Set, DamagedClipTest, ::testing::ValuesIn(LoadSet()),
                         [](const ::testing::TestParamInfo<DamagedClip>& i) {
                             std::string n = i.param.name;
                             n = n.substr(0, n.find('.'));
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A legal slide show of FFmpeg's muxer, a picture a minute for 5 minutes
// over 4 s of sound, its headers written from its tables, played as the
// application plays it: it reports FFmpeg's length, its clock runs through
// the minutes between the pictures, it shows every picture at FFmpeg's
// time for it and ends at the last one (as every clip ends at its last
// sample), and it plays the sound FFmpeg decodes.
class LongStepClipTest : public SpineTest {};

TEST_F(LongStepClipTest, ASlideShowShowsEveryPictureAtFfmpegsTime) {
    testsupport::LongStepClip c;
    for (const testsupport::LongStepClip& row :
         testsupport::ReadLongSteps(kSet + "/long_steps.tsv"))
        if (row.name == "sources/ff_slides.mp4") c = row;
    ASSERT_EQ(5u, c.pictureMs.size())
        << "sources/ff_slides.mp4 in " << kSet << "/long_steps.tsv" << kMadeBy;
    const std::u16string wide = Wide(kSet + "/" + c.name);
    name = wide.c_str();
    obs.name = name;
    // As fast as the simulated time goes, held while the pictures lag
    // behind, the last one too.
    sim::Speed() = 40;
    PaceWithVideo(0xFFFFFFFFu);
    auto bytesPerMs = std::make_shared<std::atomic<uint32_t>>(0);
    SimAudioDevice* device = &audio;
    audio.onOpen = [device, bytesPerMs] { *bytesPerMs = device->BytesPerMs(); };
    PlayerOpenParams p = {};
    p.fileName = name;
    MediaInfoSummary summary = {};
    ASSERT_EQ(0, Player_GetMediaInfo(&p, &summary, nullptr));
    EXPECT_NEAR(double(c.lengthMs), double(summary.duration), 2.0) << "the reported length";
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); },
                        int(c.lengthMs / sim::Speed()) * 4 + 20000))
        << "state " << State() << ", position " << Position() << "; states " << obs.StateList();
    // The rewind shows the first picture again.
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() == 0; }));
    ASSERT_TRUE(WaitFor([&] {
        auto shown = display.Snapshot();
        return !shown.empty() && shown.back().timeMs == 0;
    }));
    const std::string states = obs.StateList();
    {
        std::lock_guard<std::mutex> g(obs.lock);
        EXPECT_TRUE(obs.errors.empty());
        const uint32_t reached = *std::max_element(obs.positions.begin(), obs.positions.end());
        EXPECT_GE(reached, c.pictureMs.back()) << "states " << states;
        EXPECT_LE(reached, c.lengthMs) << "states " << states;
    }
    // The pictures up to the rewind to the first one.
    const std::vector<RecordingDisplay::Picture> shown = display.Snapshot();
    std::vector<uint32_t> times;
    for (size_t i = 0; i < shown.size() && (i == 0 || shown[i].timeMs > shown[i - 1].timeMs); ++i)
        times.push_back(shown[i].timeMs);
    std::string list;
    for (uint32_t t : times) list += std::to_string(t) + " ";
    ASSERT_EQ(c.pictureMs.size(), times.size()) << "pictures shown: " << list;
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(double(c.pictureMs[i]), double(times[i]), 1.0) << "picture " << i;
    const uint64_t playedMs = *bytesPerMs ? audio.Played() / *bytesPerMs : 0;
    EXPECT_GE(5 * playedMs, 4 * uint64_t(c.ffmpegAudioMs)) << "the sound";
}

// A seek in a clip whose times are damaged, as the seek slider asks for
// it: where the sound can be placed at the target the clip goes on from
// there, else from its start; either way it ends at its end. (A video track
// whose steps are all 0, or 30 s each, has its pictures spread over the
// clip's length, so there is a picture to seek to.)
struct DamagedSeekCase {
    const char* name;
    bool lands;  // goes on from the target, not from the start
};

void PrintTo(const DamagedSeekCase& c, std::ostream* os) { *os << c.name; }

class DamagedSeekTest : public SpineTest, public ::testing::WithParamInterface<DamagedSeekCase> {};

TEST_P(DamagedSeekTest, GoesOnAndEnds) {
    const DamagedSeekCase& c = GetParam();
    const std::string path = kSet + "/" + c.name + ".mp4";
    std::ifstream probe(path);
    ASSERT_TRUE(probe.good()) << "no " << path << kMadeBy;
    sim::Speed() = 4;
    const std::u16string wide = Wide(path);
    name = wide.c_str();
    obs.name = name;
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() > 300; }));
    size_t from;
    {
        std::lock_guard<std::mutex> g(obs.lock);
        from = obs.states.size();
    }
    const uint32_t kTarget = 2000;
    ASSERT_EQ(1, Player_Seek(player, kTarget, 1));
    // Where it plays on: the position of the first playing status after
    // the play the seek starts again with.
    uint32_t resumed = 0xFFFFFFFFu;
    ASSERT_TRUE(WaitFor([&] { return obs.ResumedAt(from, &resumed); }))
        << "no play after the seek: " << obs.StateList();
    // An exact seek lands on its target (or the start) within a picture's
    // length at 15 pictures a second or a sound frame's (66 ms at most).
    const uint32_t expected = c.lands ? kTarget : 0;
    EXPECT_NEAR(double(expected), double(resumed), 70.0)
        << "played on from " << resumed << " ms; states " << obs.StateList();
    // and the clock moves on from there.
    EXPECT_TRUE(WaitFor([&] { return Position() >= resumed + 300; })) << Position();
    EXPECT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 20000))
        << "state " << State() << ", position " << Position();
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_TRUE(obs.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Set, DamagedSeekTest,
    ::testing::Values(DamagedSeekCase{"rec_video_delta_huge", true},
                      DamagedSeekCase{"infi_durations_zero", true},
                      DamagedSeekCase{"rec_movie_timescale_zero", true},
                      DamagedSeekCase{"rec_video_delta_zero", true},
                      DamagedSeekCase{"infi_video_timescale_zero", true},
                      DamagedSeekCase{"ff_video_steps_30s_no_lengths", true},
                      DamagedSeekCase{"ff_movie_header_huge_video_steps_garbage", true}),
    [](const ::testing::TestParamInfo<DamagedSeekCase>& i) { return std::string(i.param.name); });

// A clip that has no picture to show, opened after one that had: the first
// clip's display is closed at its stop, and the second one opens none and
// draws nothing, so nothing of the first clip's picture can stand in for
// it; its sound plays to the end.
class PicturelessAfterAClipTest : public SpineTest,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(PicturelessAfterAClipTest, OpensNoDisplayAndPlaysItsSound) {
    const std::string good = std::string(DC_TESTDATA) + "/card/RIVAVEZU/REC_20240315_093000.mp4";
    const std::string damaged = kSet + "/" + GetParam() + ".mp4";
    std::ifstream probe(damaged);
    ASSERT_TRUE(probe.good()) << "no " << damaged << kMadeBy;
    sim::Speed() = 8;
    const std::u16string goodName = Wide(good), damagedName = Wide(damaged);
    name = goodName.c_str();
    obs.name = name;
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] {
        return State() == PLAYER_STATE_PLAYING && !display.Snapshot().empty();
    })) << "the good clip shows no picture";
    ASSERT_EQ(1, Player_Stop(player));
    const size_t pictures = display.Snapshot().size();
    int opens;
    {
        std::lock_guard<std::mutex> g(display.lock);
        opens = display.opens;
        EXPECT_EQ(display.opens, display.closes) << "the display stays open after the stop";
    }
    const uint64_t playedBefore = audio.Played();

    name = damagedName.c_str();
    obs.name = name;
    ASSERT_EQ(1, Open());
    bool videoOutput = false, ended = false;
    for (int i = 0; i < 10000 && !ended; ++i) {
        PlayerPlaybackInfo pi = {};
        Player_GetPlaybackInfo(player, &pi);
        videoOutput = videoOutput || pi.videoOutput;
        ended = obs.Saw(PLAYER_STATE_RANGE_END);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(ended) << "the clip did not end";
    EXPECT_FALSE(videoOutput);
    EXPECT_EQ(pictures, display.Snapshot().size()) << "a picture was drawn";
    {
        std::lock_guard<std::mutex> g(display.lock);
        EXPECT_EQ(opens, display.opens) << "a display was opened";
    }
    EXPECT_GT(audio.Played(), playedBefore) << "no sound";
}

INSTANTIATE_TEST_SUITE_P(
    Set, PicturelessAfterAClipTest,
    ::testing::Values("rec_video_offsets_past_end", "rec_video_codec_unknown",
                      "rec_video_no_samples", "rec_audio_only", "infi_video_offsets_past_end",
                      "infi_video_codec_unknown", "infi_video_no_samples", "infi_audio_only"),
    [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
