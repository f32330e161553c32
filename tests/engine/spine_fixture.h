// The fixture of the whole-spine tests: a player with recording callbacks,
// a recording display and an audio output on the simulated clock. Include
// after spine_fakes.h.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <utility>

#include "recording_display.h"
#include "sim_audio_device.h"

const char16_t kName[] = u"clip.mp4";

struct Observer {
    std::mutex lock;
    PlayerContext* player = nullptr;
    const char16_t* name = nullptr;
    int opened = 0, ended = 0;
    MediaInfoSummary summary = {};
    uint32_t duration = 0;
    int textSamples = 0;
    std::vector<uint32_t> states;  // engine state at each status callback
    std::vector<uint32_t> positions;
    std::vector<uint32_t> errors;
    // Called on the status thread at each status callback, once set.
    std::function<void(PlayerContext*, const PlayerStatus&)> onStatus;
    void SetOnStatus(std::function<void(PlayerContext*, const PlayerStatus&)> f) {
        std::lock_guard<std::mutex> g(lock);
        onStatus = std::move(f);
    }

    static void OnOpened(void* u) {
        Observer* o = static_cast<Observer*>(u);
        PlayerOpenParams p = {};
        p.fileName = o->name;
        MediaInfoSummary s;
        Player_GetMediaInfo(&p, &s, nullptr);
        PlayerStatus st;
        Player_GetStatus(o->player, &st);
        uint8_t buf[1024];
        int n = 0;
        for (; n < 1024; ++n) {
            uint32_t len = sizeof buf, t = 0;
            if (Player_ReadTextSample(o->player, buf, &len, &t) < 0) break;
        }
        Player_Seek(o->player, 0, 0);  // refused at this moment
        std::lock_guard<std::mutex> g(o->lock);
        o->opened++;
        o->summary = s;
        o->duration = s.duration;
        o->textSamples = n;
    }
    static void OnStatus(void* u) {
        Observer* o = static_cast<Observer*>(u);
        PlayerStatus st;
        Player_GetStatus(o->player, &st);
        std::function<void(PlayerContext*, const PlayerStatus&)> hook;
        {
            std::lock_guard<std::mutex> g(o->lock);
            hook = o->onStatus;
        }
        if (hook) hook(o->player, st);
        std::lock_guard<std::mutex> g(o->lock);
        o->states.push_back(st.state);
        o->positions.push_back(st.positionMs);
        if (st.lastError) o->errors.push_back(st.lastError);
    }
    static void OnEnded(void* u) {
        Observer* o = static_cast<Observer*>(u);
        std::lock_guard<std::mutex> g(o->lock);
        o->ended++;
    }
    bool Saw(uint32_t state) {
        std::lock_guard<std::mutex> g(lock);
        for (uint32_t s : states)
            if (s == state) return true;
        return false;
    }
    // Where play went on after the state at index `from` (a seek's, say):
    // the position of the first playing status after the play that
    // starts it again; false while none has come.
    bool ResumedAt(size_t from, uint32_t* positionMs) {
        std::lock_guard<std::mutex> g(lock);
        size_t i = from;
        while (i < states.size() && states[i] != PLAYER_STATE_PLAY) ++i;
        while (i < states.size() && states[i] != PLAYER_STATE_PLAYING) ++i;
        if (i == states.size()) return false;
        *positionMs = positions[i];
        return true;
    }
    // The states reported so far, each with the position where it began
    // ("7@0 8@1500 9@1500 "), for failure messages.
    std::string StateList() {
        std::lock_guard<std::mutex> g(lock);
        std::string s;
        for (size_t i = 0; i < states.size(); ++i)
            if (i == 0 || states[i] != states[i - 1])
                s += std::to_string(states[i]) + "@" + std::to_string(positions[i]) + " ";
        return s;
    }
};

// Rules that make the simulated time wait for the sound (see sim::Pacer):
// while the output's thread has yet to play up to the time by more than
// `lagMs`, and while the clip plays and the output holds less than
// `aheadMs` of a sound that has not ended (the audio path keeps it fuller
// where it keeps up), so that a loaded machine that runs the output or the
// audio path late makes the sound late, never the clock without it.
inline std::vector<sim::Pacer::Rule> SoundRules(PlayerContext* player, SimAudioDevice* audio,
                                                uint32_t lagMs, uint32_t aheadMs) {
    return {
        {[audio, lagMs] { return audio->LagMs() > lagMs; },
         [audio] { return uint64_t(audio->LastTick()); }},
        {[player, audio, aheadMs] {
             return player->state == PLAYER_STATE_PLAYING && player->hasAudio &&
                    !player->audioEnded && audio->IsOpen() && audio->QueuedMs() < aheadMs;
         },
         [player, audio] { return audio->Written() * 2 + player->audioEnded; }},
    };
}

// The picture rule (sim::Pacer::PictureRule), whose progress is also each
// picture drawn: pictures whose times do not move on (damaged ones all at
// 0, say) still keep the time waiting while they come.
inline sim::Pacer::Rule PictureRule(PlayerContext* player, RecordingDisplay* display,
                                    uint32_t lastPictureMs) {
    sim::Pacer::Rule r = sim::Pacer::PictureRule(player, lastPictureMs);
    return {r.holds, [player, display] {
                return uint64_t(player->lastPictureMs.load()) << 32 | display->Count();
            }};
}

// A player as the spine tests make it: the observer's callbacks, the
// simulated tick count, the thread creator that can be told to fail, and
// the outputs registered as DirectDraw and the wave output. Null when the
// player cannot be made.
inline PlayerContext* CreateSpinePlayer(Observer* obs, const char16_t* name) {
    PlayerCreateConfig cfg = {
        Observer::OnOpened, Observer::OnEnded, Observer::OnStatus, obs, 0, 0, 0, 0};
    PlayerContext* player = Player_Create(&cfg);
    if (!player) return nullptr;
    obs->player = player;
    obs->name = name;
    player->clockTick = sim::Tick;
    player->createThread = FailingCreateThread;
    VideoOutConfig v = {};
    v.flags = 0x3;
    v.fields[0] = VIDEO_DEVICE_DDRAW;
    v.fields[1] = 0x1001;
    Player_SetVideoConfig(player, &v);
    AudioOutConfig a = {};
    a.flags = 0x3;
    a.fields[0] = AUDIO_DEVICE_WAVEOUT;
    a.fields[1] = 0xFFFFFFFF;
    Player_SetAudioConfig(player, &a);
    return player;
}

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override {
        clip::Current() = clip::Spec();
        clip::Fill() = 100;
        sim::Speed() = 4;
        RecordingDisplay::Current() = &display;
        SimAudioDevice::Current() = &audio;
        audio.now = [] { return sim::Now(); };
        VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, RecordingDisplay::Ops());
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, SimAudioDevice::Ops());
        player = CreateSpinePlayer(&obs, name);
        ASSERT_NE(nullptr, player);
        display.clockNow = [](void* p) {
            return Clock_GetTime(static_cast<PlayerContext*>(p)->clock);
        };
        display.clockArg = player;
    }
    void TearDown() override {
        pacer.Stop();
        if (player) DestroyWithin(5000);
        VideoRenderer_RegisterDevice(VIDEO_DEVICE_DDRAW, nullptr);
        AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, nullptr);
    }
    void DestroyWithin(int ms) {
        pacer.Stop();
        auto f = std::async(std::launch::async, [this] { Player_Destroy(player); });
        ASSERT_EQ(std::future_status::ready, f.wait_for(std::chrono::milliseconds(ms)))
            << "Player_Destroy hung";
        player = nullptr;
    }
    // From here on the simulated time waits for the video path (sim::Pacer)
    // until the picture at `lastPictureMs` has been decoded (by default the
    // last picture of the generated clip), and for the sound while the
    // test's output plays it. The output may lag the time by a few of its
    // own loop's turns; the audio path, where it keeps up, keeps half a
    // second and more in it.
    static constexpr uint32_t kOutputLagMs = 60, kSoundAheadMs = 100;
    void PaceWithVideo(uint32_t lastPictureMs) {
        std::vector<sim::Pacer::Rule> rules = {PictureRule(player, &display, lastPictureMs)};
        for (const sim::Pacer::Rule& r : SoundRules(player, &audio, kOutputLagMs, kSoundAheadMs))
            rules.push_back(r);
        pacer.Start(rules);
    }
    void PaceWithVideo() {
        const clip::Spec& s = clip::Current();
        PaceWithVideo((s.durationMs / s.frameMs - 1) * s.frameMs);
    }
    int Open(uint32_t rewind = 1) {
        PlayerOpenParams p = {};
        p.fileName = name;
        p.rewindAtEnd = rewind;
        return Player_Open(player, &p);
    }
    // Polls leave the last error to the status callback, which records it.
    uint32_t State() {
        PlayerStatus st;
        Player_PeekStatus(player, &st);
        return st.state;
    }
    uint32_t Position() {
        PlayerStatus st;
        Player_PeekStatus(player, &st);
        return st.positionMs;
    }
    // Waits (real time) until `pred` holds.
    template <class F>
    bool WaitFor(F pred, int ms = 5000) {
        for (int i = 0; i < ms; i += 5) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }
    const char16_t* name = kName;
    Observer obs;
    RecordingDisplay display;
    SimAudioDevice audio;
    PlayerContext* player = nullptr;
    sim::Pacer pacer;
};
