// playclip on every clip of the sample card: picture and sound, in step.
// Each clip plays for 1.5 seconds (Wine adds under 2 s of start and end)
// through the real wave output and DirectDraw output; playclip reports what
// it measured.
#include <windows.h>
#include <mmsystem.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"
#include "tests/support/result_text.h"

namespace {

const std::string kCard = std::string(DC_TESTDATA) + "/card/RIVAVEZU";
struct CardClip {
    const char* path;
    int fps;
};
const CardClip kClips[] = {
    {"REC_20240315_093000.mp4", 15},           {"INFINITE/INFI_20240315_093004.mp4", 15},
    {"INFINITE/INFI_20240315_093008.mp4", 10}, {"INFINITE/INFI_20240315_093011.mp4", 15},
    {"EVENT/EVT_20240315_093015.mp4", 15},
};
void PrintTo(const CardClip& c, std::ostream* os) { *os << c.path; }

using uitest::WinePath;

// Runs a command line and returns what it printed (stdout, and stderr too
// with `withErrors`), or "" when it could not start or did not end within
// `ms`. The exit code goes to `exitCode` when given.
std::string RunProgram(std::string cmd, DWORD ms, DWORD* exitCode = nullptr,
                       bool withErrors = false) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return "";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = withErrors ? writeEnd : GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    BOOL ok =
        CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    std::string out;
    if (ok) {
        // Read while it runs, so the bound holds for the read too.
        auto drain = [&] {
            DWORD avail = 0;
            while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) {
                char buf[4096];
                DWORD n = 0;
                if (!ReadFile(readEnd, buf, avail < sizeof buf ? avail : sizeof buf, &n, nullptr) ||
                    n == 0)
                    break;
                out.append(buf, n);
            }
        };
        const DWORD start = GetTickCount();
        bool ended = false;
        while (!(ended = WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0) &&
               GetTickCount() - start < ms)
            drain();
        drain();
        if (!ended) {
            TerminateProcess(pi.hProcess, 1);
            out.clear();
        } else if (exitCode) {
            GetExitCodeProcess(pi.hProcess, exitCode);
        }
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(readEnd);
    return out;
}

// key=value words of playclip's report.
std::map<std::string, long> Fields(const std::string& out) {
    std::map<std::string, long> f;
    std::istringstream in(out);
    std::string word;
    while (in >> word) {
        size_t eq = word.find('=');
        if (eq != std::string::npos && eq + 1 < word.size() &&
            isdigit(static_cast<unsigned char>(word[eq + 1])))
            f[word.substr(0, eq)] = std::atol(word.c_str() + eq + 1);
    }
    return f;
}

// Plays each clip through playclip.exe for up to `seconds`, three at a
// time (the sound server mixes them; each plays in real time), with the
// options of `extra` (one string each, when given), and gives each report
// and exit code in the clips' order.
void PlayThreeAtATime(const std::vector<std::string>& clips, int seconds,
                      std::vector<std::string>* outs, std::vector<DWORD>* codes,
                      const std::vector<std::string>& extra = {}) {
    const size_t n = clips.size();
    outs->assign(n, std::string());
    codes->assign(n, 0);
    for (size_t first = 0; first < n; first += 3) {
        std::vector<std::thread> runs;
        for (size_t i = first; i < first + 3 && i < n; ++i) {
            runs.emplace_back([&, i] {
                const std::string cmd =
                    "\"" + WinePath(std::string(DC_BINARY_DIR) + "/tools/playclip.exe") + "\" \"" +
                    WinePath(clips[i]) + "\" --seconds " + std::to_string(seconds) +
                    (i < extra.size() ? extra[i] : "");
                (*outs)[i] = RunProgram(cmd, 60000, &(*codes)[i], true);
            });
        }
        for (std::thread& t : runs) t.join();
    }
}

class PlayclipTest : public ::testing::TestWithParam<CardClip> {};

TEST_P(PlayclipTest, PictureAndSoundInStep) {
    ASSERT_NE(0u, waveOutGetNumDevs())
        << "no wave output device (scripts/win-env.sh start runs a sound server for it)";
    const std::string clip = kCard + "/" + GetParam().path;
    ASSERT_NE(GetFileAttributesA(WinePath(clip).c_str()), INVALID_FILE_ATTRIBUTES)
        << "no sample card clip " << clip << " (the testdata_card setup makes it: tools/mkcard)";
    const std::string cmd = "\"" + WinePath(std::string(DC_BINARY_DIR) + "/tools/playclip.exe") +
                            "\" \"" + WinePath(clip) + "\" --seconds 1.5";
    // Pictures are shown from 40 ms before their time; the start, behind the
    // first played-fragment report of the wave output, may be later (the
    // engine shows up to 300 ms late). A loaded machine may hold a picture
    // back once: one more run then decides.
    std::map<std::string, long> f;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string out = RunProgram(cmd, 30000);
        ASSERT_FALSE(out.empty()) << "playclip did not run";
        f = Fields(out);
        ASSERT_TRUE(f.count("shown") && f.count("audio_ms") && f.count("steady_max_av_gap_ms"))
            << out;
        if (f["steady_max_av_gap_ms"] <= 40 && f["max_av_gap_ms"] <= 300) break;
        std::printf("playclip %s: %s", GetParam().path, out.c_str());
    }
    // The sound drove the clock; a machine loaded far beyond its cores
    // starves the sound's way out and slows it (0.7 to 0.8 of real time
    // with eight busy loops beside a test run), so what played is held
    // against the clock, not against the 1.5 s.
    EXPECT_GT(f["audio_ms"], 300) << "the sound played and drove the clock";
    // A picture for at least half the frame periods of what played (a late
    // picture is dropped, which a loaded machine makes more of), and a few.
    EXPECT_GE(f["shown"], 3);
    EXPECT_GE(2 * f["shown"], f["audio_ms"] * GetParam().fps / 1000)
        << f["audio_ms"] << " ms played";
    EXPECT_LE(f["steady_max_av_gap_ms"], 40);
    EXPECT_LE(f["max_av_gap_ms"], 300);
}

INSTANTIATE_TEST_SUITE_P(Card, PlayclipTest, ::testing::ValuesIn(kClips));

// --speeds: each change is made in turn and said on stderr, and the clip
// still ends; a plan it cannot read is refused with the usage, before any
// play.
struct SpeedPlan {
    const char* plan;
    DWORD code;
    const char* said;  // the changes' lines, in their order ("" for none)
};
const SpeedPlan kSpeedPlans[] = {
    {"200:200,400:100", 0, "speed 200|speed 100"},
    {"500", 2, ""},
    {"500:0", 2, ""},
    {"500:150,x", 2, ""},
};

TEST(PlayclipSpeeds, EachChangeIsMadeInTurnAndAPlanItCannotReadIsRefused) {
    ASSERT_NE(0u, waveOutGetNumDevs())
        << "no wave output device (scripts/win-env.sh start runs a sound server for it)";
    const std::string clip = kCard + "/" + kClips[0].path;
    ASSERT_NE(GetFileAttributesA(WinePath(clip).c_str()), INVALID_FILE_ATTRIBUTES)
        << "no sample card clip " << clip << " (the testdata_card setup makes it: tools/mkcard)";
    for (const SpeedPlan& p : kSpeedPlans) {
        SCOPED_TRACE(p.plan);
        const std::string cmd = "\"" +
                                WinePath(std::string(DC_BINARY_DIR) + "/tools/playclip.exe") +
                                "\" \"" + WinePath(clip) + "\" --seconds 20 --speeds " + p.plan;
        DWORD code = 99;
        const std::string out = RunProgram(cmd, 60000, &code, true);
        EXPECT_EQ(p.code, code) << out;
        if (p.code) {
            EXPECT_NE(std::string::npos, out.find("usage: playclip")) << out;
            continue;
        }
        EXPECT_EQ(1, Fields(out)["ended"]) << out;
        size_t at = 0;
        std::istringstream said(p.said);
        std::string line;
        while (std::getline(said, line, '|')) {
            at = out.find(line + " tick=", at);
            EXPECT_NE(std::string::npos, at) << line << " not said in its turn:\n" << out;
            if (at == std::string::npos) break;
        }
    }
}

// Clips the engine cannot play (made with FFmpeg by make_unplayable_clips.sh):
// playclip names the engine's error and exits with 2 instead of waiting out
// its time.
class UnplayableClipTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UnplayableClipTest, PrintsTheErrorAndFails) {
    const std::string clip = std::string(DC_TESTDATA) + "/unplayable/" + GetParam() + ".mp4";
    ASSERT_NE(GetFileAttributesA(WinePath(clip).c_str()), INVALID_FILE_ATTRIBUTES)
        << "no clip " << clip
        << " (the testdata_unplayable setup makes it: tests/engine/data/make_unplayable_clips.sh)";
    const std::string cmd = "\"" + WinePath(std::string(DC_BINARY_DIR) + "/tools/playclip.exe") +
                            "\" \"" + WinePath(clip) + "\" --seconds 20";
    DWORD code = 0;
    DWORD start = GetTickCount();
    std::string out = RunProgram(cmd, 60000, &code, true);
    EXPECT_LT(GetTickCount() - start, 15000u) << "playclip waited out its time";
    EXPECT_EQ(2u, code) << out;
    EXPECT_NE(std::string::npos, out.find("Unsupported file")) << out;
    EXPECT_NE(std::string::npos, out.find(testsupport::ResultHex(PLAYER_E_UNSUPPORTED_FILE)))
        << out;
}

INSTANTIATE_TEST_SUITE_P(Files, UnplayableClipTest,
                         ::testing::Values("cut_off_index", "fragmented",
                                           "fragmented_default_base"));

// Damaged clips (tests/engine/data/make_damaged_clips.py, made by the
// testdata_damaged setup) through the default outputs: a time table far
// past the clip, a delta or a timescale of 0 and durations of 0 end the
// clip at its end with its sound and its length; a damaged first sound
// frame costs only that frame; a clip whose video cannot be shown plays its
// sound with no video output at all.
struct DamagedCase {
    const char* name;
    bool picture;  // the clip has pictures of its own to show
};

const DamagedCase kDamaged[] = {
    {"rec_video_delta_huge", true},        {"infi_video_delta_huge", true},
    {"rec_video_delta_zero", true},        {"infi_video_timescale_zero", true},
    {"rec_durations_zero", true},          {"infi_movie_timescale_zero", true},
    {"rec_audio_first_frame", true},       {"infi_audio_first_frame", true},
    {"rec_video_offsets_past_end", false}, {"infi_video_codec_unknown", false},
    {"rec_video_no_samples", false},       {"infi_audio_only", false},
};

// The length of each clip of the set (damaged.tsv: name, ..., length_ms in
// the sixth column).
std::map<std::string, long> DamagedLengths(const std::string& dir) {
    std::map<std::string, long> lengths;
    std::ifstream in(WinePath(dir + "/damaged.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t')) f.push_back(cell);
        if (f.size() > 5 && line[0] != '#')
            lengths[f[0].substr(0, f[0].rfind('.'))] = std::atol(f[5].c_str());
    }
    return lengths;
}

TEST(PlayclipDamaged, EndsAtItsEndWithItsSoundAndNoPictureItHasNot) {
    ASSERT_NE(0u, waveOutGetNumDevs())
        << "no wave output device (scripts/win-env.sh start runs a sound server for it)";
    const std::string dir = std::string(DC_TESTDATA) + "/damaged";
    const std::map<std::string, long> lengths = DamagedLengths(dir);
    ASSERT_FALSE(lengths.empty()) << "no " << dir
                                  << "/damaged.tsv (the testdata_damaged setup makes it: "
                                     "tests/engine/data/make_damaged_clips.py)";
    // Each clip plays in real time; three at a time (the sound server mixes
    // them) keep the run short. A clip is given 20 s: one held open runs
    // into that bound, and its report says it did not end.
    const size_t n = sizeof kDamaged / sizeof kDamaged[0];
    std::vector<std::string> clips;
    for (const DamagedCase& c : kDamaged) clips.push_back(dir + "/" + c.name + ".mp4");
    std::vector<std::string> outs;
    std::vector<DWORD> codes;
    PlayThreeAtATime(clips, 20, &outs, &codes);
    for (size_t i = 0; i < n; ++i) {
        const DamagedCase& c = kDamaged[i];
        SCOPED_TRACE(c.name);
        const std::string& out = outs[i];
        ASSERT_TRUE(lengths.count(c.name)) << "not in the set";
        const long length = lengths.at(c.name);
        std::map<std::string, long> f = Fields(out);
        ASSERT_TRUE(f.count("ended") && f.count("wall_s") && f.count("duration_ms")) << out;
        EXPECT_EQ(0u, codes[i]) << out;
        // Ended by itself, within twice its length.
        EXPECT_EQ(1, f["ended"]) << out;
        EXPECT_LE(f["wall_s"], 2 * length / 1000) << out;
        // The length its samples give, whatever its headers say.
        EXPECT_NEAR(double(length), double(f["duration_ms"]), 300.0) << out;
        // Its sound played through the wave output and drove the clock.
        EXPECT_NE(std::string::npos, out.find("audio=waveout")) << out;
        EXPECT_GT(f["audio_ms"], length / 2) << out;
        if (!c.picture) {
            // No video output at all, so no picture of another clip can
            // stay, and none of this one is drawn.
            EXPECT_NE(std::string::npos, out.find("video=none")) << out;
            EXPECT_EQ(0, f["shown"]) << out;
        }
    }
}

// Every sound rate and layout ends (tests/engine/data/make_sound_clips.sh,
// made by the testdata_sound setup): 2 s of AAC sound alone, or beside
// pictures, through the real wave output. The end is reported, and the
// clock stands within a second past the clip's length when it is: a clip
// whose end never came ran its clock on to the end of playclip's wait.
// Sound the decoder does not play leaves the pictures to play alone.
struct SoundClip {
    const char* name;
    bool sound;     // played through the wave output
    bool pictures;  // shown through the video output
};

const SoundClip kSoundClips[] = {
    {"ends/a8000_1", true, false},     {"ends/a8000_2", true, false},
    {"ends/a11025_1", true, false},    {"ends/a11025_2", true, false},
    {"ends/a16000_1", true, false},    {"ends/a16000_2", true, false},
    {"ends/a22050_1", true, false},    {"ends/a22050_2", true, false},
    {"ends/a24000_1", true, false},    {"ends/a24000_2", true, false},
    {"ends/a32000_1", true, false},    {"ends/a32000_2", true, false},
    {"ends/a44100_1", true, false},    {"ends/a44100_2", true, false},
    {"ends/a48000_1", true, false},    {"ends/a48000_2", true, false},
    {"ends/a64000_1", true, false},    {"ends/a64000_2", true, false},
    {"ends/a88200_1", true, false},    {"ends/a88200_2", true, false},
    {"ends/a96000_1", true, false},    {"ends/a96000_2", true, false},
    {"ends/v8000_1", true, true},      {"ends/v22050_1", true, true},
    {"ends/v64000_1", true, true},     {"ends/v64000_2", true, true},
    {"refused/aac_main", false, true}, {"refused/aac_ltp", false, true},
    {"refused/aac_5_1", false, true},  {"refused/mp3", false, true},
};

TEST(PlayclipSound, EveryRateAndLayoutEndsWithinItsLengthAndASecond) {
    ASSERT_NE(0u, waveOutGetNumDevs())
        << "no wave output device (scripts/win-env.sh start runs a sound server for it)";
    const std::string dir = std::string(DC_TESTDATA) + "/sound/";
    const size_t n = sizeof kSoundClips / sizeof kSoundClips[0];
    for (const SoundClip& c : kSoundClips)
        ASSERT_NE(GetFileAttributesA(WinePath(dir + c.name + ".mp4").c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "no clip " << dir << c.name
            << ".mp4 (the testdata_sound setup makes it: tests/engine/data/make_sound_clips.sh)";
    // Three at a time (the sound server mixes them), each given 8 s: one
    // whose end does not come runs into that wait.
    std::vector<std::string> clips;
    for (const SoundClip& c : kSoundClips) clips.push_back(dir + c.name + ".mp4");
    std::vector<std::string> outs;
    std::vector<DWORD> codes;
    PlayThreeAtATime(clips, 8, &outs, &codes);
    for (size_t i = 0; i < n; ++i) {
        const SoundClip& c = kSoundClips[i];
        SCOPED_TRACE(c.name);
        const std::string& out = outs[i];
        std::map<std::string, long> f = Fields(out);
        ASSERT_TRUE(f.count("ended") && f.count("audio_ms") && f.count("duration_ms")) << out;
        EXPECT_EQ(0u, codes[i]) << out;
        EXPECT_EQ(1, f["ended"]) << out;
        EXPECT_NEAR(2000.0, double(f["duration_ms"]), 100.0) << out;
        EXPECT_NE(std::string::npos, out.find(c.sound ? "audio=waveout" : "audio=none")) << out;
        EXPECT_NE(std::string::npos, out.find(c.pictures ? "video=ddraw" : "video=none")) << out;
        if (c.sound) {
            EXPECT_LE(f["audio_ms"], f["duration_ms"] + 1000) << out;
            EXPECT_GE(f["audio_ms"], f["duration_ms"] / 2) << out;
        }
        if (c.pictures) {
            EXPECT_GE(f["shown"], 10) << out;
        }
    }
}

// Clips whose end is hard to reach (tests/engine/data/make_end_clips.py,
// made by the testdata_end_clips setup), through the real wave output as a
// user plays them: sound of one output block or less, an exact seek to
// where that much is left or none, and one to a picture the video cannot
// reach. Each ends by itself, with its pictures shown from where it starts
// or lands, and the clock stands at its end.
struct HardEndClip {
    const char* name;
    long seekMs;    // -1: none
    long endMs;     // where it ends
    long minShown;  // pictures from the start or the seek on
};

const HardEndClip kHardEnds[] = {
    {"short_sound", -1, 4000, 40},      {"rec_sound_1_frames", -1, 4086, 40},
    {"sound_1900ms", 2000, 4000, 20},   {"rec_cut_288586", 2000, 2100, 1},
    {"rec_video_run_1", 2000, 4086, 1}, {"sound_1900ms_xvid", 2100, 4000, 20},
};

TEST(PlayclipHardEnds, EachEndsWhereItsSoundAndPicturesDo) {
    ASSERT_NE(0u, waveOutGetNumDevs())
        << "no wave output device (scripts/win-env.sh start runs a sound server for it)";
    const std::string dir = std::string(DC_TESTDATA) + "/end_clips/";
    for (const HardEndClip& c : kHardEnds)
        ASSERT_NE(GetFileAttributesA(WinePath(dir + c.name + ".mp4").c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "no clip " << dir << c.name
            << ".mp4 (the testdata_end_clips setup makes it: tests/engine/data/make_end_clips.py)";
    const size_t n = sizeof kHardEnds / sizeof kHardEnds[0];
    std::vector<std::string> clips, extra;
    for (const HardEndClip& c : kHardEnds) {
        clips.push_back(dir + c.name + ".mp4");
        extra.push_back(c.seekMs < 0 ? "" : " --seek " + std::to_string(c.seekMs));
    }
    // Each is given 12 s: one that stands still runs into that wait.
    std::vector<std::string> outs;
    std::vector<DWORD> codes;
    PlayThreeAtATime(clips, 12, &outs, &codes, extra);
    for (size_t i = 0; i < n; ++i) {
        const HardEndClip& c = kHardEnds[i];
        SCOPED_TRACE(c.name);
        const std::string& out = outs[i];
        std::map<std::string, long> f = Fields(out);
        ASSERT_TRUE(f.count("ended") && f.count("clock_ms") && f.count("shown")) << out;
        EXPECT_EQ(0u, codes[i]) << out;
        EXPECT_EQ(1, f["ended"]) << out;
        EXPECT_GE(f["shown"], c.minShown) << out;
        EXPECT_GE(f["clock_ms"], c.endMs - 300) << out;
        EXPECT_LE(f["clock_ms"], c.endMs + 1000) << out;
    }
}

}  // namespace
