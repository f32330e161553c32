// The player controller against a fake engine and a recording window port:
// open rules, seeking, volume, speed, time text, the state mapping, the range
// end, the close that must not hang, the samples read at open and the
// per-frame records.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/player_ctrl.h"
#include "engine/player_result.h"

namespace {

struct FakeEngine {
    std::vector<std::string> calls;
    PlayerCreateConfig config = {};
    PlayerOpenParams opened = {};
    std::u16string openName;
    uint32_t seekPos = 0, seekExact = 0;
    // The serial of the seek taken last, and of the one carried out last.
    uint32_t seekSerial = 0, seekDone = 0;
    uint32_t speed = 0;
    AudioOutConfig audio = {};
    VideoOutConfig video = {};
    PlayerStatus status = {};
    uint32_t state = PLAYER_STATE_IDLE;  // what getState answers
    MediaInfoSummary info = {};
    std::vector<std::pair<uint32_t, std::string>> samples;
    size_t nextSample = 0;
    FrameTextCallback textCallback = nullptr;
    int pumpsUntilIdle = 0;  // after a stop, the engine rests after this many pumps
    bool stopped = false;
};

FakeEngine* g_engine = nullptr;

PlayerContext* Ctx() { return reinterpret_cast<PlayerContext*>(g_engine); }

const PlayerEngineApi kFakeApi = {
    [](const PlayerCreateConfig* c) {
        g_engine->config = *c;
        g_engine->calls.push_back("create");
        return Ctx();
    },
    [](PlayerContext*) { g_engine->calls.push_back("destroy"); },
    [](PlayerContext*, const PlayerOpenParams* p) {
        g_engine->opened = *p;
        g_engine->openName = p->fileName;
        g_engine->calls.push_back("open");
        return 1;
    },
    [](PlayerContext*) {
        g_engine->calls.push_back("stop");
        g_engine->stopped = true;
        return 1;
    },
    [](PlayerContext*) {
        g_engine->calls.push_back("pause");
        return 1;
    },
    [](PlayerContext*) {
        g_engine->calls.push_back("play");
        return 1;
    },
    [](PlayerContext*, uint32_t pos, uint32_t exact, uint32_t serial) {
        g_engine->seekPos = pos;
        g_engine->seekExact = exact;
        g_engine->seekSerial = serial;
        g_engine->calls.push_back("seek");
        return 1;
    },
    [](PlayerContext*, uint32_t percent) {
        g_engine->speed = percent;
        return 1;
    },
    [](PlayerContext*, const AudioOutConfig* a) {
        g_engine->audio = *a;
        return 0;
    },
    [](PlayerContext*, const VideoOutConfig* v) {
        g_engine->video = *v;
        return 0;
    },
    [](PlayerContext*, VideoOutConfig* v) {
        *v = g_engine->video;
        return 0;
    },
    [](PlayerContext*, PlayerStatus* s) {
        *s = g_engine->status;
        g_engine->status.lastError = 0;  // the engine clears it when read
        g_engine->calls.push_back("status");
    },
    [](PlayerOpenParams*, MediaInfoSummary* out, void*) {
        *out = g_engine->info;
        return int32_t(0);
    },
    [](PlayerContext*, uint8_t* buf, uint32_t* len, uint32_t* time) {
        if (g_engine->nextSample >= g_engine->samples.size()) return PLAYER_E_END_OF_STREAM;
        const auto& s = g_engine->samples[g_engine->nextSample];
        if (s.second.size() > *len) {
            *len = uint32_t(s.second.size());
            return PLAYER_E_BUFFER_TOO_SMALL;
        }
        ++g_engine->nextSample;
        std::memcpy(buf, s.second.data(), s.second.size());
        *len = uint32_t(s.second.size());
        *time = s.first;
        return int32_t(0);
    },
    [](int32_t code) -> const char* {
        return code == PLAYER_E_UNSUPPORTED_FILE ? "Unsupported file" : "?";
    },
    [](uint32_t* a, uint32_t* b) { *a = 7, *b = 31; },
    [](FrameTextCallback cb) { g_engine->textCallback = cb; },
    nullptr,
    nullptr,
    nullptr,
    [](PlayerContext*) { return g_engine->seekDone; },
};

PlayerEngineApi WithGetState() {
    PlayerEngineApi api = kFakeApi;
    api.getState = [](PlayerContext*, uint32_t* s) {
        *s = g_engine->state;
        return 0;
    };
    return api;
}

struct Message {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    bool sent;
};

// Ends a wait for another thread that would hang; never a speed goal.
const auto kBound = std::chrono::seconds(20);

class FakePort : public PlayerWindowPort {
public:
    // Also from the engine's threads.
    void Post(CtrlWindow, uint32_t msg, uintptr_t w, intptr_t l) override {
        if (beforePost) beforePost(msg);
        std::lock_guard<std::mutex> g(lock);
        messages.push_back({msg, w, l, false});
        posted.notify_all();
    }
    // Takes the posted messages of one kind out of the queue, waiting up to
    // the bound for one when `wait`; how many there were.
    int Take(uint32_t msg, bool wait) {
        std::unique_lock<std::mutex> g(lock);
        auto has = [&] {
            return std::any_of(messages.begin(), messages.end(),
                               [&](const Message& m) { return m.msg == msg; });
        };
        if (wait) posted.wait_for(g, kBound, has);
        const auto n = std::count_if(messages.begin(), messages.end(),
                                     [&](const Message& m) { return m.msg == msg; });
        messages.erase(std::remove_if(messages.begin(), messages.end(),
                                      [&](const Message& m) { return m.msg == msg; }),
                       messages.end());
        return int(n);
    }
    void Send(CtrlWindow, uint32_t msg, uintptr_t w, intptr_t l) override {
        messages.push_back({msg, w, l, true});
    }
    bool IsEnabledWindow(CtrlWindow wnd) override { return wnd != nullptr; }
    bool ToWide(const char* text, char16_t* out, int capacity) override {
        const int n = int(std::strlen(text));
        if (n + 1 > capacity) return false;
        for (int i = 0; i <= n; ++i) out[i] = char16_t(uint8_t(text[i]));
        return true;
    }
    void PumpSentMessages(uint32_t) override {
        ++pumps;
        if (onPump) onPump();
        if (g_engine->stopped && g_engine->pumpsUntilIdle > 0 && --g_engine->pumpsUntilIdle == 0) {
            g_engine->state = PLAYER_STATE_IDLE;
            g_engine->status.state = PLAYER_STATE_IDLE;
        }
    }
    void Trace(const char* line) override { traces.push_back(line); }

    std::mutex lock;
    std::condition_variable posted;
    std::vector<Message> messages;
    std::vector<std::string> traces;
    int pumps = 0;
    std::function<void()> onPump;  // the engine's threads move on meanwhile
    // Called by the posting thread before the message is queued (set before
    // any thread posts).
    std::function<void(uint32_t msg)> beforePost;
};

CtrlWindow kNotify = reinterpret_cast<CtrlWindow>(uintptr_t(0x1000));
CtrlWindow kVideo = reinterpret_cast<CtrlWindow>(uintptr_t(0x2000));

struct Fixture {
    explicit Fixture(const PlayerEngineApi& api = kFakeApi) : apiCopy(api) {
        g_engine = &engine;
        engine.info.duration = 60000;
        ctrl.reset(new CPlayerCtrl(&apiCopy, &port));
        ctrl->SetWindows(kNotify, kVideo);
    }
    ~Fixture() {
        ctrl.reset();
        g_engine = nullptr;
    }
    // Open and let the engine call back as a clip opens.
    void OpenClip(const char* path = "D:\\RIVAVEZU\\A.mp4") {
        ASSERT_EQ(ctrl->Open(path, CTRL_OPEN_WAIT, CTRL_OPEN_NO_SPARE, CTRL_OPEN_AT_START,
                             CTRL_OPEN_POST_ONCE),
                  1);
        engine.stopped = false;
        engine.state = engine.status.state = PLAYER_STATE_OPENED;
        engine.config.onOpened(engine.config.user);
    }
    void Report(uint32_t state, uint32_t pos, uint32_t error = 0) {
        engine.state = engine.status.state = state;
        engine.status.positionMs = pos;
        engine.status.lastError = error;
        engine.config.onStatus(engine.config.user);
    }

    FakeEngine engine;
    PlayerEngineApi apiCopy;
    FakePort port;
    std::unique_ptr<CPlayerCtrl> ctrl;
};

}  // namespace

TEST(PlayerCtrl, Construction) {
    Fixture f;
    EXPECT_EQ(f.ctrl->GetState(), CTRL_STATE_CLOSED);
    EXPECT_STREQ(f.ctrl->GetTimeText(), "00:00/00:00");
    EXPECT_EQ(f.ctrl->GetVolume(), 0xFFFFFFFFu);
    EXPECT_EQ(f.engine.config.onOpened, &CPlayerCtrl::OnOpened);
    EXPECT_EQ(f.engine.config.onStatus, &CPlayerCtrl::OnStatusChange);
    EXPECT_EQ(f.engine.config.onEnded, &CPlayerCtrl::OnEndOfStream);
    EXPECT_EQ(f.engine.config.user, f.ctrl.get());
    // SetWindows hands the video window over.
    EXPECT_EQ(f.engine.video.flags, 2u);
    EXPECT_EQ(f.engine.video.fields[1], reinterpret_cast<uintptr_t>(kVideo));
    EXPECT_EQ(f.ctrl->SetWindows(nullptr, kVideo), 0);
}

TEST(PlayerCtrl, OpenRules) {
    struct Case {
        const char* name;
        std::string path;
        bool openFirst;
        bool noVideoWindow;
        int expected;
    };
    const Case cases[] = {
        {"closed: accepted", "D:\\RIVAVEZU\\A.mp4", false, false, 1},
        {"a clip is open: refused", "D:\\RIVAVEZU\\B.mp4", true, false, 0},
        {"empty path", "", false, false, 0},
        {"path longer than the buffers", std::string(300, 'a'), false, false, 0},
        {"no video window", "D:\\A.mp4", false, true, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.noVideoWindow) {
            f.ctrl.reset(new CPlayerCtrl(&f.apiCopy, &f.port));
        }
        if (c.openFirst) f.OpenClip();
        const size_t opensBefore = f.engine.calls.size();
        EXPECT_EQ(f.ctrl->Open(c.path.c_str(), CTRL_OPEN_WAIT, CTRL_OPEN_NO_SPARE, 1500,
                               CTRL_OPEN_POST_ONCE),
                  c.expected)
            << c.name;
        const bool engineOpened =
            f.engine.calls.size() > opensBefore && f.engine.calls.back() == "open";
        EXPECT_EQ(engineOpened, c.expected == 1) << c.name;
        if (c.expected != 1) continue;
        EXPECT_EQ(f.engine.openName, u"D:\\RIVAVEZU\\A.mp4") << c.name;
        // Opened without waiting, whatever the caller asked.
        EXPECT_EQ(f.engine.opened.noWait, 1u) << c.name;
        EXPECT_EQ(f.engine.opened.rewindAtEnd, 1u) << c.name;
        EXPECT_EQ(f.engine.opened.startMs, 1500u) << c.name;
        EXPECT_NE(f.engine.opened.opaque, nullptr) << c.name;
    }
}

TEST(PlayerCtrl, Seek) {
    struct Case {
        const char* name;
        bool open;
        bool flagged;
        int position;
        int result;
        uint32_t engineTarget;
        uint32_t exact;
    };
    const Case cases[] = {
        {"while closed returns 0", false, false, 1000, 0, 0, 0},
        {"negative goes to 0", true, false, -5, 1, 0, 0},
        {"past the end goes to the duration", true, false, 90000, 1, 60000, 0},
        {"inside the clip", true, false, 1234, 1, 1234, 0},
        {"flagged seeks exactly", true, true, 500, 1, 500, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.open) f.OpenClip();
        f.engine.seekPos = 99999;
        const int r = c.flagged ? f.ctrl->SeekFlagged(c.position) : f.ctrl->Seek(c.position);
        EXPECT_EQ(r, c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(f.engine.seekPos, c.engineTarget) << c.name;
            EXPECT_EQ(f.engine.seekExact, c.exact) << c.name;
        } else {
            EXPECT_EQ(f.engine.seekPos, 99999u) << c.name;
        }
    }
}

TEST(PlayerCtrl, VolumeAndSpeed) {
    struct Case {
        const char* name;
        int percent;
        uint32_t volume;
    };
    const Case volumes[] = {
        {"full", 100, 0xFFFFFFFFu},
        {"half", 50, 0x7FFF7FFFu},
        {"mute", 0, 0u},
        {"above 100 stays full", 150, 0xFFFFFFFFu},
        {"negative is mute", -20, 0u},
    };
    for (const Case& c : volumes) {
        Fixture f;
        f.ctrl->SetVolume(c.percent);
        EXPECT_EQ(f.ctrl->GetVolume(), c.volume) << c.name;
        EXPECT_EQ(f.engine.audio.flags, 2u) << c.name;
        EXPECT_EQ(f.engine.audio.fields[1], c.volume) << c.name;
    }
    const Case speeds[] = {
        {"0 gives 10", 0, 10}, {"negative gives 10", -3, 10}, {"1", 1, 1}, {"200", 200, 200}};
    for (const Case& c : speeds) {
        Fixture f;
        EXPECT_EQ(f.ctrl->SetSpeed(c.percent), 1) << c.name;
        EXPECT_EQ(f.engine.speed, c.volume) << c.name;
    }
}

TEST(PlayerCtrl, TimeText) {
    struct Case {
        const char* name;
        int32_t duration, position;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing", 0, 0, "00:00/00:00"},
        {"just under an hour", 3599999, 0, "00:00/59:59"},
        {"position near the end of a short clip", 3599999, 3599000, "59:59/59:59"},
        {"one hour switches both halves", 3600000, 3599999, "00:59:59/01:00:00"},
        {"over two hours", 7384000, 3723000, "01:02:03/02:03:04"},
        {"negative values count as 0", -5, -1000, "00:00/00:00"},
    };
    for (const Case& c : cases) {
        char text[CTRL_TIME_TEXT];
        FormatTimeText(text, sizeof(text), c.duration, c.position);
        EXPECT_STREQ(text, c.expected) << c.name;
    }
}

TEST(PlayerCtrl, StatusReportsMapEngineStates) {
    struct Case {
        uint32_t engineState;
        int ctrlState;
    };
    const Case cases[] = {
        {PLAYER_STATE_IDLE, CTRL_STATE_PAUSED},
        {PLAYER_STATE_FINISHED, CTRL_STATE_PAUSED},
        {PLAYER_STATE_RANGE_END, CTRL_STATE_RANGE_END},
        {PLAYER_STATE_PLAYING, CTRL_STATE_PLAYING},
        {PLAYER_STATE_OPENED, CTRL_STATE_BUSY},
        {PLAYER_STATE_BUFFER_START, CTRL_STATE_BUSY},
        {PLAYER_STATE_READY, CTRL_STATE_BUSY},
        {PLAYER_STATE_PAUSED, CTRL_STATE_PAUSED},
        {PLAYER_STATE_BUFFERING, CTRL_STATE_PAUSED},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.OpenClip();
        f.port.messages.clear();
        f.Report(c.engineState, 61000 % 60000 + 2000);
        EXPECT_EQ(f.ctrl->GetState(), c.ctrlState) << "engine state " << c.engineState;
        ASSERT_EQ(f.port.messages.size(), 1u) << "engine state " << c.engineState;
        EXPECT_EQ(f.port.messages[0].msg, WM_PLAYER_POSITION);
        EXPECT_FALSE(f.port.messages[0].sent);
        EXPECT_EQ(f.port.messages[0].wParam, 3000u);
        EXPECT_EQ(f.port.messages[0].lParam, c.ctrlState);
        EXPECT_STREQ(f.ctrl->GetTimeText(), "00:03/01:00");
    }
    // Post twice: the first playing report goes out twice.
    Fixture f;
    ASSERT_EQ(f.ctrl->Open("D:\\A.mp4", CTRL_OPEN_WAIT, CTRL_OPEN_NO_SPARE, CTRL_OPEN_AT_START,
                           CTRL_OPEN_POST_TWICE),
              1);
    f.engine.config.onOpened(f.engine.config.user);
    f.port.messages.clear();
    f.Report(PLAYER_STATE_PLAYING, 100);
    f.Report(PLAYER_STATE_PLAYING, 200);
    EXPECT_EQ(f.port.messages.size(), 3u);
}

TEST(PlayerCtrl, RangeEndTakenOncePerClip) {
    for (bool engineQuery : {false, true}) {
        Fixture f(engineQuery ? WithGetState() : kFakeApi);
        const char* how = engineQuery ? "with the engine's state query" : "from the reports";
        f.OpenClip();
        f.Report(PLAYER_STATE_PLAYING, 59000);
        EXPECT_FALSE(f.ctrl->TakeRangeEnd()) << how << ": playing";
        f.Report(PLAYER_STATE_RANGE_END, 60000);
        f.Report(PLAYER_STATE_RANGE_END, 60000);  // again while the audio drains
        EXPECT_TRUE(f.ctrl->TakeRangeEnd()) << how << ": first report";
        EXPECT_FALSE(f.ctrl->TakeRangeEnd()) << how << ": repeated report";
        // A seek back arms it again.
        EXPECT_EQ(f.ctrl->Seek(1000), 1);
        f.Report(PLAYER_STATE_RANGE_END, 60000);
        EXPECT_TRUE(f.ctrl->TakeRangeEnd()) << how << ": end after a seek";
        // The next clip: a stale report handled after it started is no end.
        f.engine.pumpsUntilIdle = 1;
        f.ctrl->Close();
        f.OpenClip("D:\\RIVAVEZU\\B.mp4");
        EXPECT_FALSE(f.ctrl->TakeRangeEnd()) << how << ": stale report after the next open";
        f.Report(PLAYER_STATE_PLAYING, 100);
        EXPECT_FALSE(f.ctrl->TakeRangeEnd()) << how << ": next clip playing";
        f.Report(PLAYER_STATE_RANGE_END, 60000);
        EXPECT_TRUE(f.ctrl->TakeRangeEnd()) << how << ": next clip's own end";
    }
    // The engine has moved on since the report: not taken.
    Fixture f(WithGetState());
    f.OpenClip();
    f.Report(PLAYER_STATE_RANGE_END, 60000);
    f.engine.state = PLAYER_STATE_PAUSED;
    EXPECT_FALSE(f.ctrl->TakeRangeEnd());
}

TEST(PlayerCtrl, CloseWaitsForTheEngineWhileHandlingSentMessages) {
    struct Case {
        const char* name;
        bool engineQuery;
        int pumpsUntilIdle;  // 0: never rests
        int expectedPumps;
    };
    const Case cases[] = {
        {"rests after three pumps (state query)", true, 3, 3},
        {"rests after three pumps (status reads)", false, 3, 3},
        {"already idle", true, 0, 0},
        {"never rests: the wait is bounded", true, -1, int(CTRL_CLOSE_STEPS)},
    };
    for (const Case& c : cases) {
        Fixture f(c.engineQuery ? WithGetState() : kFakeApi);
        f.OpenClip();
        f.Report(PLAYER_STATE_PLAYING, 5000);
        if (c.pumpsUntilIdle == 0) f.engine.state = f.engine.status.state = PLAYER_STATE_IDLE;
        f.engine.pumpsUntilIdle = c.pumpsUntilIdle;
        f.port.pumps = 0;
        f.ctrl->Close();
        EXPECT_EQ(f.port.pumps, c.expectedPumps) << c.name;
        EXPECT_TRUE(f.engine.opened.noWait) << c.name;
        EXPECT_EQ(f.ctrl->GetState(), CTRL_STATE_CLOSED) << c.name;
        EXPECT_STREQ(f.ctrl->GetTimeText(), "00:00/00:00") << c.name;
    }
    // An error read while waiting is kept for GetLastErrorText.
    Fixture f;
    f.OpenClip();
    f.engine.status.state = PLAYER_STATE_PLAYING;
    f.engine.status.positionMs = 0;
    f.engine.status.lastError = uint32_t(PLAYER_E_UNSUPPORTED_FILE);
    f.engine.pumpsUntilIdle = 2;
    f.ctrl->Close();
    const char* text = f.ctrl->GetLastErrorText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Unsupported file");
}

TEST(PlayerCtrl, DestroyInstanceStopsBeforeDestroying) {
    FakeEngine engine;
    g_engine = &engine;
    FakePort port;
    CPlayerCtrl::SetDefaultBindings(&kFakeApi, &port);
    CPlayerCtrl* ctrl = CPlayerCtrl::GetInstance();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(CPlayerCtrl::GetInstance(), ctrl);
    engine.status.state = PLAYER_STATE_PLAYING;
    engine.pumpsUntilIdle = 2;
    CPlayerCtrl::DestroyInstance();
    ASSERT_GE(engine.calls.size(), 2u);
    EXPECT_EQ(engine.calls.back(), "destroy");
    EXPECT_EQ(port.pumps, 2);
    CPlayerCtrl::SetDefaultBindings(nullptr, nullptr);
    g_engine = nullptr;
}

TEST(PlayerCtrl, TheEngineIsDestroyedExactlyOnce) {
    // However the controller ends, the player it made is destroyed once,
    // and one it never got is not destroyed at all.
    struct Case {
        const char* name;
        bool createFails;
        bool throughInstance;  // DestroyInstance, or a plain delete
        int destroys;
    };
    const Case cases[] = {
        {"built and deleted directly", false, false, 1},
        {"the process instance", false, true, 1},
        {"no engine was made", true, false, 0},
        {"no engine was made, process instance", true, true, 0},
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        g_engine = &engine;
        PlayerEngineApi api = kFakeApi;
        if (c.createFails)
            api.create = [](const PlayerCreateConfig*) -> PlayerContext* { return nullptr; };
        FakePort port;
        if (c.throughInstance) {
            CPlayerCtrl::SetDefaultBindings(&api, &port);
            ASSERT_NE(CPlayerCtrl::GetInstance(), nullptr) << c.name;
            CPlayerCtrl::DestroyInstance();
            CPlayerCtrl::SetDefaultBindings(nullptr, nullptr);
        } else {
            delete new CPlayerCtrl(&api, &port);
        }
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "destroy"), c.destroys)
            << c.name;
        g_engine = nullptr;
    }
}

TEST(PlayerCtrl, LastErrorText) {
    struct Case {
        const char* name;
        uint32_t error;
        uint32_t position;
        bool expectText;
    };
    const Case cases[] = {
        {"no error: still posts, returns null", 0, 0, false},
        {"error at position 0", uint32_t(PLAYER_E_UNSUPPORTED_FILE), 0, true},
        {"error at the start position", uint32_t(PLAYER_E_UNSUPPORTED_FILE), 1500, true},
        {"error later in the clip", uint32_t(PLAYER_E_UNSUPPORTED_FILE), 9000, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_EQ(f.ctrl->Open("D:\\A.mp4", CTRL_OPEN_WAIT, CTRL_OPEN_NO_SPARE, 1500,
                               CTRL_OPEN_POST_ONCE),
                  1);
        f.engine.config.onOpened(f.engine.config.user);
        f.Report(PLAYER_STATE_PAUSED, c.position, c.error);
        f.port.messages.clear();
        const char* text = f.ctrl->GetLastErrorText();
        EXPECT_EQ(text != nullptr, c.expectText) << c.name;
        ASSERT_EQ(f.port.messages.size(), 1u) << c.name;
        EXPECT_EQ(f.port.messages[0].msg, WM_PLAYER_BADFILE) << c.name;
        // Handed out once.
        if (c.expectText) {
            EXPECT_EQ(f.ctrl->GetLastErrorText(), nullptr) << c.name;
        }
    }
}

TEST(PlayerCtrl, OpenedReadsSamplesAndFramesPostRecords) {
    Fixture f;
    const std::string gps = "$GPRMC,1,A,3723.2475,N,12702.1234,E,1.0";
    const std::string gsensor = std::string("M\x01\x02\x03\0\0\0\x18\x03\x09\x0e\x05\x3b", 13);
    f.engine.samples = {
        {0, gps},  {100, gsensor}, {200, gps}, {300, gsensor}, {400, std::string(2000, 'x')},
        {500, gps}};
    f.OpenClip();
    EXPECT_EQ(f.ctrl->Samples().Count(), 4u) << "the oversized sample ends the reading";
    EXPECT_EQ(f.ctrl->GetState(), CTRL_STATE_PLAYING);
    ASSERT_FALSE(f.port.messages.empty());
    const Message& opened = f.port.messages.back();
    EXPECT_EQ(opened.msg, WM_PLAYER_OPENED);
    EXPECT_TRUE(opened.sent);
    EXPECT_EQ(opened.wParam, 60000u);
    ASSERT_NE(f.engine.textCallback, nullptr);

    struct Frame {
        uint32_t time;
        uint32_t msg;  // 0: nothing posted
        uintptr_t index;
        const char* overlay;
        uint32_t length;
    };
    const Frame frames[] = {
        {0, WM_PLAYER_GPS, 0, "previous", 4096},
        {66, WM_PLAYER_GSENSOR, 1, "2024/03/09 14:05:59", 19},
        {231, WM_PLAYER_GPS, 2, "previous", 4096},
        // The last record, from its own time to the end of the clip.
        {300, WM_PLAYER_GSENSOR, 3, "2024/03/09 14:05:59", 19},
        {330, WM_PLAYER_GSENSOR, 3, "2024/03/09 14:05:59", 19},
    };
    for (const Frame& fr : frames) {
        f.port.messages.clear();
        char text[DDRAW_TEXT_BUFFER_SIZE];
        std::memset(text, 0, sizeof(text));
        std::strcpy(text, "previous");
        uint32_t time = fr.time, length = DDRAW_TEXT_BUFFER_SIZE;
        f.engine.textCallback(&time, text, &length);
        EXPECT_STREQ(text, fr.overlay) << "frame " << fr.time;
        EXPECT_EQ(length, fr.length) << "frame " << fr.time;
        if (fr.msg == 0) {
            EXPECT_TRUE(f.port.messages.empty()) << "frame " << fr.time;
            continue;
        }
        ASSERT_EQ(f.port.messages.size(), 1u) << "frame " << fr.time;
        EXPECT_EQ(f.port.messages[0].msg, fr.msg) << "frame " << fr.time;
        EXPECT_EQ(f.port.messages[0].wParam, fr.index) << "frame " << fr.time;
        EXPECT_FALSE(f.port.messages[0].sent);
    }
    EXPECT_FALSE(f.port.traces.empty());
}

// The main dialog keeps the picture area cleared until the open clip's own
// first picture: the controller tells it once the output has drawn one.
TEST(PlayerCtrl, APictureDrawnIsTheOpenClipsOwn) {
    Fixture f;
    auto draw = [&] {
        char text[DDRAW_TEXT_BUFFER_SIZE] = {};
        uint32_t time = 0, length = DDRAW_TEXT_BUFFER_SIZE;
        f.engine.textCallback(&time, text, &length);
    };
    EXPECT_FALSE(f.ctrl->HasDrawnPicture()) << "nothing open";
    f.OpenClip();
    EXPECT_FALSE(f.ctrl->HasDrawnPicture()) << "opened, no picture yet (a clip without one)";
    f.Report(PLAYER_STATE_PLAYING, 500);
    EXPECT_FALSE(f.ctrl->HasDrawnPicture()) << "playing its sound only";
    draw();
    EXPECT_TRUE(f.ctrl->HasDrawnPicture());
    // The next clip starts without the last one's picture.
    f.engine.pumpsUntilIdle = 1;
    f.ctrl->Close();
    EXPECT_FALSE(f.ctrl->HasDrawnPicture()) << "closed";
    f.OpenClip("D:\\RIVAVEZU\\B.mp4");
    EXPECT_FALSE(f.ctrl->HasDrawnPicture()) << "the next clip, before its first picture";
    draw();
    EXPECT_TRUE(f.ctrl->HasDrawnPicture());
}

// The first picture after a seek shows the records due at its time, the
// last position sample and the last G-sensor record not after it: a seek to
// the end shows the last of each kind (played on, the last record alone is
// due), a seek back the records before the picture (a jump back would start
// from the first record). Pictures from before the seek,
// drawn until the engine has carried it out (the one shown, drawn again,
// and the next one, decoded ahead while playing), are looked up as before:
// the seek's own picture is the first one drawn after the engine has
// carried the seek out. Played on, a picture whose records share their
// time shows both, the position first, whichever the recorder wrote first.
TEST(PlayerCtrl, APictureAfterASeekShowsTheRecordsAtItsTime) {
    const std::string gps = "$GPRMC,1,A,3723.2475,N,12702.1234,E,1.0";
    const std::string g = std::string("M\x01\x02\x03\0\0\0\x18\x03\x09\x0e\x05\x3b", 13);
    const std::string g2 = std::string("M\x01\x02\x03\0\0\0\x18\x03\x09\x0e\x06\x02", 13);
    const std::vector<std::pair<uint32_t, std::string>> byTurns = {
        {0, gps}, {500, g}, {1000, gps}, {1500, g}, {2000, g}};
    const std::vector<std::pair<uint32_t, std::string>> pairsPositionFirst = {
        {0, gps}, {0, g}, {1000, gps}, {1000, g}, {2000, gps}, {2000, g2}};
    const std::vector<std::pair<uint32_t, std::string>> pairsGSensorFirst = {
        {0, g}, {0, gps}, {1000, g}, {1000, gps}, {2000, g2}, {2000, gps}};
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> samples;
        bool seek;
        uint32_t frame;
        std::vector<std::pair<uint32_t, uintptr_t>> posted;
        const char* overlay;
    };
    const Case cases[] = {
        {"played on past the last record",
         byTurns,
         false,
         2066,
         {{WM_PLAYER_GSENSOR, 4}},
         "2024/03/09 14:05:59"},
        {"sought to the end",
         byTurns,
         true,
         2066,
         {{WM_PLAYER_GPS, 2}, {WM_PLAYER_GSENSOR, 4}},
         "2024/03/09 14:05:59"},
        {"sought back",
         byTurns,
         true,
         1033,
         {{WM_PLAYER_GSENSOR, 1}, {WM_PLAYER_GPS, 2}},
         "2024/03/09 14:05:59"},
        {"played on to records at one time, the position first",
         pairsPositionFirst,
         false,
         2066,
         {{WM_PLAYER_GPS, 4}, {WM_PLAYER_GSENSOR, 5}},
         "2024/03/09 14:06:02"},
        {"played on to records at one time, the G-sensor record first",
         pairsGSensorFirst,
         false,
         2066,
         {{WM_PLAYER_GPS, 5}, {WM_PLAYER_GSENSOR, 4}},
         "2024/03/09 14:06:02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.engine.samples = c.samples;
        f.engine.info.videoCount = 1;
        f.OpenClip();
        ASSERT_NE(f.engine.textCallback, nullptr);
        std::string overlay;
        auto frame = [&](uint32_t t) {
            f.port.messages.clear();
            char text[DDRAW_TEXT_BUFFER_SIZE] = "before";
            uint32_t time = t, length = DDRAW_TEXT_BUFFER_SIZE;
            f.engine.textCallback(&time, text, &length);
            overlay = std::string(text, std::strlen(text) < length ? std::strlen(text) : length);
        };
        frame(1400);
        frame(1466);
        if (c.seek) {
            ASSERT_EQ(f.ctrl->Seek(int(c.frame)), 1);
        }
        frame(1466);  // the picture before the seek, drawn again
        // A report read while the engine still carries the seek out.
        if (c.seek) f.Report(PLAYER_STATE_SEEK, 1466);
        frame(1533);  // the picture decoded before the seek, due next
        if (c.seek) {
            f.engine.seekDone = f.engine.seekSerial;
            f.Report(PLAYER_STATE_READY, c.frame);
        }
        frame(c.frame);
        EXPECT_EQ(overlay, c.overlay);
        std::vector<std::pair<uint32_t, uintptr_t>> posted;
        for (const Message& m : f.port.messages) posted.push_back({m.msg, m.wParam});
        EXPECT_EQ(posted, c.posted);
    }
}

TEST(PlayerCtrl, ClipEndedShort) {
    struct Case {
        const char* name;
        int32_t durationMs, endMs;
        bool cut;
    };
    const Case cases[] = {
        {"end at the duration", 3072, 3072, false},
        {"end at the last picture, a frame before", 3072, 2900, false},
        {"end just inside the margin", 3072, 2072, false},
        {"end one ms past the margin", 3072, 2071, true},
        {"a tenth of the clip (recording cut short)", 3072, 303, true},
        {"nothing played", 3072, 0, true},
        {"clip shorter than the margin", 800, 0, false},
        {"no duration known", 0, 0, false},
        {"negative position", 3072, -1, false},
        {"longest clip, end near its duration", INT32_MAX, INT32_MAX - 500, false},
        {"longest clip, end far short", INT32_MAX, 1000, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ClipEndedShort(c.durationMs, c.endMs), c.cut) << c.name;
}

TEST(PlayerCtrl, ClipInfo) {
    struct Case {
        const char* name;
        const char* path;
        uint32_t duration, width, height, videoCodec, audioCodec;
        const char* fileName;
        const char* durationText;
        const char* size;
        const char* videoText;
        const char* audioText;
    };
    const Case cases[] = {
        {"short clip", "D:\\RIVAVEZU\\20100501_090500.mp4", 754000, 640, 480, 0x7634706D,
         0x6134706D, "20100501_090500.mp4", "12:34", "640 x 480", "0x7634706D", "0x6134706D"},
        {"just under an hour", "R:\\a.mp4", 3599999, 320, 240, 0, 0, "a.mp4", "59:59", "320 x 240",
         "0x00000000", "0x00000000"},
        {"from one hour with hours", "R:\\x\\long.mp4", 3723000, 1280, 720, 0xFFFFFFFF, 1,
         "long.mp4", "01:02:03", "1280 x 720", "0xFFFFFFFF", "0x00000001"},
        {"no backslash keeps the whole name", "clip.mp4", 0, 0, 0, 0, 0, "clip.mp4", "00:00",
         "0 x 0", "0x00000000", "0x00000000"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.engine.info.duration = c.duration;
        f.engine.info.videoCount = 1;
        f.engine.info.audioCount = 1;
        f.engine.info.video[0].width = c.width;
        f.engine.info.video[0].height = c.height;
        f.engine.info.video[0].codec = c.videoCodec;
        f.engine.info.video[0].frameRate = 30;
        f.engine.info.audio[0].codec = c.audioCodec;
        f.engine.info.audio[0].sampleRate = 22050;
        f.engine.info.audio[0].channels = 2;
        f.OpenClip(c.path);
        CtrlClipInfo info;
        std::memset(&info, 0x5A, sizeof(info));
        EXPECT_EQ(f.ctrl->GetClipInfo(&info), 1) << c.name;
        EXPECT_STREQ(info.fileName, c.fileName) << c.name;
        EXPECT_STREQ(info.duration, c.durationText) << c.name;
        EXPECT_STREQ(info.pictureSize, c.size) << c.name;
        EXPECT_STREQ(info.videoCodec, c.videoText) << c.name;
        EXPECT_STREQ(info.audioCodec, c.audioText) << c.name;
        EXPECT_EQ(info.frameRate, 30u) << c.name;
        EXPECT_EQ(info.sampleRate, 22050u) << c.name;
        EXPECT_EQ(info.channels, 2u) << c.name;
    }
}

// The operations the dialogs do not call, each against the fake engine:
// what reaches the engine and what comes back.
TEST(PlayerCtrl, OperationsNothingCalls) {
    struct Case {
        const char* name;
        bool open;       // a clip with pictures is open first
        bool audioOnly;  // the clip has no video track
        int (*run)(CPlayerCtrl&);
        int result;
        const char* lastCall;  // the engine's last recorded call, "" for none
        uint32_t videoFlags;   // the video config handed over, 0: none
        int videoField;        // its word (index) that carries the value
        uintptr_t videoValue;
        int state;  // the controller state after, 0: not checked
    };
    const Case cases[] = {
        {"video device", false, false, [](CPlayerCtrl& c) { return c.SetVideoDevice(3); }, 0, "", 1,
         0, 3, 0},
        {"show flag", false, false, [](CPlayerCtrl& c) { return c.SetVideoShowFlag(1); }, 0, "", 8,
         11, 1, 0},
        {"video parameter is kept", false, false,
         [](CPlayerCtrl& c) { return c.SetVideoParam(5) + 100 * c.GetVideoParam(); }, 500, "", 4, 6,
         5, 0},
        {"video config read back", false, false,
         [](CPlayerCtrl& c) {
             c.SetVideoDevice(2);
             c.SetVideoParam(9);  // the fake keeps only the last config handed over
             int device = -1, param = -1;
             const int r = c.GetVideoConfig(&device, &param);
             return r * 10000 + device * 100 + param;
         },
         9 * 10000 + 0 * 100 + 9, "", 4, 6, 9, 0},
        {"aux flag", false, false,
         [](CPlayerCtrl& c) {
             const int before = c.GetAuxFlag();
             c.SetAuxFlag(7);
             return before * 10 + c.GetAuxFlag();
         },
         7, "", 0, 0, 0, 0},
        {"close clears the aux flag", true, false,
         [](CPlayerCtrl& c) {
             c.SetAuxFlag(1);
             c.Close();
             return c.GetAuxFlag();
         },
         0, "", 0, 0, 0, CTRL_STATE_CLOSED},
        {"engine version is the second value", false, false,
         [](CPlayerCtrl& c) { return c.GetEngineVersion(); }, 31, "", 0, 0, 0, 0},
        {"reserved", false, false, [](CPlayerCtrl& c) { return c.GetReserved(); }, 0, "", 0, 0, 0,
         0},
        {"pictures: not audio only", true, false,
         [](CPlayerCtrl& c) { return int(c.IsAudioOnly()); }, 0, "", 0, 0, 0, 0},
        {"sound only", true, true, [](CPlayerCtrl& c) { return int(c.IsAudioOnly()); }, 1, "", 0, 0,
         0, 0},
        {"video size of an open clip", true, false,
         [](CPlayerCtrl& c) {
             int w = 0, h = 0;
             return c.GetVideoSize(&w, &h) ? w * 1000 + h : -1;
         },
         640 * 1000 + 480, "", 0, 0, 0, 0},
        {"no video size while closed", false, false,
         [](CPlayerCtrl& c) {
             int w = 0, h = 0;
             return c.GetVideoSize(&w, &h) ? w * 1000 + h : -1;
         },
         -1, "", 0, 0, 0, 0},
        {"no video size for sound only", true, true,
         [](CPlayerCtrl& c) {
             int w = 0, h = 0;
             return c.GetVideoSize(&w, &h) ? w * 1000 + h : -1;
         },
         -1, "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.engine.info.audioCount = 1;
        f.engine.info.videoCount = c.audioOnly ? 0 : 1;
        f.engine.info.video[0].width = 640;
        f.engine.info.video[0].height = 480;
        if (c.open) {
            f.OpenClip();
            f.Report(PLAYER_STATE_PLAYING, 1000);
        }
        f.engine.video = VideoOutConfig{};
        f.engine.calls.clear();
        EXPECT_EQ(c.run(*f.ctrl), c.result) << c.name;
        if (c.lastCall[0]) {
            ASSERT_GE(f.engine.calls.size(), 2u) << c.name;
            EXPECT_EQ(f.engine.calls.back(), c.lastCall) << c.name;
            // A step pauses the playing engine first.
            EXPECT_EQ(f.engine.calls[f.engine.calls.size() - 2], "pause") << c.name;
        }
        EXPECT_EQ(f.engine.video.flags, c.videoFlags) << c.name;
        for (int i = 0; c.videoFlags && i < 13; ++i) {
            EXPECT_EQ(f.engine.video.fields[i], i == c.videoField ? c.videoValue : 0u)
                << c.name << " word " << i;
        }
        if (c.state) {
            EXPECT_EQ(f.ctrl->GetState(), c.state) << c.name;
        }
    }
}

namespace {

// The engine as the keys see it, on a clip whose pictures come every
// frameMs: a seek is taken only while the engine plays or rests paused;
// carried out, it is reported and its picture drawn, one step at each pass
// of the engine's threads, which the test runs. The paused clip stands at
// the target, on the last picture not after it, but a step never shows the
// picture it started from again: it goes on to the next picture in its
// direction and stands at that picture's time. The engine may play only
// the clip's sound (a video track it cannot decode): it draws no picture.
struct SteppingEngine {
    static void Install(PlayerEngineApi* api) {
        api->seek = [](PlayerContext*, uint32_t pos, uint32_t exact, uint32_t serial) {
            FakeEngine& e = *g_engine;
            if (e.state != PLAYER_STATE_PAUSED && e.state != PLAYER_STATE_PLAYING &&
                e.state != PLAYER_STATE_RANGE_END)
                return 0;
            e.seekPos = pos;
            e.seekExact = exact;
            e.seekSerial = serial;
            e.calls.push_back("seek " + std::to_string(pos));
            e.state = e.status.state = PLAYER_STATE_SEEK;
            if (g_insideSeek) g_insideSeek();
            return 1;
        };
        api->getPosition = [](PlayerContext*, uint32_t* pos) {
            *pos = g_engine->status.positionMs;
            return 0;
        };
        api->playsPictures = [](PlayerContext*, uint32_t* yes) {
            *yes = g_drawsPictures ? 1 : 0;
            return 0;
        };
        api->seekDone = [](PlayerContext*) { return g_engine->seekDone; };
    }
    static bool g_drawsPictures;
    // The engine's threads run this before the seek call returns (the
    // window thread pre-empted meanwhile).
    static std::function<void()> g_insideSeek;
};
bool SteppingEngine::g_drawsPictures = true;
std::function<void()> SteppingEngine::g_insideSeek;

struct StepFixture : Fixture {
    explicit StepFixture(uint32_t frame, bool draws = true, const PlayerEngineApi& api = Api())
        : Fixture(api), frameMs(frame) {
        SteppingEngine::g_drawsPictures = draws;
        SteppingEngine::g_insideSeek = nullptr;
        // A video track in any case: the engine decides whether it is drawn.
        engine.info.videoCount = 1;
        engine.info.audioCount = 1;
        OpenClip();
    }
    ~StepFixture() { SteppingEngine::g_insideSeek = nullptr; }
    static PlayerEngineApi Api() {
        PlayerEngineApi api = WithGetState();
        SteppingEngine::Install(&api);
        return api;
    }
    bool Draws() const { return SteppingEngine::g_drawsPictures; }
    // Paused at the picture at atMs, on the screen.
    void PausedAt(uint32_t atMs) {
        shownMs = atMs;
        Report(PLAYER_STATE_PAUSED, atMs);
        if (Draws()) Draw(atMs);
        port.Take(WM_PLAYER_READY, false);
    }
    void Draw(uint32_t timeMs) {
        char text[DDRAW_TEXT_BUFFER_SIZE] = {};
        uint32_t time = timeMs, length = DDRAW_TEXT_BUFFER_SIZE;
        engine.textCallback(&time, text, &length);
    }
    // One pass of the engine's threads; false when nothing moved.
    bool Pass() {
        if (engine.state == PLAYER_STATE_SEEK) {
            const uint32_t target = engine.seekPos, from = engine.status.positionMs;
            uint32_t picture = target / frameMs * frameMs, stand = target;
            if (!Draws()) picture = kNone;
            if (picture == shownMs && target > from) stand = picture = shownMs + frameMs;
            if (picture == shownMs && target < from && shownMs >= frameMs)
                stand = picture = shownMs - frameMs;
            pending = picture;
            engine.seekDone = engine.seekSerial;
            Report(PLAYER_STATE_READY, target);
            engine.status.positionMs = stand;
        } else if (engine.state == PLAYER_STATE_READY) {
            Report(PLAYER_STATE_PAUSED, engine.status.positionMs);
        } else if (pending != kNone) {
            shownMs = pending;
            pending = kNone;
            Draw(shownMs);
        } else {
            return false;
        }
        return true;
    }
    // The window thread's turn: WM_PLAYER_READY taken as the main dialog
    // takes it. False when none was queued.
    bool Ready() {
        if (!port.Take(WM_PLAYER_READY, false)) return false;
        ctrl->SendKeptSeek();
        return true;
    }
    // Passes and the window thread's turns until nothing moves.
    void Settle() {
        for (int i = 0; i < 1000; ++i) {
            const bool passed = Pass();
            if (!Ready() && !passed) return;
        }
        ADD_FAILURE() << "the steps did not come to rest";
    }
    std::vector<uint32_t> Seeks() const {
        std::vector<uint32_t> out;
        for (const std::string& c : engine.calls)
            if (c.compare(0, 5, "seek ") == 0) out.push_back(uint32_t(std::stoul(c.substr(5))));
        return out;
    }
    static const uint32_t kNone = 0xFFFFFFFFu;
    uint32_t frameMs;
    uint32_t shownMs = kNone, pending = kNone;
};

}  // namespace

// Left and Right. Each step goes from where the step before put the clip
// (its target, or the picture it went on to), once that step is shown: its
// picture drawn, or, when the engine draws none (a video track it cannot
// decode), carried out. Keys that come meanwhile, as a key held down sends
// them, are kept and go as one step of their sum. The window thread never
// waits for any of it: the controller neither waits nor pumps messages
// while the keys come, and the engine's threads, run between the keys,
// carry the steps out. As many steps back as on come back to where they
// started.
TEST(PlayerCtrl, KeysStepWithoutWaiting) {
    struct Case {
        const char* name;
        uint32_t frameMs;
        bool draws;
        uint32_t startMs;
        int steps;
        int passesBetweenKeys;        // the engine's passes between two keys
        std::vector<uint32_t> seeks;  // the first ones on and back
        size_t mostSeeks;             // of the 2 * steps keys
        uint32_t farMs, backMs;       // where the steps on and back end
    };
    const Case cases[] = {
        {"one key at a time", 100, true, 5000, 25, 100, {5100, 5200, 5300}, 50, 7500, 5000},
        {"held: keys while a step is under way", 100, true, 5000, 25, 1, {5100}, 30, 7500, 5000},
        {"pictures longer than a step",
         200,
         true,
         400,
         3,
         100,
         {500, 700, 900, 900, 800, 500},
         6,
         1000,
         500},
        {"no picture drawn, one key at a time",
         100,
         false,
         5000,
         10,
         100,
         {5100, 5200},
         20,
         6000,
         5000},
        {"no picture drawn, held", 100, false, 5000, 10, 1, {5100}, 12, 6000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepFixture f(c.frameMs, c.draws);
        f.PausedAt(c.startMs);
        f.engine.calls.clear();
        std::vector<std::pair<uint32_t, bool>> inTurn;  // the picture after each burst
        for (int dir : {100, -100}) {
            for (int i = 0; i < c.steps; ++i) {
                EXPECT_EQ(1, f.ctrl->KeyStep(dir, 1, i > 0));
                for (int k = 0; k < c.passesBetweenKeys; ++k) {
                    const bool passed = f.Pass();
                    if (!f.Ready() && !passed) break;
                }
            }
            f.Settle();
            if (dir > 0) {
                EXPECT_EQ(f.engine.status.positionMs, c.farMs) << "where the steps on end";
            }
        }
        EXPECT_EQ(f.port.pumps, 0) << "the window thread pumped messages for the engine";
        const std::vector<uint32_t> seeks = f.Seeks();
        EXPECT_LE(seeks.size(), c.mostSeeks);
        const size_t n = std::min(c.seeks.size(), seeks.size());
        EXPECT_EQ(std::vector<uint32_t>(seeks.begin(), seeks.begin() + long(n)), c.seeks);
        EXPECT_EQ(f.engine.seekExact, 1u);
        EXPECT_EQ(f.engine.status.positionMs, c.backMs) << "where the steps back end";
        if (c.draws) {
            EXPECT_EQ(f.shownMs, c.backMs / c.frameMs * c.frameMs)
                << "the picture shown at the end";
        }
    }
}

// The engine may carry a seek out, report it and draw its picture before
// its seek call has returned to the window thread (pre-empted on a busy
// machine), in any order of those: the seek counts as shown all the same,
// and the keys after it step on. Paused, no picture comes later to say so.
TEST(PlayerCtrl, ASeekAnsweredBeforeItsCallReturnsCountsAsShown) {
    struct Case {
        const char* name;
        int passesInCall;  // the engine's passes before the call returns
        bool draws;
        bool held;  // the second key comes with no pass between
    };
    const Case cases[] = {
        {"taken only", 0, true, false},
        {"reported ready", 1, true, false},
        {"reported paused", 2, true, false},
        {"reported and drawn", 3, true, false},
        {"reported and drawn, held", 3, true, true},
        {"reported paused, held", 2, true, true},
        {"no picture, reported ready", 1, false, false},
        {"no picture, reported paused", 2, false, false},
        {"no picture, reported paused, held", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepFixture f(100, c.draws);
        f.PausedAt(5000);
        f.engine.calls.clear();
        SteppingEngine::g_insideSeek = [&f, &c] {
            for (int i = 0; i < c.passesInCall; ++i) f.Pass();
        };
        EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, false));
        if (!c.held) f.Settle();
        EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, c.held));
        f.Settle();
        EXPECT_EQ(f.Seeks(), (std::vector<uint32_t>{5100, 5200}));
        EXPECT_EQ(f.engine.status.positionMs, 5200u);
        EXPECT_FALSE(f.ctrl->IsSeekUnderWay());
    }
}

// A key's repeat count makes as many steps, in one seek; a key while the
// clip is closed or the engine has ended the clip makes none. A key held
// on past the clip's end steps no more, though the engine has gone back to
// the start: its repeats would step through the clip again. Pressed anew,
// it steps.
TEST(PlayerCtrl, KeyStepsCountedAndRefused) {
    struct Case {
        const char* name;
        int count;
        uint32_t engineState;  // 0: paused as the fixture leaves it
        bool close;
        int taken;
        std::vector<uint32_t> seeks;
    };
    const Case cases[] = {
        {"repeat count 3", 3, 0, false, 3, {1300}},
        {"repeat count 0 counts once", 0, 0, false, 1, {1100}},
        {"closed", 1, 0, true, 0, {}},
        {"the engine ended the clip", 1, PLAYER_STATE_FINISHED, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepFixture f(100);
        f.PausedAt(1000);
        if (c.close) {
            f.engine.pumpsUntilIdle = 1;
            f.ctrl->Close();
        }
        if (c.engineState) f.engine.state = c.engineState;
        f.engine.calls.clear();
        EXPECT_EQ(c.taken, f.ctrl->KeyStep(100, c.count, false));
        f.Settle();
        EXPECT_EQ(f.Seeks(), c.seeks);
    }

    StepFixture f(100);
    const uint32_t end = f.engine.info.duration;
    f.PausedAt(end - 200);
    f.engine.calls.clear();
    EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, false));
    f.Settle();
    EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, true));
    f.Settle();
    // The engine ends the clip there, and goes back to its start.
    f.Report(PLAYER_STATE_RANGE_END, end);
    f.Report(PLAYER_STATE_PAUSED, 0);
    EXPECT_EQ(0, f.ctrl->KeyStep(100, 1, true)) << "a repeat after the end";
    f.Settle();
    EXPECT_EQ(f.Seeks(), (std::vector<uint32_t>{end - 100, end}));
    EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, false)) << "pressed anew";
    f.Settle();
    EXPECT_EQ(f.Seeks(), (std::vector<uint32_t>{end - 100, end, 100}));
    // Steps kept when the clip ends (it played on to its end meanwhile) do
    // not go from where the engine then puts it.
    f.engine.calls.clear();
    EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, false));
    EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, true)) << "kept while the step before is under way";
    f.Report(PLAYER_STATE_RANGE_END, end);
    f.Draw(end);  // the last picture
    f.Report(PLAYER_STATE_PAUSED, 0);
    f.Settle();
    EXPECT_EQ(f.Seeks(), (std::vector<uint32_t>{200}));
}

// The thumb dragged: each position goes once the one before is shown; of
// those that come meanwhile only the latest goes, and it is where the clip
// ends up. Until then the thumb's seek is under way (the reports are from
// before it), and a kept step of the keys gives way to it.
TEST(PlayerCtrl, TheThumbsLatestPositionGoes) {
    StepFixture f(100);
    f.PausedAt(1000);
    f.engine.calls.clear();
    EXPECT_FALSE(f.ctrl->IsThumbSeekUnderWay());
    EXPECT_EQ(1, f.ctrl->SeekLatest(2000));
    EXPECT_TRUE(f.ctrl->IsThumbSeekUnderWay());
    EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, false));
    for (int at : {3000, 8000, 16000}) {
        EXPECT_EQ(1, f.ctrl->SeekLatest(at));
        f.Pass();
    }
    f.Settle();
    EXPECT_EQ(f.Seeks(), (std::vector<uint32_t>{2000, 16000}));
    EXPECT_EQ(f.engine.seekExact, 0u) << "the thumb's seek is not exact";
    EXPECT_EQ(f.engine.status.positionMs, 16000u);
    EXPECT_FALSE(f.ctrl->IsThumbSeekUnderWay());
    // A key's step after it is no thumb's.
    EXPECT_EQ(1, f.ctrl->KeyStep(100, 1, false));
    EXPECT_FALSE(f.ctrl->IsThumbSeekUnderWay());
    f.Settle();
    EXPECT_EQ(f.engine.status.positionMs, 16100u);
    // Closed: nothing is kept.
    f.engine.pumpsUntilIdle = 1;
    f.ctrl->Close();
    EXPECT_EQ(0, f.ctrl->SeekLatest(5000));
    EXPECT_FALSE(f.ctrl->IsThumbSeekUnderWay());
}

// The thumb's seek goes to the key picture nearest it. Where the engine's
// clock lands before the picture it shows (a key picture decoded ahead of
// the B-pictures shown before it), the reports and the time text stand at
// the picture until the clock moves on, and the keys step from it; at the
// clip's end the clock past the last picture is where the clip is.
TEST(PlayerCtrl, AThumbSeekStandsAtTheKeyPictureItShows) {
    const struct {
        const char* name;
        uint32_t thumbMs, clockMs, pictureMs, standsMs;
    } cases[] = {
        {"the key picture after the clock", 1856, 1866, 2000, 2000},
        {"the key picture at the clock", 1856, 2000, 2000, 2000},
        {"the end, past the last picture", 60000, 60000, 59933, 60000},
    };
    // Paused at 1 s, the thumb's seek: the engine's clock lands at clockMs
    // and its picture drawn is the one at pictureMs.
    auto landed = [](StepFixture& f, uint32_t thumbMs, uint32_t clockMs, uint32_t pictureMs) {
        f.PausedAt(1000);
        ASSERT_EQ(1, f.ctrl->SeekLatest(int(thumbMs)));
        ASSERT_EQ(f.engine.seekExact, 0u);
        f.engine.seekDone = f.engine.seekSerial;
        f.Report(PLAYER_STATE_READY, clockMs);
        f.Report(PLAYER_STATE_PAUSED, clockMs);
        f.Draw(pictureMs);
        f.port.messages.clear();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepFixture f(100);
        landed(f, c.thumbMs, c.clockMs, c.pictureMs);
        f.Report(PLAYER_STATE_PAUSED, c.clockMs);
        ASSERT_EQ(f.port.messages.size(), 1u);
        EXPECT_EQ(f.port.messages[0].msg, WM_PLAYER_POSITION);
        EXPECT_EQ(f.port.messages[0].wParam, c.standsMs);
        EXPECT_EQ(f.ctrl->GetPosition(), int(c.standsMs));
        char text[CTRL_TIME_TEXT];
        FormatTimeText(text, sizeof text, 60000, int32_t(c.standsMs));
        EXPECT_STREQ(f.ctrl->GetTimeText(), text);
        EXPECT_FALSE(f.ctrl->IsThumbSeekUnderWay());
        // Left goes 100 ms back from where it stands.
        f.engine.calls.clear();
        EXPECT_EQ(1, f.ctrl->KeyStep(-100, 1, false));
        EXPECT_EQ(f.Seeks(), (std::vector<uint32_t>{c.standsMs - 100}));
        EXPECT_EQ(f.engine.seekExact, 1u);
    }
    // Played on, the clock moves: the reports are the engine's again.
    StepFixture f(100);
    landed(f, 1856, 1866, 2000);
    f.Report(PLAYER_STATE_PLAYING, 1900);
    ASSERT_EQ(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages[0].wParam, 1900u);
}

// An hour's clip of a recorder that logs twenty records a second: all
// 72,000 are read at open (the table once stopped at 1,024), the last one
// reaches the window at the end of the clip, and the next open lets them go.
TEST(PlayerCtrl, EveryRecordOfAnHourIsRead) {
    Fixture f;
    const std::string gps = "$GPRMC,1,A,3723.2475,N,12702.1234,E,1.0";
    const std::string gsensor = std::string("M\x01\x02\x03\0\0\0\x18\x03\x09\x0e\x05\x3b", 13);
    const uint32_t n = 72000;
    for (uint32_t i = 0; i < n; ++i) f.engine.samples.push_back({i * 50, i % 2 ? gsensor : gps});
    f.OpenClip();
    const TextSampleTable& t = f.ctrl->Samples();
    ASSERT_EQ(t.Count(), n);
    EXPECT_EQ(t.TimeAt(n - 1), (n - 1) * 50);
    EXPECT_EQ(t.At(n - 1).length, gsensor.size());
    // The first picture, then one past the last record: the walk reaches it.
    char text[DDRAW_TEXT_BUFFER_SIZE] = {};
    for (uint32_t time : {0u, n * 50}) {
        f.port.messages.clear();
        uint32_t length = DDRAW_TEXT_BUFFER_SIZE;
        f.engine.textCallback(&time, text, &length);
    }
    ASSERT_FALSE(f.port.messages.empty());
    EXPECT_EQ(f.port.messages.back().msg, WM_PLAYER_GSENSOR);
    EXPECT_EQ(f.port.messages.back().wParam, uintptr_t(n - 1));
    f.ctrl->Close();
    ASSERT_EQ(f.ctrl->Open("D:\\B.mp4", CTRL_OPEN_WAIT, CTRL_OPEN_NO_SPARE, CTRL_OPEN_AT_START,
                           CTRL_OPEN_POST_ONCE),
              1);
    EXPECT_EQ(f.ctrl->Samples().Count(), 0u);
    EXPECT_LE(f.ctrl->Samples().HeldBytes(), sizeof(TextSampleTable));
}
