// Clips whose media data a failing card returns damaged, sector by sector:
// runs of 512 or 4,096 bytes, each at a sector boundary inside the media
// data box, read back as zeros, as 0xFF bytes, as a copy of another sector
// of the file or with a few bits flipped, one to three runs a clip, with
// fixed seeds; and files cut inside their media data. The sources are the
// sample card's clips and FFmpeg's (tests/engine/data/
// make_sector_damage_sources.sh: MPEG-4 with B-pictures and quarter-pel,
// H.263, libxvid plain and packed, AAC-LC and HE-AAC v2), each listed with
// its samples as FFmpeg reads them. Every clip is played through the
// Player_ interface on the simulated outputs and judged against the same
// clip's intact play:
//   - every picture before the first damaged sample is the intact play's,
//     and so is every picture from the first clean key picture after the
//     last damaged one;
//   - no more pictures than the clip has samples (than its intact play
//     where a packed stream holds two pictures in a sample), their times
//     only rise;
//   - the sound is as long as the intact play's (a clip not cut), and
//     identical outside the frames around each damaged frame: with SBR up
//     to two frames after the first frame past it whose SBR data and stereo
//     parameters owe nothing to earlier frames (parametric stereo within
//     the decorrelator's last-bit residue), unless the damage took the
//     first frame or went unseen and brought another SBR header or grid in;
//   - the play ends.
// The parent process hands the clips to worker processes of this same test
// (DC_SECTOR_JOBS of them, one per core by default) and adds up their
// counts. DC_SECTOR_CLIPS (504 by default, 72 under ThreadSanitizer) sets
// how many; DC_SECTOR_SEED=N plays the clip of that seed alone and keeps it
// as /tmp/dc_sector_N.mp4. DC_SECTOR_PLANT plants a fault in what the judge
// sees of each damaged play, which must make it fail: "drop" drops the last
// picture, "shift" the first sound sample, "back" gives the second picture
// the first one's time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codecs/aac/aac_sbr_hook.h"
#include "codecs/aac/sbr_dec.h"
#include "spine_fakes.h"
#include "spine_fixture.h"
#include "tests/codecs/aac/aac_test_util.h"
#include "tests/support/files.h"
#include "tests/support/mp4_boxes.h"

namespace {

const char kMadeBy[] =
    " (the testdata_sector_damage setup makes it: "
    "tests/engine/data/make_sector_damage_sources.sh)";

#if defined(__SANITIZE_THREAD__)
const uint32_t kDefaultClips = 72;
#else
const uint32_t kDefaultClips = 504;
#endif

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// One sample of a source as FFmpeg reads it.
struct Sample {
    char track;  // 'v' or 'a'
    uint32_t ms;
    uint64_t pos;
    uint32_t size;
    bool key;
};

struct Source {
    std::string path, name;
    mp4box::Bytes bytes;
    std::vector<Sample> video, audio;  // each in decode order
    size_t mdatFrom = 0, mdatTo = 0;   // the media data's payload
    bool moovFirst = false;
    // SBR sound: per sound sample, '1' where its SBR data and stereo
    // parameters owe nothing to the samples before (empty without SBR).
    std::string standsAlone;
    bool ps = false;                 // parametric stereo
    int32_t rate = 0, channels = 0;  // the AudioSpecificConfig's
};

std::string Base(const std::string& path) {
    const size_t s = path.find_last_of('/');
    const std::string b = path.substr(s + 1);
    return b.substr(0, b.rfind('.'));
}

// The sound track's AudioSpecificConfig: its rate and channels (from the
// esds of the first mp4a entry).
bool SoundConfig(const mp4box::Bytes& b, int32_t* rate, int32_t* channels) {
    static const int32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                       22050, 16000, 12000, 11025, 8000,  7350};
    const std::string text(b.begin(), b.end());
    const size_t entry = text.find("mp4a");
    const size_t at = entry == std::string::npos ? entry : text.find("esds", entry);
    if (at == std::string::npos) return false;
    size_t i = at + 8;  // after the version and flags
    // A descriptor's tag, then its length in 7-bit groups; returns false
    // when the tag is not the one asked for.
    auto open = [&b, &i](uint8_t tag) {
        if (i >= b.size() || b[i] != tag) return false;
        ++i;
        while (i < b.size() && (b[i] & 0x80)) ++i;
        ++i;
        return i < b.size();
    };
    if (!open(3) || i + 3 > b.size()) return false;
    const uint8_t flags = b[i + 2];
    i += 3;
    if (flags & 0x80) i += 2;
    if ((flags & 0x40) && i < b.size()) i += 1 + b[i];
    if (flags & 0x20) i += 2;
    if (!open(4)) return false;
    i += 13;
    if (!open(5) || i + 2 > b.size()) return false;
    const int index = ((b[i] & 7) << 1) | (b[i + 1] >> 7);
    if (index >= 13) return false;
    *rate = kRates[index];
    *channels = (b[i + 1] >> 3) & 15;
    return true;
}

// Which sound samples of an SBR clip stand alone, by the decoder's own
// reading of the intact samples in order.
void ReadStandsAlone(Source* s) {
    if (s->audio.empty() || !SoundConfig(s->bytes, &s->rate, &s->channels)) return;
    aactest::Decoder dec(s->rate, 0, s->channels);
    std::string flags;
    for (size_t k = 0; k < s->audio.size(); ++k) {
        const Sample& m = s->audio[k];
        int32_t produced = 0;
        if (m.pos + m.size > s->bytes.size()) return;
        dec.Decode(s->bytes.data() + m.pos, (int32_t)m.size, &produced);
        // Each call synthesises the sample before the one it is given; the
        // last stays in the decoder.
        if (k > 0) flags += SbrFrameStandsAlone(dec.h->work->sbr) ? '1' : '0';
    }
    flags += '0';
    if (!dec.cfg.sbrPresent) return;
    s->standsAlone = flags;
    s->ps = dec.cfg.psPresent != 0;
}

// Damage that takes the stream's first frame, or that the decoder cannot
// see and that brings another SBR header or envelope grid in, may leave
// SBR sound apart from the intact play for good, in any decoder of the
// format (FFmpeg's too): the grid's slots and the header's bands set how
// far the noise generator runs, and a stream whose first frames are lost
// starts its SBR stage later. True when one of the damaged frames `audio`
// of `file` is such a frame: the damaged and the intact samples go through
// two decoders side by side, and each damaged frame read as good must leave
// the header and the grids the intact one leaves.
bool UnseenDamage(const Source& s, const mp4box::Bytes& file, const std::vector<size_t>& audio) {
    if (!audio.empty() && audio.front() == 0) return true;
    aactest::Decoder intact(s.rate, 0, s.channels), damaged(s.rate, 0, s.channels);
    std::vector<bool> seen(s.audio.size(), true);
    for (size_t j : audio)
        if (j < seen.size()) seen[j] = false;
    for (size_t k = 0; k < s.audio.size(); ++k) {
        const Sample& m = s.audio[k];
        if (m.pos + m.size > file.size() || m.pos + m.size > s.bytes.size()) break;
        int32_t produced = 0;
        intact.Decode(s.bytes.data() + m.pos, (int32_t)m.size, &produced);
        const int32_t r = damaged.Decode(file.data() + m.pos, (int32_t)m.size, &produced);
        if (!seen[k] && r != 0) seen[k] = true;  // found bad: the stage conceals it
        // The SBR stage has just read frame k - 1.
        if (k == 0 || seen[k - 1]) continue;
        const SbrDecoder* a = reinterpret_cast<const SbrDecoder*>(intact.h->work->sbr);
        const SbrDecoder* b = reinterpret_cast<const SbrDecoder*>(damaged.h->work->sbr);
        if (memcmp(&a->header, &b->header, sizeof(a->header)) != 0) return true;
        for (int c = 0; c < 2; ++c) {
            const SbrChannelFrame &x = a->ch[c].frame, &y = b->ch[c].frame;
            if (x.numEnv != y.numEnv ||
                memcmp(x.borders, y.borders, sizeof(x.borders[0]) * (size_t)(x.numEnv + 1)) != 0)
                return true;
        }
    }
    return false;
}

// The sources, or a text naming what is missing.
std::vector<Source> LoadSources(std::string* missing) {
    const std::string dir = std::string(DC_TESTDATA) + "/sector_damage";
    std::ifstream list(dir + "/sources.txt");
    std::vector<Source> out;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty()) continue;
        Source s;
        s.path = line;
        s.name = Base(line);
        if (!testsupport::ReadFileBytes(line, &s.bytes)) {
            *missing = "no " + line + kMadeBy;
            return {};
        }
        std::ifstream packets(dir + "/" + s.name + ".packets");
        std::string t;
        Sample m;
        int key = 0;
        while (packets >> t >> m.ms >> m.pos >> m.size >> key) {
            m.track = t[0];
            m.key = key != 0;
            (m.track == 'v' ? s.video : s.audio).push_back(m);
        }
        const std::vector<mp4box::Box> top = mp4box::Parse(s.bytes);
        const mp4box::Box* mdat = mp4box::Top(top, "mdat");
        const mp4box::Box* moov = mp4box::Top(top, "moov");
        if (!mdat || !moov || (s.video.empty() && s.audio.empty())) {
            *missing = "no samples or boxes of " + line + kMadeBy;
            return {};
        }
        s.mdatFrom = mdat->Payload();
        s.mdatTo = mdat->End();
        s.moovFirst = moov->at < mdat->at;
        ReadStandsAlone(&s);
        out.push_back(std::move(s));
    }
    if (out.empty()) *missing = "no " + dir + "/sources.txt" + kMadeBy;
    return out;
}

// The damage of one seed: the clip's bytes and a description.
struct Damaged {
    mp4box::Bytes file;
    std::string what;
    bool cut = false;
};

// Damage named by hand, played beside the random ones as seeds from
// kNamedSeed on: the sector that holds the start of a picture's sample
// filled with zeros (0) or with a copy (2) of the sector that holds the
// start of another picture's sample.
// Each named clip is held to its shape too: every picture of an undamaged
// sample is drawn, at its time, and is the intact play's outside
// [sampleMs, spoiledToMs), the pictures that refer to the damaged one.
struct Named {
    const char* source;
    uint32_t sampleMs;
    size_t sector;
    int kind;
    uint32_t fromMs;
    uint32_t spoiledToMs;
};
const Named kNamed[] = {
    // A B-picture taken by a sector of an earlier P-picture: the P-picture
    // must not be decoded from it, nor anything after it.
    {"sd_mpeg4_bframes", 2933, 4096, 2, 1400, 2934},
    {"sd_mpeg4_bframes", 1433, 512, 2, 1400, 1467},
    // Each sample of H.263 is one picture, whatever start codes a copy
    // puts inside it.
    {"INFI_20240315_093011", 3067, 4096, 2, 2000, 4000},
    // The key picture's start lost: the picture before it is still shown.
    {"EVT_20240315_093015", 3000, 512, 0, 0, 4000},
};
const uint32_t kNamedSeed = 1000000;

const Sample* VideoAt(const Source& s, uint32_t ms) {
    for (const Sample& m : s.video)
        if (m.ms == ms) return &m;
    return nullptr;
}

Damaged Damage(const Source& s, uint32_t seed) {
    Damaged d;
    if (seed >= kNamedSeed) {
        const Named& n = kNamed[seed - kNamedSeed];
        const Sample* at = VideoAt(s, n.sampleMs);
        const Sample* from = VideoAt(s, n.fromMs);
        d.file = s.bytes;
        if (!at || !from) {
            d.what = "no sample at " + std::to_string(n.sampleMs) + " ms";
            return d;
        }
        const size_t to = size_t(at->pos) / n.sector * n.sector,
                     other = size_t(from->pos) / n.sector * n.sector;
        for (size_t k = 0; k < n.sector && to + k < d.file.size(); ++k)
            d.file[to + k] = n.kind == 0 ? 0 : s.bytes[other + k];
        d.what = std::to_string(n.sector) + " bytes at " + std::to_string(to) +
                 " (the picture at " + std::to_string(n.sampleMs) + " ms) " +
                 (n.kind == 0 ? "zeros"
                              : "copied from the picture at " + std::to_string(n.fromMs) + " ms");
        return d;
    }
    std::mt19937 r(seed * 2654435761u + 17);
    auto below = [&r](uint64_t n) { return n ? uint64_t(r()) % n : 0; };
    d.file = s.bytes;
    std::ostringstream what;
    // A cut, where the movie box comes first (else the clip cannot open at
    // all: a refusal, not damage to judge), in one clip of six.
    if (s.moovFirst && below(6) == 0) {
        const size_t at = s.mdatFrom + 4096 + size_t(below(s.mdatTo - s.mdatFrom - 4096));
        d.file.resize(at);
        d.cut = true;
        what << "cut at " << at;
        d.what = what.str();
        return d;
    }
    const int runs = 1 + int(below(3));
    for (int i = 0; i < runs; ++i) {
        const size_t sector = below(2) ? 4096 : 512;
        // A sector of the card that overlaps the media data.
        const size_t first = s.mdatFrom / sector, last = (s.mdatTo - 1) / sector;
        const size_t at = (first + size_t(below(last - first + 1))) * sector;
        const size_t from = std::max(at, s.mdatFrom), to = std::min(at + sector, s.mdatTo);
        const int kind = int(below(4));
        if (i) what << ", ";
        what << sector << " bytes at " << at << " ";
        if (kind == 0) {
            std::fill(d.file.begin() + from, d.file.begin() + to, 0);
            what << "zeros";
        } else if (kind == 1) {
            std::fill(d.file.begin() + from, d.file.begin() + to, 0xFF);
            what << "0xFF";
        } else if (kind == 2) {
            const size_t other = size_t(below(s.bytes.size() / sector)) * sector;
            for (size_t k = from; k < to; ++k)
                if (other + (k - at) < s.bytes.size()) d.file[k] = s.bytes[other + (k - at)];
            what << "copied from " << other;
        } else {
            const int flips = 1 + int(below(8));
            for (int k = 0; k < flips; ++k)
                d.file[from + size_t(below(to - from))] ^= uint8_t(1u << below(8));
            what << flips << " bits flipped";
        }
    }
    d.what = what.str();
    return d;
}

// Whether the damaged file changed or lost any byte of the sample.
bool Touched(const Source& s, const Damaged& d, const Sample& m) {
    if (m.pos + m.size > d.file.size()) return true;
    return !std::equal(d.file.begin() + ptrdiff_t(m.pos),
                       d.file.begin() + ptrdiff_t(m.pos + m.size),
                       s.bytes.begin() + ptrdiff_t(m.pos));
}

// ---- a play through the engine

struct Picture {
    uint32_t ms, checksum;
    bool operator==(const Picture& o) const { return ms == o.ms && checksum == o.checksum; }
};

struct Play {
    bool ended = false, refused = false;
    std::string how;  // why it did not end
    std::vector<Picture> pictures;
    std::vector<int16_t> sound;  // every channel's samples, a channel after the other per write
    uint32_t channels = 0;
};

// What the outputs were given, until the play ends.
struct Recorder {
    std::mutex lock;
    Play* play = nullptr;
    static Recorder& Now() {
        static Recorder r;
        return r;
    }
    static const DisplayDevice* Display() {
        static const DisplayDevice ops = [] {
            DisplayDevice o = *RecordingDisplay::Ops();
            o.Draw = [](VideoRenderer* r, const DecodedFrame* f) -> int32_t {
                const uint32_t sum = RecordingDisplay::Checksum(f, r->width, r->height);
                Recorder& rec = Now();
                std::lock_guard<std::mutex> g(rec.lock);
                if (rec.play) rec.play->pictures.push_back({f->time, sum});
                return 0;
            };
            return o;
        }();
        return &ops;
    }
    static const AudioOutputDevice* Audio() {
        static const AudioOutputDevice ops = [] {
            AudioOutputDevice o = *SimAudioDevice::Ops();
            o.Write = [](AudioRenderer* r, const int16_t* a, const int16_t* b, uint32_t n) {
                Recorder& rec = Now();
                {
                    std::lock_guard<std::mutex> g(rec.lock);
                    if (rec.play && a && n) {
                        std::vector<int16_t>& s = rec.play->sound;
                        rec.play->channels = r->outChannels;
                        if (!b) {
                            s.insert(s.end(), a, a + size_t(n) * r->outChannels);
                        } else {
                            // Interleaved as one block would be.
                            for (uint32_t i = 0; i < n; ++i) {
                                s.push_back(a[i]);
                                s.push_back(b[i]);
                            }
                        }
                    }
                }
                return SimAudioDevice::Ops()->Write(r, a, b, n);
            };
            return o;
        }();
        return &ops;
    }
};

Play PlayClip(const std::string& path, uint32_t lengthMs) {
    Play out;
    const std::u16string name(path.begin(), path.end());
    Observer obs;
    RecordingDisplay display;
    SimAudioDevice audio;
    RecordingDisplay::Current() = &display;
    SimAudioDevice::Current() = &audio;
    audio.now = [] { return sim::Now(); };
    {
        std::lock_guard<std::mutex> g(Recorder::Now().lock);
        Recorder::Now().play = &out;
    }
    VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, Recorder::Display());
    AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, Recorder::Audio());
    PlayerContext* player = CreateSpinePlayer(&obs, name.c_str());
    if (!player) {
        out.how = "no player";
        return out;
    }
    // The time waits for the pictures and the sound, as in the spine tests,
    // so that a busy machine drops no picture as late.
    sim::Speed() = 16;
    sim::Pacer pacer;
    std::vector<sim::Pacer::Rule> rules = {PictureRule(player, &display, 0xFFFFFFFFu)};
    for (const sim::Pacer::Rule& r : SoundRules(player, &audio, 60, 100)) rules.push_back(r);
    pacer.Start(rules);
    PlayerOpenParams p = {};
    p.fileName = name.c_str();
    // Without the rewind at the end, the end of the file ends the play
    // (the ended callback), and no picture is drawn after it.
    p.rewindAtEnd = 0;
    if (Player_Open(player, &p) != 1) out.how = "the open was refused";
    const uint32_t bound = 2 * std::max(lengthMs, 1000u) + 10000;
    uint32_t lastState = 0xFFFFFFFFu, lastClock = 0xFFFFFFFFu;
    auto lastMove = std::chrono::steady_clock::now();
    while (out.how.empty()) {
        {
            std::lock_guard<std::mutex> g(obs.lock);
            if (obs.ended > 0) {
                out.ended = true;
                out.refused = obs.opened == 0;
                break;
            }
        }
        PlayerPlaybackInfo pi = {};
        Player_GetPlaybackInfo(player, &pi);
        const uint32_t state = player->state;
        if (pi.clockMs > bound) out.how = "ran on to " + std::to_string(pi.clockMs) + " ms";
        const auto now = std::chrono::steady_clock::now();
        if (state != lastState || pi.clockMs != lastClock) lastMove = now;
        if (now - lastMove > std::chrono::seconds(20))
            out.how =
                "stood at " + std::to_string(pi.clockMs) + " ms in state " + std::to_string(state);
        lastState = state;
        lastClock = pi.clockMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    {
        std::lock_guard<std::mutex> g(Recorder::Now().lock);
        Recorder::Now().play = nullptr;
    }
    pacer.Stop();
    Player_Destroy(player);
    VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, nullptr);
    AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, nullptr);
    RecordingDisplay::Current() = nullptr;
    SimAudioDevice::Current() = nullptr;
    return out;
}

// ---- the judge

enum Check {
    kBefore,
    kAfterKey,
    kNotOverSamples,
    kRising,
    kSoundLength,
    kSoundAfter,
    kEnded,
    kShape,
    kChecks
};
const char* const kCheckNames[] = {"identical before the damage",
                                   "identical from the key picture after it",
                                   "no more pictures than samples",
                                   "times only rise",
                                   "sound as long as the intact play's",
                                   "sound identical away from the damaged frames",
                                   "ended",
                                   "a named clip's shape"};

// Each check: 1 held, 0 failed, -1 does not apply; a line of why for each
// failure.
struct Verdict {
    int check[kChecks];
    std::string why;
};

// Applies the planted fault to what the judge sees.
void Plant(Play* p, const std::string& plant) {
    if (plant == "drop" && !p->pictures.empty()) p->pictures.pop_back();
    if (plant == "shift" && !p->sound.empty()) p->sound.erase(p->sound.begin());
    if (plant == "back" && p->pictures.size() >= 2) p->pictures[1].ms = p->pictures[0].ms;
}

std::string PictureText(const std::vector<Picture>& v, size_t i) {
    return i < v.size() ? std::to_string(v[i].ms) + " ms" : std::string("none");
}

Verdict Judge(const Source& s, const Damaged& d, const Play& intact, const Play& play,
              const Named* named) {
    Verdict v;
    std::fill(v.check, v.check + kChecks, -1);
    std::ostringstream why;
    v.check[kEnded] = play.ended;
    if (!play.ended) why << " the play did not end: " << play.how << ";";
    // The damaged samples of each track, by their place in decode order.
    std::vector<size_t> video, audio;
    for (size_t i = 0; i < s.video.size(); ++i)
        if (Touched(s, d, s.video[i])) video.push_back(i);
    for (size_t i = 0; i < s.audio.size(); ++i)
        if (Touched(s, d, s.audio[i])) audio.push_back(i);
    if (!play.ended || play.refused) {
        v.why = why.str();
        return v;
    }

    // Before the damage: the pictures shown before any picture decoded from
    // the first damaged sample or after it, and before the picture of the
    // sample ahead of it, which a decoder that reorders holds back until
    // the next picture (a damaged one) releases it. (The named clips hold
    // that picture to its time too.)
    uint32_t before = 0xFFFFFFFFu;
    if (!video.empty())
        for (size_t i = video.front() > 0 ? video.front() - 1 : 0; i < s.video.size(); ++i)
            before = std::min(before, s.video[i].ms);
    size_t n = 0;
    while (n < intact.pictures.size() && intact.pictures[n].ms + 1 < before) ++n;
    bool same = play.pictures.size() >= n &&
                std::equal(intact.pictures.begin(), intact.pictures.begin() + ptrdiff_t(n),
                           play.pictures.begin());
    if (video.empty()) same = same && play.pictures == intact.pictures;
    v.check[kBefore] = same;
    if (!same) {
        size_t k = 0;
        while (k < n && k < play.pictures.size() && play.pictures[k] == intact.pictures[k]) ++k;
        why << " picture " << k << " differs before the damage (intact "
            << PictureText(intact.pictures, k) << ", damaged " << PictureText(play.pictures, k)
            << ");";
    }
    // From the first clean key picture after the last damaged sample.
    if (!video.empty()) {
        size_t k = video.back() + 1;
        while (k < s.video.size() && !s.video[k].key) ++k;
        if (k < s.video.size() && !d.cut) {
            const uint32_t from = s.video[k].ms;
            auto tail = [from](const std::vector<Picture>& p) {
                std::vector<Picture> t;
                for (const Picture& x : p)
                    if (x.ms + 1 >= from) t.push_back(x);
                return t;
            };
            const std::vector<Picture> a = tail(intact.pictures), b = tail(play.pictures);
            v.check[kAfterKey] = a == b;
            if (a != b) {
                size_t i = 0;
                while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
                why << " from the key picture at " << from << " ms, picture " << i
                    << " differs (intact " << PictureText(a, i) << ", damaged " << PictureText(b, i)
                    << "; " << a.size() << " against " << b.size() << ");";
            }
        }
    }
    if (named) {
        std::map<uint32_t, uint32_t> drawn;
        for (const Picture& x : play.pictures) drawn[x.ms] = x.checksum;
        std::vector<bool> damaged(s.video.size(), false);
        for (size_t i : video) damaged[i] = true;
        v.check[kShape] = 1;
        for (const Picture& x : intact.pictures) {
            bool own = false;  // the picture of a damaged sample
            for (size_t i = 0; i < s.video.size(); ++i)
                own = own || (damaged[i] && s.video[i].ms / 10 == x.ms / 10);
            if (own) continue;
            const bool spoiled = x.ms + 1 >= named->sampleMs && x.ms < named->spoiledToMs;
            if (!drawn.count(x.ms) || (!spoiled && drawn[x.ms] != x.checksum)) {
                v.check[kShape] = 0;
                why << " the picture at " << x.ms << " ms is "
                    << (drawn.count(x.ms) ? "wrong" : "not drawn") << ";";
                break;
            }
        }
    }
    // A packed stream's sample may hold two pictures: there its intact play
    // sets the bound.
    v.check[kNotOverSamples] =
        play.pictures.size() <= std::max(s.video.size(), intact.pictures.size());
    if (!v.check[kNotOverSamples])
        why << " " << play.pictures.size() << " pictures for " << s.video.size() << " samples;";
    v.check[kRising] = 1;
    for (size_t i = 1; i < play.pictures.size(); ++i)
        if (play.pictures[i].ms <= play.pictures[i - 1].ms) {
            v.check[kRising] = 0;
            why << " picture " << i << " at " << play.pictures[i].ms << " ms after one at "
                << play.pictures[i - 1].ms << " ms;";
            break;
        }

    // The sound, where the clip has some.
    if (!s.audio.empty() && !intact.sound.empty()) {
        const size_t ch = std::max(1u, intact.channels);
        const size_t total = intact.sound.size() / ch;
        if (!d.cut) {
            v.check[kSoundLength] = play.sound.size() == intact.sound.size();
            if (!v.check[kSoundLength])
                why << " " << play.sound.size() / ch << " sound samples where the intact play has "
                    << total << ";";
        }
        // A frame's samples by its place; a damaged frame may change the
        // frame before it (the decoder's delay) and the two after it.
        // The samples of a frame: 1,024 (2,048 with SBR), which the sound's
        // length per frame shows (a frame fewer is output than read: the
        // decoder's delay).
        size_t frame = 1024;
        for (size_t f : {960, 1024, 1920, 2048})
            if (std::abs(double(f) - double(total) / double(s.audio.size())) <
                std::abs(double(frame) - double(total) / double(s.audio.size())))
                frame = f;
        // SBR sound (2,048 samples a frame) carries envelopes, noise floors
        // and stereo parameters coded against the frame before: after a
        // damaged frame it is held to the intact play from the first frame
        // that owes nothing to earlier ones, two frames on (as the AAC-LC
        // frames, the frame before it still shapes the filterbanks), and
        // with parametric stereo within the decorrelator's last-bit residue
        // (tests/codecs/aac/aac_damage_test.py tells it).
        const bool sbr = frame >= 1920;
        const bool unseen = sbr && UnseenDamage(s, d.file, audio);
        if (sbr && s.standsAlone.size() != s.audio.size()) {
            v.check[kSoundAfter] = 0;
            why << " SBR sound without the frames that stand alone;";
        }
        std::vector<bool> free(total, true);
        size_t end = total;
        if (d.cut && !audio.empty())
            end = std::min(total, (audio.front() > 0 ? audio.front() - 1 : 0) * frame);
        for (size_t j : audio) {
            size_t back = j;
            if (sbr) {
                back = s.standsAlone.size();
                for (size_t k = j + 1; k < s.standsAlone.size() && back == s.standsAlone.size();
                     ++k)
                    if (s.standsAlone[k] == '1') back = k;
            }
            const size_t from = (j > 0 ? j - 1 : 0) * frame;
            const size_t to = std::min(total, (back + 3) * frame);
            for (size_t i = from; i < to; ++i) free[i] = false;
        }
        const int steps = sbr && s.ps ? 3 : 0;
        size_t first = SIZE_MAX, off = 0, judged = 0;
        for (size_t i = 0; i < end && first == SIZE_MAX; ++i) {
            if (!free[i]) continue;
            ++judged;
            for (size_t c = 0; c < ch; ++c) {
                const size_t at = i * ch + c;
                if (at >= play.sound.size()) {
                    first = i;
                } else if (play.sound[at] != intact.sound[at]) {
                    ++off;
                    if (std::abs(play.sound[at] - intact.sound[at]) > steps) first = i;
                }
            }
        }
        // One sample in 100 at most off by the residue.
        if (first == SIZE_MAX && off * 100 > judged * ch) first = end;
        if (v.check[kSoundAfter] != 0) v.check[kSoundAfter] = first == SIZE_MAX;
        if (unseen) v.check[kSoundAfter] = -1;
        if (first != SIZE_MAX && !unseen) {
            why << " the sound differs at sample " << first << " (frame "
                << first / std::max<size_t>(frame, 1) << " of " << s.audio.size()
                << "; damaged frames";
            for (size_t j : audio) why << " " << j;
            why << "; " << off << " samples off);";
        }
    }
    v.why = why.str();
    return v;
}

// ---- workers

// The play of each intact source, made once per worker, with a digest that
// the parent compares across workers (the intact play must not depend on
// the machine's load).
uint32_t Digest(const Play& p) {
    uint32_t h = 2166136261u;
    auto add = [&h](uint32_t x) { h = (h ^ x) * 16777619u; };
    for (const Picture& x : p.pictures) {
        add(x.ms);
        add(x.checksum);
    }
    for (int16_t x : p.sound) add(uint16_t(x));
    return h;
}

size_t SourceOf(const std::vector<Source>& sources, uint32_t seed) {
    if (seed < kNamedSeed) return seed % sources.size();
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].name == kNamed[seed - kNamedSeed].source) return i;
    return 0;
}

uint32_t LengthMs(const Source& s) {
    uint32_t ms = 0;
    for (const Sample& m : s.video) ms = std::max(ms, m.ms);
    for (const Sample& m : s.audio) ms = std::max(ms, m.ms);
    return ms + 100;
}

// Plays the seeds given and prints, per clip, "clip SEED SOURCE: DAMAGE",
// then "verdict SEED C0 ... C6" with each check's value, and "why SEED ..."
// for a failure; per intact source "intact SOURCE DIGEST PICTURES SAMPLES".
void RunWorker(const std::vector<uint32_t>& seeds, const std::string& dir) {
    std::string missing;
    const std::vector<Source> sources = LoadSources(&missing);
    ASSERT_TRUE(missing.empty()) << missing;
    const std::string plant = Env("DC_SECTOR_PLANT");
    std::map<size_t, Play> intact;
    const std::string clipPath = dir + "/clip_" + std::to_string(getpid()) + ".mp4";
    for (uint32_t seed : seeds) {
        const size_t si = SourceOf(sources, seed);
        const Source& s = sources[si];
        if (!intact.count(si)) {
            Play p = PlayClip(s.path, LengthMs(s));
            std::printf("intact %s %08x %zu %zu%s\n", s.name.c_str(), Digest(p), p.pictures.size(),
                        p.sound.size(), p.ended ? "" : " (did not end)");
            intact[si] = std::move(p);
        }
        const Damaged d = Damage(s, seed);
        std::printf("clip %u %s: %s\n", seed, s.name.c_str(), d.what.c_str());
        std::fflush(stdout);
        {
            std::ofstream f(clipPath, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(d.file.data()), std::streamsize(d.file.size()));
        }
        Play p = PlayClip(clipPath, LengthMs(s));
        if (seeds.size() == 1) {
            // One clip alone: its pictures, each marked with whether the
            // intact play drew the same picture at that time.
            std::map<uint32_t, uint32_t> same;
            for (const Picture& x : intact[si].pictures) same[x.ms] = x.checksum;
            std::printf("pictures:");
            for (const Picture& x : p.pictures)
                std::printf(" %u%s", x.ms,
                            same.count(x.ms) ? (same[x.ms] == x.checksum ? "" : "x") : "+");
            std::printf("\n");
        }
        Plant(&p, plant);
        const Verdict v =
            Judge(s, d, intact[si], p, seed >= kNamedSeed ? &kNamed[seed - kNamedSeed] : nullptr);
        std::printf("verdict %u", seed);
        for (int c = 0; c < kChecks; ++c) std::printf(" %d", v.check[c]);
        std::printf("\n");
        if (!v.why.empty())
            std::printf("why %u %s: %s:%s\n", seed, s.name.c_str(), d.what.c_str(), v.why.c_str());
        std::fflush(stdout);
    }
    std::remove(clipPath.c_str());
    std::printf("done\n");
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PlayerSectorDamageTest, DamagedClipsPlayAsTheirIntactPlayAwayFromTheDamage) {
    const std::string worker = Env("DC_SECTOR_WORKER");  // "DIR SEED SEED ..."
    if (!worker.empty()) {
        std::istringstream w(worker);
        std::string dir;
        w >> dir;
        std::vector<uint32_t> seeds;
        for (uint32_t x; w >> x;) seeds.push_back(x);
        RunWorker(seeds, dir);
        return;
    }
    std::string missing;
    const std::vector<Source> sources = LoadSources(&missing);
    ASSERT_TRUE(missing.empty()) << missing;
    const uint32_t alone = EnvNumber("DC_SECTOR_SEED", 0);
    const uint32_t clips = alone ? 1 : EnvNumber("DC_SECTOR_CLIPS", kDefaultClips);
    if (alone) {
        const Damaged d = Damage(sources[SourceOf(sources, alone)], alone);
        std::ofstream f("/tmp/dc_sector_" + std::to_string(alone) + ".mp4", std::ios::binary);
        f.write(reinterpret_cast<const char*>(d.file.data()), std::streamsize(d.file.size()));
    }
    uint32_t jobs = EnvNumber("DC_SECTOR_JOBS", std::max(1u, std::thread::hardware_concurrency()));
    jobs = std::max(1u, std::min(jobs, clips));
    char dirTemplate[] = "/tmp/dc_sector_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dirTemplate));
    const std::string dir = dirTemplate;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Each worker takes a stretch of the seeds ordered by source, so that
    // it plays few intact sources.
    std::vector<uint32_t> seeds;
    for (uint32_t i = 0; i < clips; ++i) seeds.push_back(alone ? alone : i + 1);
    if (!alone)
        for (uint32_t i = 0; i < sizeof kNamed / sizeof kNamed[0]; ++i)
            seeds.push_back(kNamedSeed + i);
    std::stable_sort(seeds.begin(), seeds.end(), [&sources](uint32_t a, uint32_t b) {
        return SourceOf(sources, a) < SourceOf(sources, b);
    });
    const uint32_t total = uint32_t(seeds.size());
    std::vector<std::vector<uint32_t>> work(jobs);
    for (uint32_t k = 0; k < jobs; ++k)
        work[k].assign(seeds.begin() + k * total / jobs, seeds.begin() + (k + 1) * total / jobs);
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    std::vector<int> results(jobs, 0);
    for (uint32_t k = 0; k < jobs; ++k) {
        threads.emplace_back([&, k] {
            std::string list = dir;
            for (uint32_t s : work[k]) list += " " + std::to_string(s);
            const std::string command = "DC_SECTOR_WORKER='" + list + "' '" + self +
                                        "' --gtest_filter=PlayerSectorDamageTest.* >'" + dir +
                                        "/run_" + std::to_string(k) + ".log' 2>&1";
            results[k] = work[k].empty() ? 0 : std::system(command.c_str());
        });
    }
    for (std::thread& t : threads) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    uint32_t held[kChecks] = {}, applied[kChecks] = {}, judged = 0, failedClips = 0;
    std::map<std::string, std::string> digests;
    std::vector<std::string> whys;
    for (uint32_t k = 0; k < jobs; ++k) {
        if (work[k].empty()) continue;
        const std::string log = dir + "/run_" + std::to_string(k) + ".log";
        std::istringstream text(ReadText(log));
        std::string line, lastClip;
        bool done = false;
        while (std::getline(text, line)) {
            std::istringstream l(line);
            std::string word;
            l >> word;
            if (word == "clip") lastClip = line.substr(5);
            if (word == "done") done = true;
            if (word == "why") whys.push_back(line.substr(4));
            if (word == "pictures:") std::printf("%s\n", line.c_str());
            if (word == "intact") {
                std::string name, digest;
                l >> name >> digest;
                std::string rest;
                std::getline(l, rest);
                if (digests.count(name) && digests[name] != digest + rest)
                    ADD_FAILURE() << "the intact play of " << name
                                  << " differs between workers: " << digests[name] << " and "
                                  << digest << rest;
                digests[name] = digest + rest;
            }
            if (word == "verdict") {
                uint32_t seed;
                l >> seed;
                bool ok = true;
                for (int c = 0; c < kChecks; ++c) {
                    int x = -1;
                    l >> x;
                    if (x < 0) continue;
                    ++applied[c];
                    held[c] += uint32_t(x);
                    ok = ok && x == 1;
                }
                ++judged;
                failedClips += !ok;
            }
        }
        EXPECT_TRUE(done && results[k] == 0) << "a worker ended early (exit " << results[k]
                                             << "), at clip " << lastClip << "; its output:\n"
                                             << ReadText(log);
        std::remove(log.c_str());
    }
    rmdir(dir.c_str());
    std::printf("sector damage: %u clips judged in %.0f s (%u workers), %u fail\n", judged, seconds,
                jobs, failedClips);
    for (int c = 0; c < kChecks; ++c)
        std::printf("  %-48s %u of %u\n", kCheckNames[c], held[c], applied[c]);
    for (const auto& d : digests)
        std::printf("  intact %s: %s\n", d.first.c_str(), d.second.c_str());
    for (const std::string& w : whys) std::printf("  %s\n", w.c_str());
    if (!Env("DC_SECTOR_PLANT").empty())
        std::printf("sector damage judge: %u of %u clips fail with the planted fault\n",
                    failedClips, judged);
    EXPECT_EQ(total, judged);
    for (int c = 0; c < kChecks; ++c) EXPECT_EQ(applied[c], held[c]) << kCheckNames[c];
}

}  // namespace
