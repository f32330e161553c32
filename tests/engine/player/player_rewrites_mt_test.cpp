// Legal rewrites play as the clip, through the whole engine on simulated
// time: the clips of the rewrite set (tests/engine/data/make_rewrite_sources.sh,
// the testdata_rewrite setup) and some of their rewrites
// (tests/support/mp4_rewrite.h, the seeds the reader's rewrite test uses),
// each played through the Player_ interface from its start to its end. The
// samples the engine reads (the test sees each one on its way: the source's
// read is wrapped) are the clip's, byte for byte, at the clip's times, but
// those a rewrite drops; the engine reports the clip's length; it ends
// without an error.
//
// DC_REWRITE_PLANT=byte plants a fault: one byte of one sample the engine
// reads of one rewrite of each clip is altered on its way; the judge must
// then report it, named as planted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "spine_fakes.h"
#include "spine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/mp4_rewrite.h"

namespace {

const char kMadeBy[] =
    " (the testdata_rewrite setup makes it: tests/engine/data/make_rewrite_sources.sh)";

// The rewrites of each clip played (of those the reader's test reads): 11
// clips, 44 rewrites and the clips themselves, in about 80 s under the
// address sanitizer; under the thread sanitizer, 11 rewrites.
#if defined(__SANITIZE_THREAD__)
const uint32_t kPlayedSeeds[] = {4};
#else
const uint32_t kPlayedSeeds[] = {0, 4, 5, 11};
#endif
const uint32_t kPlantedSeed = 4;

// One sample as the engine read it.
struct Read {
    uint32_t time;
    std::vector<uint8_t> bytes;
};

struct Reads {
    std::mutex lock;
    std::vector<Read> of[4];
    bool plant = false;
    static Reads& Now() {
        static Reads r;
        return r;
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
        Reads& reads = Reads::Now();
        std::lock_guard<std::mutex> g(reads.lock);
        if (reads.plant && reads.of[type].size() == 5 && m->length) m->data[m->length / 2] ^= 0x10;
        reads.of[type].push_back({m->time, std::vector<uint8_t>(m->data, m->data + m->length)});
    }
    return r;
}

namespace {

std::string TestData() {
    const char* env = std::getenv("DC_TESTDATA");
    return env && *env ? env : DC_TESTDATA;
}

struct Played {
    bool ended = false;
    uint32_t duration = 0;
    // The sound as the engine decodes it: its rate, channels and frame
    // length, and the bytes of it written to the output.
    uint32_t rate = 0, channels = 0, frame = 0;
    uint64_t soundBytes = 0;
    std::vector<uint32_t> errors;
    std::vector<Read> of[4];
};

class RewritePlayTest : public SpineTest {
protected:
    // The clip at path played from its start to its end (the last picture
    // at lastPictureMs), the pictures paced.
    Played PlayFile(const std::string& path, uint32_t lastPictureMs, bool plant) {
        {
            Reads& reads = Reads::Now();
            std::lock_guard<std::mutex> g(reads.lock);
            for (auto& v : reads.of) v.clear();
            reads.plant = plant;
        }
        wide = std::u16string(path.begin(), path.end());
        name = wide.c_str();
        // A new player for each clip.
        DestroyWithin(5000);
        {
            std::lock_guard<std::mutex> g(obs.lock);
            obs.opened = obs.ended = 0;
            obs.duration = 0;
            obs.states.clear();
            obs.positions.clear();
            obs.errors.clear();
        }
        player = CreateSpinePlayer(&obs, name);
        display.clockArg = player;
        PaceWithVideo(lastPictureMs);
        Played out;
        const uint64_t writtenBefore = audio.Written();
        if (Open(0) != 1) return out;
        out.ended = WaitFor(
            [&] {
                std::lock_guard<std::mutex> g(obs.lock);
                return obs.ended > 0;
            },
            60000);
        pacer.Stop();
        if (player->info.audioCount) {
            out.rate = player->info.audio[0].sampleRate;
            out.channels = player->info.audio[0].channels;
            out.frame = player->info.audio[0].samplesPerFrame;
        }
        out.soundBytes = audio.Written() - writtenBefore;
        std::lock_guard<std::mutex> g(obs.lock);
        out.duration = obs.duration;
        out.errors = obs.errors;
        Reads& reads = Reads::Now();
        std::lock_guard<std::mutex> r(reads.lock);
        for (int t = 0; t < 4; ++t) out.of[t] = reads.of[t];
        return out;
    }
    std::u16string wide;
};

// The first way a play differs from the clip's; empty when it does not.
std::string Differs(const Played& clip, const Played& got, const size_t kept[4]) {
    const char* names[] = {"", "sound", "video", "data"};
    if (!got.ended) return "no end";
    if (!got.errors.empty()) return "error " + std::to_string(got.errors[0]);
    if (got.rate != clip.rate || got.channels != clip.channels || got.frame != clip.frame)
        return "sound decoded as " + std::to_string(got.rate) + " Hz x" +
               std::to_string(got.channels) + " in frames of " + std::to_string(got.frame) +
               ", not " + std::to_string(clip.rate) + " Hz x" + std::to_string(clip.channels) +
               " in frames of " + std::to_string(clip.frame);
    for (int type = 1; type <= 3; ++type) {
        const std::vector<Read>& a = clip.of[type];
        const std::vector<Read>& b = got.of[type];
        const size_t want = std::min(kept[type], a.size());
        if (b.size() != want)
            return std::to_string(b.size()) + " " + names[type] + " samples read, not " +
                   std::to_string(want);
        for (size_t i = 0; i < want; ++i) {
            if (a[i].time != b[i].time)
                return std::string(names[type]) + " sample " + std::to_string(i) + " at " +
                       std::to_string(b[i].time) + " ms, not " + std::to_string(a[i].time);
            if (a[i].bytes != b[i].bytes)
                return std::string(names[type]) + " sample " + std::to_string(i) + ": other bytes";
        }
    }
    return "";
}

TEST_F(RewritePlayTest, RewritesPlayAsTheClip) {
    std::vector<std::string> sources = testsupport::ReadLines(TestData() + "/rewrite/sources.txt");
    ASSERT_GE(sources.size(), 11u) << "no " << TestData() << "/rewrite/sources.txt" << kMadeBy;
    const char* plantEnv = std::getenv("DC_REWRITE_PLANT");
    const bool plant = plantEnv && std::string(plantEnv) == "byte";
    // Planted, the first clip and its planted rewrite are enough.
    if (plant) sources.resize(1);
    const std::string scratch = TestData() + "/rewrite/play." + std::to_string(getpid()) + ".mp4";
    uint32_t played = 0, same = 0;
    for (const std::string& path : sources) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(path);
        mp4rewrite::Clip model;
        ASSERT_TRUE(mp4rewrite::Read(bytes, &model)) << "not an intact clip: " << path << kMadeBy;
        const std::vector<uint32_t> types = mp4rewrite::TypesOf(model);
        // The last picture's time, for the pacing.
        uint32_t lastPicture = 0;
        for (const mp4rewrite::Track& t : model.tracks)
            if (t.handler == "vide" && !t.samples.empty() && t.timescale)
                lastPicture = uint32_t(t.samples.back().dts * 1000 / t.timescale);
        const Played clip = PlayFile(path, lastPicture, false);
        ASSERT_TRUE(clip.ended) << "the clip itself does not end";
        for (uint32_t seed : kPlayedSeeds) {
            if (plant && seed != kPlantedSeed) continue;
            const mp4rewrite::Rewrite rw =
                mp4rewrite::Write(model, mp4rewrite::Draw(model, mp4rewrite::SeedOf(seed)));
            {
                std::ofstream out(scratch, std::ios::binary);
                out.write(reinterpret_cast<const char*>(rw.file.data()),
                          std::streamsize(rw.file.size()));
            }
            size_t kept[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
            bool dropped = false;
            if (rw.form.dropTrack >= 0 && types[size_t(rw.form.dropTrack)]) {
                kept[types[size_t(rw.form.dropTrack)]] = rw.kept[size_t(rw.form.dropTrack)];
                dropped = true;
            }
            const bool planted = plant && seed == kPlantedSeed;
            const Played got = PlayFile(scratch, lastPicture, planted);
            std::string diff = Differs(clip, got, kept);
            // A millisecond either way: the rounding of a header's time scale.
            if (diff.empty() && !dropped &&
                (got.duration + 1 < clip.duration || got.duration > clip.duration + 1))
                diff = "length " + std::to_string(got.duration) + " ms, not " +
                       std::to_string(clip.duration);
            if (diff.empty() && !dropped && got.soundBytes != clip.soundBytes)
                diff = std::to_string(got.soundBytes) + " bytes of sound played, not " +
                       std::to_string(clip.soundBytes);
            ++played;
            same += diff.empty();
            if (!diff.empty())
                ADD_FAILURE() << path.substr(path.find_last_of('/') + 1) << " seed " << seed << ": "
                              << diff << (planted ? " [planted fault: byte]" : "") << " -- "
                              << rw.form.Describe();
        }
    }
    std::remove(scratch.c_str());
    std::printf("%u rewrites played, %u as their clip\n", played, same);
}

}  // namespace
