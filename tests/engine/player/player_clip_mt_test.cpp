// The spine on real clip files, read by the source and the MP4 reader and
// played through the Player_ interface on the recording devices: clips made
// by mkclip from raw 4:2:0 pictures (known checksums) and AAC sound, and the
// sample card's clips (MPEG-4 part 2 or H.263 video, AAC audio) through the
// real decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "spine_fakes.h"
#include "spine_fixture.h"
#include "engine/player_result.h"

namespace {

// Makes (once, cached under the test data folder) a clip of the current
// clip::Spec and returns its path.
std::string MakeClip(const char* tag) {
    const clip::Spec& s = clip::Current();
    std::string dir = std::string(DC_TESTDATA) + "/spine-aac";
    std::string out = dir + "/" + tag + ".mp4";
    if (FILE* f = std::fopen(out.c_str(), "rb")) {
        std::fclose(f);
        return out;
    }
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::string yuv = out + ".yuv", pcm = out + ".pcm";
    std::vector<uint8_t> pic(clip::FrameBytes(s));
    FILE* v = std::fopen(yuv.c_str(), "wb");
    for (uint32_t i = 0; i < s.durationMs / s.frameMs; ++i) {
        clip::FillPicture(s, i, pic.data());
        std::fwrite(pic.data(), 1, pic.size(), v);
    }
    std::fclose(v);
    FILE* a = std::fopen(pcm.c_str(), "wb");
    std::vector<int16_t> samples(size_t(s.rate) * s.channels / 10);
    for (uint32_t t = 0; t < s.durationMs / 100; ++t) {
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = static_cast<int16_t>((k * 97 + t) & 0x3FFF);
        std::fwrite(samples.data(), 2, samples.size(), a);
    }
    std::fclose(a);
    // The sound as AAC (the reader takes AAC, not raw PCM entries); the
    // pictures stay raw, in an "mp4v" entry marked as uncompressed 4:2:0.
    std::string aac = out + ".aac";
    std::string cmd =
        "ffmpeg -nostdin -v error -y -f s16le -ar " + std::to_string(s.rate) + " -ac " +
        std::to_string(s.channels) + " -i '" + pcm + "' -c:a aac -b:a 64k -f adts '" + aac +
        "' && " + std::string(DC_BINARY_DIR) + "/tools/mkclip/mkclip --i420 '" + yuv + "' --size " +
        std::to_string(s.width) + "x" + std::to_string(s.height) + " --fps " +
        std::to_string(1000 / s.frameMs) + " --raw-entry mp4v --aac '" + aac + "' -o '" + out +
        ".tmp' > /dev/null 2>&1 && mv '" + out + ".tmp' '" + out + "'";
    int rc = std::system(cmd.c_str());
    std::remove(yuv.c_str());
    std::remove(pcm.c_str());
    std::remove(aac.c_str());
    return rc == 0 ? out : std::string();
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ClipSpineTest : public SpineTest {
protected:
    void Use(const char* tag, uint32_t durationMs) {
        clip::Current().durationMs = durationMs;
        path = MakeClip(tag);
        ASSERT_FALSE(path.empty()) << "mkclip failed";
        wide = Wide(path);
        name = wide.c_str();
        obs.name = name;
        PlayerOpenParams p = {};
        p.fileName = name;
        MediaInfoSummary s = {};
        ASSERT_EQ(0, Player_GetMediaInfo(&p, &s, nullptr));
        // The raw picture entry has its size, the AAC track its rate.
        ASSERT_EQ(clip::Current().width, s.video[0].width);
        ASSERT_EQ(clip::Current().height, s.video[0].height);
        ASSERT_NE(0u, s.audio[0].sampleRate);
    }
    std::string path;
    std::u16string wide;
};

TEST_F(ClipSpineTest, PlaysTheFileAndShowsItsPictures) {
    Use("clip3s", 3000);
    if (HasFatalFailure()) return;
    PaceWithVideo();
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 15000));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() == 0; }));
    {
        std::lock_guard<std::mutex> g(obs.lock);
        EXPECT_EQ(1, obs.opened);
        EXPECT_NEAR(3000.0, obs.duration, 300.0);  // AAC adds its priming
        EXPECT_EQ(1u, obs.summary.videoCount);
        EXPECT_EQ(1u, obs.summary.audioCount);
        EXPECT_GT(obs.textSamples, 0) << "the data track is read in the opened callback";
        EXPECT_EQ(0, obs.ended);
        EXPECT_TRUE(obs.errors.empty());
    }
    // Every picture shown is the clip's own picture for its time.
    const clip::Spec& s = clip::Current();
    std::vector<uint8_t> pic(clip::FrameBytes(s));
    auto pics = display.Snapshot();
    ASSERT_GT(pics.size(), 60u);
    size_t checked = 0;
    for (const auto& p : pics) {
        uint32_t i = p.timeMs / s.frameMs;
        clip::FillPicture(s, i, pic.data());
        DecodedFrame f = {pic.data(), pic.data() + s.width * s.height,
                          pic.data() + s.width * s.height * 5 / 4, s.width, p.timeMs};
        EXPECT_EQ(RecordingDisplay::Checksum(&f, s.width, s.height), p.checksum)
            << "picture at " << p.timeMs;
        if (++checked > 200) break;
    }
    EXPECT_GT(audio.Played(), 0u);
}

TEST_F(ClipSpineTest, MissingFileEndsWithTheEndedCallback) {
    name = u"/nonexistent/clip.mp4";
    obs.name = name;
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> g(obs.lock);
        return obs.ended == 1;
    }));
    std::lock_guard<std::mutex> g(obs.lock);
    ASSERT_EQ(1u, obs.errors.size());
    EXPECT_EQ(uint32_t(PLAYER_E_FILE_NOT_FOUND), obs.errors[0]);
}

TEST_F(ClipSpineTest, SeekAndStepOnTheFile) {
    Use("clip10s", 10000);
    if (HasFatalFailure()) return;
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    ASSERT_EQ(1, Player_Seek(player, 6000, 1));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() >= 6000; }));
    ASSERT_TRUE(WaitFor([&] {
        auto p = display.Snapshot();
        return !p.empty() && p.back().timeMs >= 6000;
    }));
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    uint32_t before = player->lastPictureMs;
    ASSERT_EQ(1, Player_StepForward(player, 0, 4));
    ASSERT_TRUE(
        WaitFor([&] { return State() == PLAYER_STATE_PAUSED && player->lastPictureMs > before; }));
    ASSERT_EQ(1, Player_Stop(player));
}

// The measures on a 60-second file (a 5-second one under ThreadSanitizer,
// where only the race check counts).
class ClipMeasureTest : public ClipSpineTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ClipMeasureTest, SixtySecondFile) {
    const uint32_t speed = GetParam();
#if defined(__SANITIZE_THREAD__)
    Use("clip5s", 5000);
    sim::Speed() = 1;
#else
    Use("clip60s", 60000);
    sim::Speed() = 800 / speed;  // 8 ms of media time per real ms at either speed
#endif
    if (HasFatalFailure()) return;
    PaceWithVideo();
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    ASSERT_EQ(1, Player_SetSpeed(player, speed));
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 120000));
    const clip::Spec& s = clip::Current();
    auto pics = display.Snapshot();
    size_t frames = s.durationMs / s.frameMs, shown = 0, late = 0;
    int32_t gap = 0;
    std::vector<bool> seen(frames, false);
    for (const auto& p : pics) {
        uint32_t i = p.timeMs / s.frameMs;
        if (i >= frames || seen[i]) continue;
        seen[i] = true;
        ++shown;
        int32_t g = p.lagMs < 0 ? -p.lagMs : p.lagMs;
        gap = g > gap ? g : gap;
        if (p.lagMs > 40) {
            ++late;
        }
    }
    std::printf(
        "file, speed %u%%: pictures %zu, shown %zu, dropped %zu, late %zu, largest gap %d ms\n",
        speed, frames, shown, frames - shown, late, gap);
#if !defined(__SANITIZE_THREAD__)
    // The engine shows pictures from 40 ms early to 300 ms late. A task that
    // a loaded machine holds back shows up here doubled by the simulated
    // clock, so the check is that no picture was lost, not the 40 ms goal,
    // which the printed figures report.
    EXPECT_GE(shown * 100, frames * 99);
    EXPECT_LE(gap, 300);
#endif
}

INSTANTIATE_TEST_SUITE_P(Speeds, ClipMeasureTest, ::testing::Values(100u, 200u));

// ---- the sample card's clips through the real video and audio decoders

const std::string kCard = std::string(DC_TESTDATA) + "/card";

struct CardClip {
    const char* path;
    uint32_t width, height, fps, seconds, rate, channels;  // sound as played: HE-AAC v2
};

const CardClip kCardClips[] = {
    {"RIVAVEZU/REC_20240315_093000.mp4", 640, 480, 15, 4, 44100, 2},
    {"RIVAVEZU/INFINITE/INFI_20240315_093004.mp4", 320, 240, 15, 4, 32000, 2},
    {"RIVAVEZU/INFINITE/INFI_20240315_093008.mp4", 1280, 720, 10, 3, 48000, 2},
    {"RIVAVEZU/INFINITE/INFI_20240315_093011.mp4", 352, 288, 15, 4, 32000, 2},
    {"RIVAVEZU/EVENT/EVT_20240315_093015.mp4", 640, 480, 15, 4, 44100, 2},
};

// FFmpeg's decode of a clip, as one luma signature per picture.
std::vector<std::vector<uint16_t>> ReferenceSignatures(const std::string& path, uint32_t w,
                                                       uint32_t h) {
    std::vector<std::vector<uint16_t>> v;
    FILE* p = popen(
        ("ffmpeg -nostdin -v error -i '" + path + "' -f rawvideo -pix_fmt yuv420p -").c_str(), "r");
    if (!p) return v;
    std::vector<uint8_t> frame(size_t(w) * h * 3 / 2);
    while (std::fread(frame.data(), 1, frame.size(), p) == frame.size())
        v.push_back(RecordingDisplay::Blocks(frame.data(), w, w, h));
    pclose(p);
    return v;
}

class CardSpineTest : public SpineTest {
protected:
    static void SetUpTestSuite() {
        std::string cmd = "MKCLIP='" + std::string(DC_BINARY_DIR) + "/tools/mkclip/mkclip' '" +
                          std::string(DC_SOURCE_DIR) + "/tools/mkcard' '" + kCard +
                          "' > /dev/null 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str())) << "mkcard failed";
    }
    void Use(const CardClip& c) {
        clip = c;
        path = kCard + "/" + c.path;
        wide = Wide(path);
        name = wide.c_str();
        obs.name = name;
        PlayerOpenParams p = {};
        p.fileName = name;
        MediaInfoSummary s = {};
        ASSERT_EQ(0, Player_GetMediaInfo(&p, &s, nullptr));
        ASSERT_EQ(c.width, s.video[0].width);
        ASSERT_EQ(c.height, s.video[0].height);
        ASSERT_EQ(c.rate / 2, s.audio[0].sampleRate);  // the track describes the AAC-LC core
        reference = ReferenceSignatures(path, c.width, c.height);
        ASSERT_GE(reference.size(), size_t(c.fps * c.seconds - 1))
            << "ffmpeg could not decode " << path;
        // Real time, or twice that for the small pictures; where the
        // decoders fall behind (sanitizers, a loaded machine) the simulated
        // time waits for them, so every picture is due to be shown.
        sim::Speed() = c.width * c.height > 640 * 480 ? 1 : 2;
        display.keepBlocks = true;
        PaceWithVideo(uint32_t((reference.size() - 1) * 1000 / c.fps) - 2);
    }
    // Seen paused: half a simulated second later it is still paused where
    // it stood (*held).
    void ExpectPauseHolds(uint32_t* held) {
        *held = Position();
        const uint32_t t0 = sim::Now();
        ASSERT_TRUE(WaitFor([&] { return sim::Now() - t0 >= 500; }, 10000));
        EXPECT_EQ(uint32_t(PLAYER_STATE_PAUSED), State()) << "states " << StateList();
        EXPECT_EQ(*held, Position()) << "the pause did not hold";
    }
    std::string StateList() { return obs.StateList(); }
    // Whether a shown picture is FFmpeg's picture for its time: closer to
    // it than to its neighbours, and close in absolute terms (two decoders
    // of one stream differ by a fraction of a level; neighbouring pictures
    // of the moving test patterns by 0.5 to 3).
    ::testing::AssertionResult IsPictureOfItsTime(const RecordingDisplay::Picture& p) const {
        size_t i = (uint64_t(p.timeMs) * clip.fps + 500) / 1000;
        if (i >= reference.size())
            return ::testing::AssertionFailure() << "no picture at " << p.timeMs;
        double own = RecordingDisplay::BlockDistance(p.blocks, reference[i]);
        if (own > 0.4)
            return ::testing::AssertionFailure()
                   << "picture at " << p.timeMs << " is " << own << " levels off";
        for (size_t k = i > 2 ? i - 2 : 0; k <= i + 2 && k < reference.size(); ++k) {
            if (k == i) continue;
            double other = RecordingDisplay::BlockDistance(p.blocks, reference[k]);
            if (other <= own)
                return ::testing::AssertionFailure()
                       << "picture at " << p.timeMs << " looks like picture " << k << " (" << other
                       << " against " << own << ")";
        }
        return ::testing::AssertionSuccess();
    }
    CardClip clip = {};
    std::string path;
    std::u16string wide;
    std::vector<std::vector<uint16_t>> reference;
};

void PrintTo(const CardClip& c, std::ostream* os) { *os << c.path; }

class CardPlayTest : public CardSpineTest, public ::testing::WithParamInterface<CardClip> {};

TEST_P(CardPlayTest, PlaysToTheEndThroughTheRealDecoders) {
    Use(GetParam());
    const uint32_t durationMs = clip.seconds * 1000, frameMs = 1000 / clip.fps;
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(
        WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, int(durationMs) * 2 + 20000));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() == 0; }));
    // The rewind shows the first picture again.
    ASSERT_TRUE(WaitFor([&] {
        auto p = display.Snapshot();
        return !p.empty() && p.back().timeMs == 0;
    }));
    {
        std::lock_guard<std::mutex> g(obs.lock);
        EXPECT_EQ(1, obs.opened);
        EXPECT_NEAR(double(durationMs), obs.duration, 300.0);
        EXPECT_GT(obs.textSamples, 0) << "the data track is read in the opened callback";
        EXPECT_EQ(0, obs.ended);
        EXPECT_TRUE(obs.errors.empty());
        // Playing, then the end of the range, then paused at 0.
        auto playing =
            std::find(obs.states.begin(), obs.states.end(), uint32_t(PLAYER_STATE_PLAYING));
        auto end = std::find(playing, obs.states.end(), uint32_t(PLAYER_STATE_RANGE_END));
        ASSERT_NE(obs.states.end(), end);
        EXPECT_NE(obs.states.end(),
                  std::find(end, obs.states.end(), uint32_t(PLAYER_STATE_PAUSED)));
        EXPECT_GE(*std::max_element(obs.positions.begin(), obs.positions.end()),
                  durationMs - 3 * frameMs)
            << "the position reaches the end";
    }
    // The pictures up to the rewind: in order, nearly all of them, each the
    // clip's own picture for its time.
    auto pics = display.Snapshot();
    size_t n = 1;
    while (n < pics.size() && pics[n].timeMs > pics[n - 1].timeMs) ++n;
    const size_t frames = clip.fps * clip.seconds;
#if !defined(__SANITIZE_THREAD__)
    // (Under ThreadSanitizer the decoders are many times slower, and on a
    // small loaded machine late pictures are dropped; there the race check
    // is what counts.)
    EXPECT_GE(n * 10, frames * 9) << "pictures shown before the rewind";
#else
    (void)frames;
#endif
    EXPECT_GE(pics[n - 1].timeMs, durationMs - 3 * frameMs);
    // Every picture, the last one too (the MPEG-4 decoder gives that one
    // out only at the end of the stream). Under ThreadSanitizer the slowed
    // decoders may start late enough for the first pictures to be dropped
    // as late; there only the last one counts.
    std::vector<bool> seen(reference.size(), false);
    for (size_t i = 0; i < n; ++i) {
        size_t k = (uint64_t(pics[i].timeMs) * clip.fps + 500) / 1000;
        if (k < seen.size()) seen[k] = true;
    }
#if !defined(__SANITIZE_THREAD__)
    for (size_t k = 0; k < seen.size(); ++k)
        EXPECT_TRUE(seen[k]) << "picture " << k << " of " << seen.size() << " not shown";
#endif
    EXPECT_EQ(uint64_t(reference.size() - 1),
              (uint64_t(pics[n - 1].timeMs) * clip.fps + 500) / 1000)
        << "the last picture shown before the rewind";
    for (size_t i = 0; i < n; ++i) EXPECT_TRUE(IsPictureOfItsTime(pics[i]));
    EXPECT_TRUE(IsPictureOfItsTime(pics.back()));
    // The sound: at least the clip's samples, as 16-bit PCM.
    EXPECT_GE(audio.Played() * 10, uint64_t(clip.rate) * clip.channels * 2 * clip.seconds * 9);
    // at the decoded rate and channel count (the device's lock, taken above,
    // orders these reads after its open)
    EXPECT_EQ(clip.rate, audio.renderer->outRate);
    EXPECT_EQ(clip.channels, audio.renderer->outChannels);
}

INSTANTIATE_TEST_SUITE_P(Card, CardPlayTest, ::testing::ValuesIn(kCardClips),
                         [](const ::testing::TestParamInfo<CardClip>& i) {
                             std::string n = i.param.path;
                             n = n.substr(n.rfind('/') + 1);
                             n = n.substr(0, n.find('_')) + "_" + std::to_string(i.param.width) +
                                 "x" + std::to_string(i.param.height);
                             return n;
                         });

TEST_F(CardSpineTest, SeekPauseAndStepOnARealClip) {
    Use(kCardClips[0]);
    const uint32_t frameMs = 1000 / clip.fps;
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));

    ASSERT_EQ(1, Player_Seek(player, 2000, 1));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() >= 2000; }));
    ASSERT_TRUE(WaitFor([&] {
        auto p = display.Snapshot();
        return !p.empty() && p.back().timeMs >= 2200;
    }));
    {
        auto pics = display.Snapshot();
        auto it = std::find_if(pics.begin(), pics.end(),
                               [](const RecordingDisplay::Picture& p) { return p.timeMs >= 1900; });
        ASSERT_NE(pics.end(), it);
        for (; it != pics.end(); ++it) ASSERT_TRUE(IsPictureOfItsTime(*it));
    }

    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    uint32_t paused = Position();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(paused, Position()) << "the clock stands while paused";

    // One picture forward, then one back: each shows the clip's picture.
    uint32_t before = player->lastPictureMs;
    size_t shown = display.Snapshot().size();
    ASSERT_EQ(1, Player_StepForward(player, 0, 4));
    ASSERT_TRUE(WaitFor([&] {
        auto p = display.Snapshot();
        return State() == PLAYER_STATE_PAUSED && p.size() > shown && p.back().timeMs > before;
    }));
    auto fwd = display.Snapshot().back();
    EXPECT_NEAR(double(before + frameMs), double(fwd.timeMs), 2.0);
    EXPECT_TRUE(IsPictureOfItsTime(fwd));

    ASSERT_EQ(1, Player_StepBackward(player, 0, 4));
    ASSERT_TRUE(WaitFor([&] {
        auto p = display.Snapshot();
        return State() == PLAYER_STATE_PAUSED && player->seekMode == 0 &&
               p.back().timeMs < fwd.timeMs;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // paused: the picture is redrawn
    auto back = display.Snapshot().back();
    EXPECT_LT(back.timeMs, fwd.timeMs);
    EXPECT_NEAR(double(fwd.timeMs - frameMs), double(back.timeMs), 2.0) << "one picture back";
    EXPECT_TRUE(IsPictureOfItsTime(back));

    // Resumed, it plays on to the end and rewinds.
    ASSERT_EQ(1, Player_Play(player));
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 15000));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() == 0; }))
        << "state " << State() << " position " << Position() << " states " << StateList();
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_EQ(0, obs.ended);
    EXPECT_TRUE(obs.errors.empty());
}

// A seek while paused lands whatever speed the clip played at before the
// pause: the paused clip shows the sought place.
class PausedSeekTest : public CardSpineTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PausedSeekTest, LandsAfterPlayingAtTheSpeed) {
    Use(kCardClips[0]);
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    ASSERT_EQ(1, Player_SetSpeed(player, GetParam()));
    ASSERT_TRUE(WaitFor([&] { return Position() > 600; })) << Position();
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    ASSERT_EQ(1, Player_Seek(player, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() < 100; }))
        << "state " << State() << " position " << Position() << " states " << StateList();
}

INSTANTIATE_TEST_SUITE_P(Speeds, PausedSeekTest, ::testing::Values(100u, 150u, 200u, 50u));

// Paused, sought back to the start and played again, with the speed set as
// the main dialog sets it (once the clip plays again) or while it is still
// paused: the clip moves on at about that speed, and a pause right after it
// is seen moving holds it.
struct ResumeCase {
    const char* name;
    uint32_t speed;
    bool whilePaused;
};

class ResumeAtSpeedTest : public CardSpineTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeAtSpeedTest, MovesAtTheSpeedAndAPauseHoldsIt) {
    const ResumeCase& c = GetParam();
    Use(kCardClips[1]);
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() > 0; }));
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    if (c.whilePaused) {
        ASSERT_EQ(1, Player_SetSpeed(player, c.speed));
    }
    ASSERT_EQ(1, Player_Seek(player, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() < 100; }))
        << "state " << State() << " position " << Position();
    ASSERT_EQ(1, Player_Play(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    if (!c.whilePaused) {
        ASSERT_EQ(1, Player_SetSpeed(player, c.speed));
    }

    // A simulated second from the first movement, short of the clip's end
    // at 2x.
    const uint32_t start = Position();
    ASSERT_TRUE(WaitFor([&] { return Position() > start; }))
        << "stands still at " << start << ", states " << StateList();
    const uint32_t t0 = sim::Now(), p0 = Position();
    ASSERT_TRUE(WaitFor([&] { return sim::Now() - t0 >= 1000; }, 10000));
    const uint32_t t1 = sim::Now(), p1 = Position();
    // The clock follows the played reports (50 ms fragments at the device's
    // rate) and the pacer may hold the time for the decoders: bounds, not a
    // measurement. Under ThreadSanitizer the sound may be decoded more
    // slowly than the speed asks, and the clock follows the sound.
#if !defined(__SANITIZE_THREAD__)
    const double expected = double(c.speed) / 100.0 * double(t1 - t0);
    EXPECT_NEAR(double(p1 - p0), expected, 0.25 * expected + 100)
        << p1 - p0 << " ms of clip in " << t1 - t0 << " simulated ms";
#else
    EXPECT_GT(p1, p0) << "stands still for " << t1 - t0 << " simulated ms";
#endif

    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    uint32_t held = 0;
    ExpectPauseHolds(&held);
}

const ResumeCase kResumeCases[] = {
    {"Faster_150", 150, false}, {"Faster_200", 200, false}, {"Back_100", 100, false},
    {"Slower_50", 50, false},   {"Paused_150", 150, true},  {"Paused_200", 200, true},
    {"Paused_50", 50, true},
};

INSTANTIATE_TEST_SUITE_P(Speeds, ResumeAtSpeedTest, ::testing::ValuesIn(kResumeCases),
                         [](const ::testing::TestParamInfo<ResumeCase>& i) {
                             return std::string(i.param.name);
                         });

// Play pressed on a paused clip, or pause on a playing one, while a seek has
// not landed yet: the seek lands and the clip then plays or stands as the
// last command asked. The command comes right after the seek (the engine has
// not begun it) or when the seek reports the source moved and the decoders
// are being made ready again.
struct CommandInSeekCase {
    const char* name;
    bool playing;  // playing before the seek: the command is a pause, else a play
    bool atReady;  // sent from the report of the ready state, else right after the seek
};

class CommandInSeekTest : public CardSpineTest,
                          public ::testing::WithParamInterface<CommandInSeekCase> {};

TEST_P(CommandInSeekTest, TheSeekLandsAndTheCommandHolds) {
    const CommandInSeekCase& c = GetParam();
    Use(kCardClips[1]);
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() > 0; }));
    if (!c.playing) {
        ASSERT_EQ(1, Player_Pause(player));
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    }
    auto command = [&c](PlayerContext* p) { return c.playing ? Player_Pause(p) : Player_Play(p); };
    // 0: not sent yet, 1: being sent, 2: accepted, 3: refused.
    auto sent = std::make_shared<std::atomic<int>>(0);
    if (c.atReady) {
        obs.SetOnStatus([sent, command](PlayerContext* p, const PlayerStatus& st) {
            if (st.state == PLAYER_STATE_READY && sent->exchange(1) == 0)
                *sent = command(p) ? 2 : 3;
        });
    }
    // The seek's target is a key frame (the card's clips have one every
    // second), so an inexact seek lands on it.
    const uint32_t target = 2000;
    // Reports from here on are the seek's; the ones before are of the play
    // that came before it.
    size_t seekReport;
    {
        std::lock_guard<std::mutex> g(obs.lock);
        seekReport = obs.states.size();
    }
    ASSERT_EQ(1, Player_Seek(player, target, 0));
    if (!c.atReady) *sent = command(player) ? 2 : 3;
    ASSERT_TRUE(WaitFor([&] { return sent->load() >= 2; }));
    ASSERT_EQ(2, sent->load()) << "the command was refused";
    if (c.playing) {
        ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }))
            << "state " << State() << " states " << StateList();
        uint32_t held = 0;
        ExpectPauseHolds(&held);
        EXPECT_NEAR(double(target), double(held), 100.0) << "states " << StateList();
    } else {
        EXPECT_TRUE(WaitFor([&] {
            return State() == PLAYER_STATE_PLAYING && Position() > target + 300;
        })) << "state "
            << State() << " position " << Position() << " states " << StateList();
        // Played from the target, not from where the clip was paused.
        const std::string states = StateList();
        std::lock_guard<std::mutex> g(obs.lock);
        for (size_t i = std::max<size_t>(seekReport, 1); i < obs.states.size(); ++i) {
            if (obs.states[i] == PLAYER_STATE_PLAYING && obs.positions[i] > obs.positions[i - 1]) {
                EXPECT_GE(obs.positions[i] + 100, target) << "states " << states;
            }
        }
    }
}

const CommandInSeekCase kCommandInSeekCases[] = {
    {"PlayRightAfterTheSeek", false, false},
    {"PlayWhileTheSeekGetsReady", false, true},
    {"PauseRightAfterTheSeek", true, false},
    {"PauseWhileTheSeekGetsReady", true, true},
};

INSTANTIATE_TEST_SUITE_P(Commands, CommandInSeekTest, ::testing::ValuesIn(kCommandInSeekCases),
                         [](const ::testing::TestParamInfo<CommandInSeekCase>& i) {
                             return std::string(i.param.name);
                         });

// A pause that comes right after the first report of the clip playing,
// before the sound has reported anything played, holds the clip where it
// stands; played again, the clip moves on.
TEST_F(CardSpineTest, APauseAtTheFirstPlayingReportHolds) {
    Use(kCardClips[1]);
    // Paused from the status callback that first reports the clip playing
    // (0: not yet, 1: being paused, 2: paused, 3: refused).
    auto paused = std::make_shared<std::atomic<int>>(0);
    obs.SetOnStatus([paused](PlayerContext* p, const PlayerStatus& st) {
        if (st.state == PLAYER_STATE_PLAYING && paused->exchange(1) == 0)
            *paused = Player_Pause(p) ? 2 : 3;
    });
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return paused->load() >= 2; }, 5000));
    ASSERT_EQ(2, paused->load()) << "the pause was refused";
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    uint32_t held = 0;
    ExpectPauseHolds(&held);
    if (HasFatalFailure()) return;
    ASSERT_EQ(1, Player_Play(player));
    EXPECT_TRUE(WaitFor([&] { return Position() > held + 200; })) << Position();
}

// A speed set right after the open, while the clip is still being made
// ready, reaches both the clock and the sound once they exist: with only
// one of them at the speed, the sound pulls the clock back again and again.
// The next open starts at the normal speed.
TEST_F(CardSpineTest, ASpeedSetWhileTheClipOpensReachesClockAndSound) {
    Use(kCardClips[0]);
    auto speeds = [&] {
        OsLockGuard g(player->componentLock);
        return std::make_pair(player->clock ? player->clock->speed : 0u,
                              player->audioRenderer ? player->audioRenderer->speed.load() : 0u);
    };
    ASSERT_EQ(1, Open());
    ASSERT_EQ(1, Player_SetSpeed(player, 200));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    EXPECT_EQ(std::make_pair(200u, 200u), speeds());

    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    const auto normal = speeds();
    EXPECT_EQ(100u, normal.first);
    EXPECT_NE(200u, normal.second);
}

// Stepping paused up to the end shows the last picture; played on from
// there the clip still ends the range and rewinds to a paused start.
TEST_P(CardPlayTest, StepsForwardToTheLastPicture) {
    Use(GetParam());
    const uint32_t frameMs = 1000 / clip.fps;
    const uint32_t lastMs = uint32_t((reference.size() - 1) * 1000 / clip.fps);
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PLAYING; }));
    ASSERT_EQ(1, Player_Pause(player));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
    const uint32_t target = lastMs - 3 * frameMs;
    ASSERT_EQ(1, Player_Seek(player, target, 1));
    ASSERT_TRUE(WaitFor([&] {
        auto p = display.Snapshot();
        // The seek lands on the key frame before the target (one a second).
        return State() == PLAYER_STATE_PAUSED && !p.empty() &&
               p.back().timeMs + 1000 + frameMs >= target;
    })) << "states "
        << StateList();
    for (int i = 0; i < 2 * int(clip.fps) && player->lastPictureMs + frameMs / 2 < lastMs; ++i) {
        uint32_t before = player->lastPictureMs;
        ASSERT_EQ(1, Player_StepForward(player, 0, 4));
        ASSERT_TRUE(WaitFor([&] {
            return State() == PLAYER_STATE_PAUSED && player->lastPictureMs > before;
        })) << "step "
            << i << " from " << before << " (last picture " << lastMs << ")";
    }
    // The position takes the picture's time as the video task picks it; the
    // display gets it when the task shows it, which on a loaded machine
    // comes later.
    EXPECT_TRUE(WaitFor([&] {
        const uint32_t shown = display.Snapshot().back().timeMs;
        return shown + 2 >= lastMs && shown <= lastMs + 2;
    })) << "the step reaches the last picture";
    auto last = display.Snapshot().back();
    EXPECT_NEAR(double(lastMs), double(last.timeMs), 2.0) << "the step reaches the last picture";
    EXPECT_TRUE(IsPictureOfItsTime(last));
    // One more step finds nothing to show and stays paused on it.
    ASSERT_EQ(1, Player_StepForward(player, 0, 4));
    EXPECT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }))
        << "states " << StateList();
    EXPECT_NEAR(double(lastMs), double(display.Snapshot().back().timeMs), 2.0);

    obs.lock.lock();
    size_t from = obs.states.size();
    obs.lock.unlock();
    ASSERT_EQ(1, Player_Play(player));
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 15000))
        << "states " << StateList();
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() == 0; }))
        << "states " << StateList();
    std::lock_guard<std::mutex> g(obs.lock);
    auto playing = std::find(obs.states.begin() + long(from), obs.states.end(),
                             uint32_t(PLAYER_STATE_PLAYING));
    auto end = std::find(playing, obs.states.end(), uint32_t(PLAYER_STATE_RANGE_END));
    ASSERT_NE(obs.states.end(), end) << "playing, then the end of the range";
    EXPECT_NE(obs.states.end(), std::find(end, obs.states.end(), uint32_t(PLAYER_STATE_PAUSED)));
    EXPECT_EQ(0, obs.ended);
    EXPECT_TRUE(obs.errors.empty());
}

// A seek to the clip's duration (the seek slider's right end), which lies
// past the last sample, ends the clip as its own end does: paused, it
// stands on the last picture at the end and stays there; playing, the end
// is reported (state 15, at the duration) and the clip rewinds to its start,
// paused. It neither starts over nor finishes.
TEST_F(CardSpineTest, ASeekToTheEndEndsTheClipAsItsEndDoes) {
    struct Case {
        const char* name;
        bool pauseFirst;
    };
    const Case cases[] = {{"while playing", false}, {"while paused", true}};
    Use(kCardClips[1]);
    const uint32_t lastPictureMs = uint32_t((reference.size() - 1) * 1000 / clip.fps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, Open());
        ASSERT_TRUE(
            WaitFor([&] { return State() == PLAYER_STATE_PLAYING && Position() >= 1500; }, 15000));
        if (c.pauseFirst) {
            ASSERT_EQ(1, Player_Pause(player));
            ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED; }));
        }
        size_t statesBefore;
        uint32_t duration;
        {
            std::lock_guard<std::mutex> g(obs.lock);
            statesBefore = obs.states.size();
            duration = obs.duration;
        }
        // Capped at the duration, which no sample reaches.
        ASSERT_EQ(1, Player_Seek(player, 0xFFFFFFFFu, 0));
        if (c.pauseFirst) {
            ASSERT_TRUE(WaitFor([&] {
                const auto pics = display.Snapshot();
                return State() == PLAYER_STATE_PAUSED && !pics.empty() &&
                       pics.back().timeMs == lastPictureMs;
            })) << "state "
                << State() << " position " << Position() << " states " << StateList();
            EXPECT_TRUE(IsPictureOfItsTime(display.Snapshot().back()));
            EXPECT_EQ(duration, Position());
            uint32_t held = 0;
            ExpectPauseHolds(&held);
            EXPECT_EQ(lastPictureMs, display.Snapshot().back().timeMs) << "the last picture stays";
        } else {
            // The end's report, then the rewind of the clip's own end.
            ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 10000))
                << "states " << StateList();
            ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_PAUSED && Position() == 0; }))
                << "state " << State() << " position " << Position() << " states " << StateList();
            std::lock_guard<std::mutex> g(obs.lock);
            const auto end = std::find(obs.states.begin() + long(statesBefore), obs.states.end(),
                                       uint32_t(PLAYER_STATE_RANGE_END));
            ASSERT_NE(obs.states.end(), end);
            EXPECT_EQ(duration, obs.positions[size_t(end - obs.states.begin())])
                << "the end reported at the duration";
        }
        {
            std::lock_guard<std::mutex> g(obs.lock);
            EXPECT_EQ(0, obs.ended);
            EXPECT_TRUE(obs.errors.empty());
            for (size_t i = statesBefore; i < obs.states.size(); ++i) {
                EXPECT_NE(PLAYER_STATE_FINISHED, obs.states[i]);
                if (c.pauseFirst) {
                    EXPECT_NE(PLAYER_STATE_RANGE_END, obs.states[i]);
                }
            }
        }
        ASSERT_EQ(1, Player_Stop(player));
    }
}

// ---- a decoder configuration longer than the track record

// FFmpeg's MPEG-4 with quantiser matrices of its own (-mpeg_quant), a VOL of
// 158 bytes, longer than the 128 that the track record holds: made here,
// 3 s of 320x240 at 15 pictures a second. The intra matrix rises evenly
// from its DC entry of 8; the inter matrix is of fixed random values. Empty
// when FFmpeg cannot make it.
std::string QuantMatrixClip() {
    const std::string dir = std::string(DC_TESTDATA) + "/quant_matrix";
    const std::string out = dir + "/mpeg4_matrices.mp4";
    if (FILE* f = std::fopen(out.c_str(), "rb")) {
        std::fclose(f);
        return out;
    }
    std::string intra, inter;
    uint32_t seed = 11;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        intra += (i ? "," : "") + std::to_string(8 + i % 8 + i / 8 * 2);
        inter += (i ? "," : "") + std::to_string(10 + (seed >> 16) % 61);
    }
    const std::string cmd =
        "mkdir -p '" + dir +
        "' && ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=15 -t 3 "
        "-c:v mpeg4 -q:v 5 -mpeg_quant 1 -intra_matrix " +
        intra + " -inter_matrix " + inter +
        " -threads 1 -fflags +bitexact -flags:v +bitexact -f mp4 '" + out + ".tmp' && mv '" + out +
        ".tmp' '" + out + "'";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}

// Played through the player, every picture is FFmpeg's picture of its time
// (64 dB; 0.02 levels in the luma signature): the decoder gets the whole
// VOL from the source. With the record's 128 bytes the inter matrix is cut
// and the P pictures fall to 34-38 dB (0.2 levels).
TEST_F(CardSpineTest, AVolLongerThanTheTrackRecordReachesTheDecoderWhole) {
    path = QuantMatrixClip();
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip (scripts/install-deps.sh)";
    wide = Wide(path);
    name = wide.c_str();
    obs.name = name;
    clip = {path.c_str(), 320, 240, 15, 3, 0, 0};
    reference = ReferenceSignatures(path, 320, 240);
    ASSERT_EQ(45u, reference.size()) << "ffmpeg could not decode " << path;
    sim::Speed() = 2;
    display.keepBlocks = true;
    PaceWithVideo(44 * 1000 / 15);
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] { return obs.Saw(PLAYER_STATE_RANGE_END); }, 30000));
    auto pics = display.Snapshot();
    ASSERT_GE(pics.size(), 40u);
    double worst = 0;
    for (const auto& p : pics) {
        const size_t i = (uint64_t(p.timeMs) * 15 + 500) / 1000;
        ASSERT_LT(i, reference.size()) << "a picture at " << p.timeMs << " ms";
        worst = std::max(worst, RecordingDisplay::BlockDistance(p.blocks, reference[i]));
    }
    // Two decoders of one stream part by a few hundredths of a level.
    EXPECT_LT(worst, 0.08) << "levels from FFmpeg's picture";
    std::printf("%zu pictures, at most %.3f levels from FFmpeg's\n", pics.size(), worst);
}

// ---- clips that cannot be played: FFmpeg-made files, damaged or in a form
// the reader does not take

// The clip of a case, as tests/engine/data/make_unplayable_clips.sh makes it
// (the testdata_unplayable setup of both test trees runs it); empty when it
// is missing.
std::string UnplayableClip(const char* tag) {
    const std::string path = std::string(DC_TESTDATA) + "/unplayable/" + tag + ".mp4";
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return path;
    }
    return std::string();
}

const char kNoUnplayable[] =
    "no clip (the testdata_unplayable setup makes it: tests/engine/data/make_unplayable_clips.sh)";

// The script's clips: the index cut off (the card pulled before the
// recorder wrote it), every sample in movie fragments, fragments after a
// movie box of track descriptions only.
// Clips refused before they play, each with the code that says why: forms
// this player does not play, refused as the clip opens, and a clip whose
// tracks name samples none of which can be read (every chunk offset table
// emptied), which opens but is told as such where play would start, not as
// the engine's "playback could not be prepared".
struct Unplayable {
    const char* clip;
    uint32_t code;
    bool opens;
};
const Unplayable kUnplayable[] = {
    {"cut_off_index", uint32_t(PLAYER_E_UNSUPPORTED_FILE), false},
    {"fragmented", uint32_t(PLAYER_E_UNSUPPORTED_FILE), false},
    {"fragmented_default_base", uint32_t(PLAYER_E_UNSUPPORTED_FILE), false},
    {"no_chunks", uint32_t(PLAYER_E_NO_SAMPLES), true},
};

class UnplayableClipTest : public ClipSpineTest,
                           public ::testing::WithParamInterface<Unplayable> {};

// The clip ends in state 13 with its reason before any position is
// reported, and the ended callback follows.
TEST_P(UnplayableClipTest, EndsAtTheOpenWithItsReason) {
    path = UnplayableClip(GetParam().clip);
    ASSERT_FALSE(path.empty()) << GetParam().clip << ": " << kNoUnplayable;
    wide = Wide(path);
    name = wide.c_str();
    obs.name = name;
    ASSERT_EQ(1, Open());
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> g(obs.lock);
        return obs.ended == 1;
    }));
    ASSERT_TRUE(WaitFor([&] { return State() == PLAYER_STATE_IDLE; }));
    std::lock_guard<std::mutex> g(obs.lock);
    EXPECT_EQ(0, obs.opened);
    ASSERT_EQ(1u, obs.errors.size());
    EXPECT_EQ(GetParam().code, obs.errors[0]);
    EXPECT_EQ(1, Player_HasErrorMessage(GetParam().code));
    for (uint32_t s : obs.states) {
        EXPECT_NE(PLAYER_STATE_PLAYING, s) << "a position was reported";
        if (!GetParam().opens) {
            EXPECT_NE(PLAYER_STATE_READY, s);
        }
    }
    EXPECT_EQ(PLAYER_STATE_FINISHED, obs.states.back());
}

INSTANTIATE_TEST_SUITE_P(Files, UnplayableClipTest, ::testing::ValuesIn(kUnplayable),
                         [](const ::testing::TestParamInfo<Unplayable>& i) {
                             return std::string(i.param.clip);
                         });

// A caller that waits for the engine to finish (the application's close)
// reads the state without taking the error from whoever reports it.
TEST(PlayerPeekStatus, LeavesTheErrorForGetStatus) {
    std::string path = UnplayableClip(kUnplayable[0].clip);
    ASSERT_FALSE(path.empty()) << kUnplayable[0].clip << ": " << kNoUnplayable;
    std::u16string w = Wide(path);
    PlayerContext* p = Player_Create(nullptr);
    ASSERT_NE(nullptr, p);
    PlayerOpenParams op = {};
    op.fileName = w.c_str();
    ASSERT_EQ(1, Player_Open(p, &op));
    PlayerStatus st = {};
    for (int i = 0; i < 1000; ++i) {
        Player_PeekStatus(p, &st);
        if (st.state == PLAYER_STATE_IDLE) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(uint32_t(PLAYER_STATE_IDLE), st.state);
    EXPECT_EQ(uint32_t(PLAYER_E_UNSUPPORTED_FILE), st.lastError);
    Player_PeekStatus(p, &st);
    EXPECT_EQ(uint32_t(PLAYER_E_UNSUPPORTED_FILE), st.lastError) << "peeking clears nothing";
    Player_GetStatus(p, &st);
    EXPECT_EQ(uint32_t(PLAYER_E_UNSUPPORTED_FILE), st.lastError);
    Player_GetStatus(p, &st);
    EXPECT_EQ(0u, st.lastError) << "the status read takes it";
    Player_Destroy(p);
}

}  // namespace
