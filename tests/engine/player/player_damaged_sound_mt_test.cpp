// Sound with sector damage (tests/engine/data/make_damaged_sound_clips.py:
// an H.263 3GP clip with AAC-LC at 48 kHz, copies with zeros, 0xFF, another
// sector's bytes or flipped bits over 512 or 4,096 bytes of the sound at
// fixed seeds) played through the Player_ interface on simulated time, and
// every sample the output is given recorded. Each damaged copy must give as
// many samples as the intact clip, and from two frames after its last
// damaged frame the intact clip's samples exactly.
//
// With DC_PLANT_SOUND_FAULT=shift the judge sees the damaged play 16 samples
// early from two frames after the damage; with =drop, a frame dropped there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "spine_fakes.h"
#include "spine_fixture.h"

namespace {

const std::string kDir = std::string(DC_TESTDATA) + "/damaged_sound";
const uint32_t kFrame = 1024;  // samples of an AAC-LC frame

struct DamagedSound {
    std::string file;
    uint32_t first = 0, last = 0;  // the damaged sound frames
};

void PrintTo(const DamagedSound& c, std::ostream* os) { *os << c.file; }

std::vector<DamagedSound> Rows() {
    const std::string cmd = std::string("python3 '") + DC_SOURCE_DIR +
                            "/tests/engine/data/make_damaged_sound_clips.py' '" + kDir + "' 2>&1";
    std::vector<DamagedSound> rows;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(kDir + "/sound.tsv");
        DamagedSound r;
        while (in >> r.file >> r.first >> r.last) rows.push_back(r);
    }
    // None: one row that fails and names the script.
    if (rows.empty()) rows.push_back(DamagedSound{"missing", 0, 0});
    return rows;
}

// The first channel of every block the output is given.
struct Recorder {
    std::mutex lock;
    std::vector<int16_t> samples;
    static Recorder*& Current() {
        static Recorder* r = nullptr;
        return r;
    }
    static const AudioOutputDevice* Ops() {
        static const AudioOutputDevice ops = [] {
            AudioOutputDevice o = *SimAudioDevice::Ops();
            o.Write = [](AudioRenderer* r, const int16_t* a, const int16_t* b, uint32_t n) {
                if (Recorder* rec = Current()) {
                    std::lock_guard<std::mutex> g(rec->lock);
                    if (a) rec->samples.insert(rec->samples.end(), a, a + n);
                }
                return SimAudioDevice::Ops()->Write(r, a, b, n);
            };
            return o;
        }();
        return &ops;
    }
    size_t Size() {
        std::lock_guard<std::mutex> g(lock);
        return samples.size();
    }
};

class DamagedSoundTest : public SpineTest, public ::testing::WithParamInterface<DamagedSound> {
protected:
    ~DamagedSoundTest() override { Recorder::Current() = nullptr; }
    // Plays `path` to its end on a new player; the samples it gave.
    std::vector<int16_t> Play(const std::string& path) {
        if (player) DestroyWithin(5000);
        {
            std::lock_guard<std::mutex> g(obs.lock);
            obs.states.clear();
            obs.ended = obs.opened = 0;
        }
        wide.assign(path.begin(), path.end());
        name = wide.c_str();
        obs.name = name;
        Recorder rec;
        Recorder::Current() = &rec;
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, Recorder::Ops());
        player = CreateSpinePlayer(&obs, name);
        display.clockArg = player;
        sim::Speed() = 8;
        PaceWithVideo(0xFFFFFFFFu);
        EXPECT_EQ(1, Open()) << path;
        const bool ended = WaitFor(
            [&] {
                std::lock_guard<std::mutex> g(obs.lock);
                for (uint32_t s : obs.states)
                    if (s == PLAYER_STATE_RANGE_END) return true;
                return obs.ended > 0;
            },
            60000);
        EXPECT_TRUE(ended) << path << " did not end";
        // What the output still takes after the end.
        size_t n = 0;
        while (WaitFor([&] { return rec.Size() != n; }, 300)) n = rec.Size();
        DestroyWithin(5000);
        Recorder::Current() = nullptr;
        return rec.samples;
    }
    std::u16string wide;
};

// The planted faults: what the judge sees of the damaged play.
void Plant(std::vector<int16_t>* s, size_t at) {
    const char* mode = std::getenv("DC_PLANT_SOUND_FAULT");
    if (!mode || at >= s->size()) return;
    const size_t n = std::string(mode) == "drop" ? kFrame : 16;
    s->erase(s->begin() + long(at), s->begin() + long(std::min(s->size(), at + n)));
    if (n == 16) s->insert(s->end(), 16, 0);
}

TEST_P(DamagedSoundTest, KeepsTheIntactSoundsLengthAndItsSamplesAfterTheDamage) {
    const DamagedSound& c = GetParam();
    ASSERT_NE("missing", c.file)
        << "no " << kDir << "/sound.tsv (tests/engine/data/make_damaged_sound_clips.py makes "
        << "it; it needs ffmpeg and ffprobe)";
    const std::vector<int16_t> intact = Play(kDir + "/intact.3gp");
    std::vector<int16_t> damaged = Play(kDir + "/" + c.file);
    ASSERT_GT(intact.size(), size_t(5 * 48000));
    // Frame k of the stream plays from sample k x 1024.
    const size_t from = size_t(c.last + 2) * kFrame;
    Plant(&damaged, from);
    std::printf("%-18s frames %u-%u: %zu samples, intact %zu\n", c.file.c_str(), c.first, c.last,
                damaged.size(), intact.size());
    EXPECT_EQ(intact.size(), damaged.size());
    size_t differ = 0, at = 0;
    for (size_t i = from; i < std::min(intact.size(), damaged.size()); ++i)
        if (intact[i] != damaged[i] && differ++ == 0) at = i;
    EXPECT_EQ(0u, differ) << differ << " samples differ from the intact play, the first at " << at
                          << " (" << at - from << " after two frames past the damage)";
}

INSTANTIATE_TEST_SUITE_P(Clips, DamagedSoundTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<DamagedSound>& i) {
                             std::string n = i.param.file.substr(0, i.param.file.find('.'));
                             return n;
                         });

}  // namespace
