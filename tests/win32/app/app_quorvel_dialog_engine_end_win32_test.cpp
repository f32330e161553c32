// The main dialog when the engine ends a clip by itself after it played (a
// read or decode error half-way): the engine's status thread sends the
// end-of-stream message and waits in it, and only after that comes to rest.
// Playing on with the next row must not stop the engine from inside that
// message, or the window thread waits for a thread that waits for it.
//
// Also: while paused the engine draws the picture again every 10 ms and
// reports its record each time; a dialog that handles those reports one by
// one falls behind them, and commands and input wait.
//
// The engine here is a stand-in with the real one's rules on the points
// that matter: a stop while its status thread is still running leaves it in
// the stop state until that thread has left, and an open is refused until
// then.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/player_ctrl_win32.h"
#include "engine/player_result.h"
#include "tests/win32/app/app_quorvel_dialog_test.h"
#include "tests/win32/html_fake.h"

using maindlg::Dialog;
using maindlg::Pump;
using maindlg::PumpUntil;

namespace {

// What the status thread does with a clip after reporting it plays.
enum class Ending {
    PlaysOn,           // plays until stopped
    FailsAtOnce,       // ends with an error right after its first report
    FailsWhileStopped  // ends with an error just as a stop arrives: the stop
                       // comes between the engine's look at its state and
                       // its end-of-stream message
};

struct StandInEngine {
    PlayerCreateConfig config = {};
    std::atomic<uint32_t> state{PLAYER_STATE_IDLE};
    std::atomic<uint32_t> position{0};
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> inEndMessage{false};
    std::atomic<bool> stoppedInEndMessage{false};
    std::atomic<bool> aboutToEnd{false};
    std::atomic<int> refusedOpens{0};
    std::vector<Ending> endings;       // per open, in order; PlaysOn after the list
    std::vector<std::string> records;  // the clip's data track, 100 ms apart
    size_t nextRecord = 0;
    std::mutex lock;
    std::vector<std::string> opened;
    std::thread status;

    ~StandInEngine() {
        stopAsked = true;
        if (status.joinable()) status.join();
    }

    void Run(Ending ending) {
        state = PLAYER_STATE_READY;
        config.onOpened(config.user);
        state = PLAYER_STATE_PLAYING;
        position = 1500;
        config.onStatus(config.user);
        if (ending == Ending::PlaysOn) {
            while (!stopAsked) {
                config.onStatus(config.user);
                Sleep(20);
            }
        } else {
            state = PLAYER_STATE_FINISHED;
            if (ending == Ending::FailsWhileStopped) {
                aboutToEnd = true;
                while (!stopAsked) Sleep(1);
            }
            inEndMessage = true;
            config.onEnded(config.user);
            inEndMessage = false;
        }
        state = PLAYER_STATE_IDLE;
    }
};

StandInEngine* g_engine = nullptr;

PlayerContext* Ctx() { return reinterpret_cast<PlayerContext*>(g_engine); }

std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) out += char(*s);
    return out;
}

const PlayerEngineApi kStandInApi = {
    [](const PlayerCreateConfig* c) {
        g_engine->config = *c;
        return Ctx();
    },
    [](PlayerContext*) {
        if (g_engine->status.joinable()) g_engine->status.join();
    },
    [](PlayerContext*, const PlayerOpenParams* p) {
        if (g_engine->state != PLAYER_STATE_IDLE) {
            ++g_engine->refusedOpens;
            return 0;
        }
        if (g_engine->status.joinable()) g_engine->status.join();
        Ending ending = Ending::PlaysOn;
        {
            std::lock_guard<std::mutex> g(g_engine->lock);
            const size_t n = g_engine->opened.size();
            if (n < g_engine->endings.size()) ending = g_engine->endings[n];
            g_engine->opened.push_back(Narrow(p->fileName));
        }
        g_engine->stopAsked = false;
        g_engine->aboutToEnd = false;
        g_engine->nextRecord = 0;
        g_engine->state = PLAYER_STATE_OPEN;
        g_engine->status = std::thread([ending] { g_engine->Run(ending); });
        return 1;
    },
    [](PlayerContext*) {
        if (g_engine->state == PLAYER_STATE_IDLE) return 0;
        // Asked by a window thread that is still handling the end message
        // of the status thread it is about to wait for.
        if (g_engine->inEndMessage && InSendMessage()) g_engine->stoppedInEndMessage = true;
        g_engine->state = PLAYER_STATE_STOP;
        g_engine->stopAsked = true;
        return 1;
    },
    [](PlayerContext*) { return 1; },
    [](PlayerContext*) { return 1; },
    [](PlayerContext*, uint32_t, uint32_t, uint32_t) {
        const uint32_t s = g_engine->state;
        return s == PLAYER_STATE_PLAYING || s == PLAYER_STATE_PAUSED ? 1 : 0;
    },
    [](PlayerContext*, uint32_t) { return 1; },
    [](PlayerContext*, const AudioOutConfig*) { return 0; },
    [](PlayerContext*, const VideoOutConfig*) { return 0; },
    [](PlayerContext*, VideoOutConfig*) { return 0; },
    [](PlayerContext*, PlayerStatus* s) {
        *s = PlayerStatus{};
        s->state = g_engine->state;
        s->positionMs = g_engine->position;
    },
    [](PlayerOpenParams*, MediaInfoSummary* out, void*) {
        *out = MediaInfoSummary{};
        out->duration = 4000;
        out->audioCount = 1;
        out->videoCount = 1;
        return int32_t(0);
    },
    [](PlayerContext*, uint8_t* buf, uint32_t* len, uint32_t* time) {
        if (g_engine->nextRecord >= g_engine->records.size()) return PLAYER_E_END_OF_STREAM;
        const std::string& r = g_engine->records[g_engine->nextRecord];
        std::memcpy(buf, r.c_str(), r.size() + 1);
        *len = uint32_t(r.size() + 1);
        *time = uint32_t(g_engine->nextRecord * 100);
        ++g_engine->nextRecord;
        return int32_t(0);
    },
    [](int32_t) -> const char* { return "error"; },
    [](uint32_t* a, uint32_t* b) { *a = *b = 0; },
    [](FrameTextCallback) {},
    [](PlayerContext*, uint32_t* s) {
        *s = g_engine->state;
        return 0;
    },
};

// Ten position records, record i at 37 + i/10 degrees north.
std::vector<std::string> NorthwardRecords() {
    std::vector<std::string> records;
    for (int i = 0; i < 10; ++i) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "$GPRMC,093000,A,37%02d.0000,N,12700.0000,E,10.0,45.0,150324,,", i * 6);
        records.push_back(line);
    }
    return records;
}

std::string FileOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The players made while it stands use the stand-in engine; unbound when it
// goes, also when an assertion ends the test early.
class BoundEngine {
public:
    explicit BoundEngine(StandInEngine* engine) {
        g_engine = engine;
        CPlayerCtrl::SetDefaultBindings(&kStandInApi, PlayerWindowPort_Win32());
    }
    ~BoundEngine() {
        CPlayerCtrl::SetDefaultBindings(nullptr, nullptr);
        g_engine = nullptr;
    }
    BoundEngine(const BoundEngine&) = delete;
    BoundEngine& operator=(const BoundEngine&) = delete;
};

// A new folder holding one clip, a.mp4; empty when it cannot be written.
std::string FolderOfOneClip(const char* name) {
    const std::string dir = maindlg::TempFolder(name);
    if (!maindlg::WriteClip(dir + "\\a.mp4", 4096, maindlg::Utc(2024, 3, 15, 0, 1, 0))) return "";
    return dir;
}

}  // namespace

TEST(MainDialogEngineEnd, TheNextRowStartsAfterTheEngineLetGoOfItsEndMessage) {
    struct Case {
        const char* name;
        std::vector<Ending> endings;
        bool pressNext;  // Next is pressed as the first clip fails
        std::vector<std::string> opened;
        int row;  // the row that plays at the end
    };
    const Case cases[] = {
        {"the first clip fails after playing", {Ending::FailsAtOnce}, false, {"a.mp4", "b.mp4"}, 1},
        {"the first clip fails while Next closes it",
         {Ending::FailsWhileStopped},
         true,
         {"a.mp4", "b.mp4"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = maindlg::TempFolder("engine_end");
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(1, char('a' + i)) + ".mp4";
            ASSERT_TRUE(maindlg::WriteClip(dir + "\\" + name, 4096,
                                           maindlg::Utc(2024, 3, 15, 0, i + 1, 0)));
        }
        StandInEngine engine;
        engine.endings = c.endings;
        BoundEngine bound(&engine);
        uitest::MessageBoxCatcher boxes;
        AfxSetMessageBoxHook(&uitest::AnswerMessageBox);
        {
            Dialog d;
            ASSERT_NE(d.dlg->GetPlayer(), nullptr);
            d.dlg->ChooseFolder(dir.c_str());
            ASSERT_EQ(d.Rows().size(), 3u);
            d.DoubleClickRow(0);
            if (c.pressNext) {
                ASSERT_TRUE(PumpUntil([&] { return engine.aboutToEnd.load(); }));
                d.Command(IDC_NEXT);
            }
            // With the stop inside the end message, the window thread waits
            // for the engine until the close gives up, and the next open is
            // then refused.
            EXPECT_TRUE(PumpUntil([&] {
                std::lock_guard<std::mutex> g(engine.lock);
                return engine.opened.size() >= c.opened.size() &&
                       d.dlg->GetPlayer()->GetState() == CTRL_STATE_PLAYING;
            }));
            Pump(300);  // an end taken twice would move on once more
            EXPECT_FALSE(engine.stoppedInEndMessage.load());
            EXPECT_EQ(engine.refusedOpens.load(), 0);
            EXPECT_EQ(boxes.count(), 0);
            {
                std::lock_guard<std::mutex> g(engine.lock);
                std::vector<std::string> files;
                for (const std::string& p : engine.opened) files.push_back(FileOf(p));
                EXPECT_EQ(files, c.opened);
            }
            EXPECT_EQ(d.dlg->GetCurItem(), c.row);
            d.dlg->Close();
        }
        AfxSetMessageBoxHook(nullptr);
    }
}

// The folder's one clip opened from its row, playing with the stand-in
// engine's ten records.
static void PlayTheOneClip(Dialog& d, const std::string& dir) {
    d.dlg->ChooseFolder(dir.c_str());
    ASSERT_EQ(d.Rows().size(), 1u);
    d.DoubleClickRow(0);
    ASSERT_TRUE(PumpUntil([&] { return d.dlg->GetPlayer()->GetState() == CTRL_STATE_PLAYING; }));
    ASSERT_EQ(d.dlg->GetPlayer()->Samples().Count(), 10u);
}

TEST(MainDialogEngineEnd, QueuedRecordReportsAreTakenUpAsOne) {
    const std::string dir = FolderOfOneClip("records");
    ASSERT_FALSE(dir.empty());
    StandInEngine engine;
    engine.records = NorthwardRecords();
    BoundEngine bound(&engine);
    {
        Dialog d;
        ASSERT_NO_FATAL_FAILURE(PlayTheOneClip(d, dir));
        // What a paused second of redraws leaves queued, ending on record 7.
        const int queued = 500;
        for (int i = 0; i < queued; ++i)
            PostMessageA(d.hwnd(), WM_PLAYER_GPS, WPARAM((i + 8) % 10), 0);
        MSG m;
        ASSERT_TRUE(PeekMessageA(&m, d.hwnd(), WM_PLAYER_GPS, WM_PLAYER_GPS, PM_REMOVE));
        DispatchMessageA(&m);
        EXPECT_FALSE(PeekMessageA(&m, d.hwnd(), WM_PLAYER_GPS, WM_PLAYER_GPS, PM_NOREMOVE))
            << "reports left behind the one handled";
        CThemeStatic* lat = d.dlg->GetDetailDialog().m_pValueLat;
        ASSERT_NE(lat, nullptr);
        EXPECT_STREQ(lat->GetText(), "+037.700000 N");
        d.dlg->Close();
    }
}

// A burst of queued position reports: the map's track gets every valid
// record of the burst in order (a record repeated back to back once, none
// that the map stands on already) and ends on the newest, while the labels
// show only the newest.
TEST(MainDialogEngineEnd, EveryQueuedPositionReachesTheMap) {
    const std::string dir = FolderOfOneClip("maptrack");
    ASSERT_FALSE(dir.empty());
    htmltest::UseFakeBrowser fake;
    StandInEngine engine;
    engine.records = NorthwardRecords();
    BoundEngine bound(&engine);
    {
        Dialog d;
        ASSERT_NO_FATAL_FAILURE(PlayTheOneClip(d, dir));
        // The map's page is in: the connection answered and both completions came.
        ASSERT_TRUE(PumpUntil([] { return CGoogleView::ConnectionAnswers() > 0; }));
        Pump(150);
        ASSERT_EQ(htmltest::Log().urls.size(), 1u);
        htmltest::Log().FireDocumentComplete(htmltest::Log().urls[0].c_str());
        htmltest::Log().FireDownloadComplete();
        const struct {
            const char* name;
            std::vector<WPARAM> burst;
            std::vector<int> track;  // records on the map, in order
            const char* latitude;    // the label afterwards
        } cases[] = {
            {"distinct records", {1, 4, 6}, {1, 4, 6}, "+037.600000 N"},
            {"repeats back to back", {3, 3, 5, 5, 5, 2, 9, 9}, {3, 5, 2, 9}, "+037.900000 N"},
            {"a record that is no fix", {8, 42, 0}, {8, 0}, "+037.000000 N"},
            {"one record", {7}, {7}, "+037.700000 N"},
            // With 7 shown: a seek back and forth while playing.
            {"back to the record shown before", {4, 7}, {4, 7}, "+037.700000 N"},
            {"the record shown, away and back", {7, 2, 7}, {2, 7}, "+037.700000 N"},
        };
        CThemeStatic* lat = d.dlg->GetDetailDialog().m_pValueLat;
        ASSERT_NE(lat, nullptr);
        for (const auto& c : cases) {
            htmltest::Log().scripts.clear();
            for (WPARAM i : c.burst) PostMessageA(d.hwnd(), WM_PLAYER_GPS, i, 0);
            MSG m;
            ASSERT_TRUE(PeekMessageA(&m, d.hwnd(), WM_PLAYER_GPS, WM_PLAYER_GPS, PM_REMOVE));
            DispatchMessageA(&m);
            EXPECT_FALSE(PeekMessageA(&m, d.hwnd(), WM_PLAYER_GPS, WM_PLAYER_GPS, PM_NOREMOVE))
                << c.name << ": reports left behind the one handled";
            std::vector<std::string> want;
            for (int i : c.track) {
                char call[64];
                std::snprintf(call, sizeof call, "setLatLng(%.7f,127.0000000)", 37 + i / 10.0);
                want.push_back(call);
            }
            EXPECT_EQ(htmltest::Log().scripts, want) << c.name;
            EXPECT_STREQ(lat->GetText(), c.latitude) << c.name;
        }
        d.dlg->Close();
    }
}
