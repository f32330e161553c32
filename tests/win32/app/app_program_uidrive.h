// Quorvel.exe run from a card drive and read from outside with uidrive:
// its labels, its play list and its process, for the program's outside
// tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "tests/harness/harness.h"
#include "tests/win32/app/app_fixed_connection.h"
#include "uidrive_client.h"

namespace {

const char kTitle[] = "Trellmar";
const int kBound = 30000;  // ends a hung wait; never a speed goal

inline std::string T() { return std::string("--title ") + kTitle; }
inline std::string Id(int id) { return " --id " + std::to_string(id); }

// The labels are skinned windows that share their ids with template
// controls of other kinds.
inline std::string Label(int id) {
    return Value(Drive("text " + T() + Id(id) + " --control-class ClassLibWnd").out, "text");
}

// The screen rectangle of the window (id 0) or of one of its controls, as
// uidrive's size command reads it; false when it cannot.
inline bool ScreenRect(int id, RECT* r) {
    Result out = Drive("size " + T() + (id ? Id(id) : std::string()));
    return out.code == 0 && std::sscanf(Value(out.out, "rect").c_str(), "%ld,%ld,%ld,%ld", &r->left,
                                        &r->top, &r->right, &r->bottom) == 4;
}

struct ListState {
    std::vector<std::string> rows;
    std::string columnText, columnWidth;
    int selected = -1;
};

inline ListState ReadList() {
    ListState s;
    Result r = Drive("listview " + T() + Id(IDC_PLAYLIST));
    for (const auto& l : Lines(r.out)) {
        auto f = Fields(l);
        if (f.count("column")) {
            s.columnText = f["text"];
            s.columnWidth = f["width"];
        } else if (f.count("row")) {
            s.rows.push_back(f["text"]);
            if (f["selected"] == "1") s.selected = std::stoi(f["row"]);
        }
    }
    return s;
}

// One run of the program from a drive, started by uidrive; ended at the end
// of the scope if the test did not end it.
class Program {
public:
    Program(char drive, int minRows) {
        const std::string exe = std::string(1, drive) + ":\\Player\\Quorvel.exe";
        start_ =
            Drive("start " + T() + " --exe \"" + exe + "\"" + Id(IDC_PLAYLIST) + " --min-rows " +
                  std::to_string(minRows) + " --timeout " + std::to_string(kBound));
        const std::string pid = Value(start_.out, "pid");
        if (pid != "<none>")
            proc_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                                static_cast<DWORD>(std::stoul(pid)));
    }
    ~Program() {
        if (!proc_) return;
        if (WaitForSingleObject(proc_, 0) == WAIT_TIMEOUT) {
            Drive("command " + T() + Id(IDC_CLOSE));
            if (WaitForSingleObject(proc_, 10000) == WAIT_TIMEOUT) TerminateProcess(proc_, 99);
        }
        CloseHandle(proc_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const Result& start() const { return start_; }
    bool running() const { return proc_ && WaitForSingleObject(proc_, 0) == WAIT_TIMEOUT; }
    // The exit code, or -1 when the process did not end within the bound.
    long WaitExit(DWORD bound) {
        if (WaitForSingleObject(proc_, bound) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(proc_, &code);
        return static_cast<long>(code);
    }
    // X, as a person ends the program: it ran until then, and ends with
    // exit code 0.
    void CloseWithX() {
        EXPECT_TRUE(running());
        EXPECT_EQ(Drive("command " + T() + Id(IDC_CLOSE)).code, 0);
        EXPECT_EQ(WaitExit(kBound), 0);
    }

private:
    Result start_;
    HANDLE proc_ = nullptr;
};

// Polls until pred holds or the bound passes.
template <typename Pred>
bool PollFor(Pred pred, DWORD bound) {
    const DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start >= bound) return false;
        Sleep(100);
    }
    return true;
}

// The seek slider's thumb, read from outside.
struct Thumb {
    bool ok = false;
    long edge = 0, travel = 0, extent = 0, size = 0;
    DWORD at = 0;    // tick count in the middle of the read
    DWORD took = 0;  // how long the read took
};

inline Thumb ReadThumb() {
    Thumb t;
    const DWORD before = GetTickCount();
    Result r = Drive("slider " + T() + Id(IDC_SEEK_SLIDER));
    t.took = GetTickCount() - before;
    t.at = before + t.took / 2;
    if (r.code != 0) return t;
    t.edge = std::stol(Value(r.out, "edge"));
    t.travel = std::stol(Value(r.out, "travel"));
    t.extent = std::stol(Value(r.out, "extent"));
    t.size = t.extent - t.travel;
    t.ok = t.travel > 0;
    return t;
}

// Milliseconds of a clip of durationMs under the thumb.
inline double ThumbMs(const Thumb& t, int durationMs) {
    return t.ok ? double(t.edge) / double(t.travel) * durationMs : -1;
}

// A click on the seek slider at x (client pixels of the slider). The
// slider's button messages are posted to it: real cursor input was seen
// lost under Wine on a loaded machine (after a click on the slider, no
// mouse message reached the program any more), which says nothing of the
// program.
inline bool ClickSliderAt(long x) {
    Result size = Drive("size " + T() + Id(IDC_SEEK_SLIDER));
    const std::string client = Value(size.out, "client");
    const long height = std::stol(client.substr(client.find(',') + 1));
    Result r = Drive("mouse " + T() + Id(IDC_SEEK_SLIDER) + " --x " + std::to_string(x) + " --y " +
                     std::to_string(height / 2) + " --action click --post");
    return r.code == 0;
}

// A click where the thumb's centre stands for the given fraction of the
// clip; the start is clicked at the track's first pixel, the end at its
// last.
inline bool ClickSlider(const Thumb& t, double fraction) {
    long x = t.size / 2 + std::lround(fraction * double(t.travel));
    if (fraction <= 0.0) x = 0;
    if (fraction >= 1.0) x = t.extent - 1;
    return ClickSliderAt(x);
}

inline void Press(int id) { Drive("command " + T() + Id(id)); }

// A key posted to the seek slider, which the main dialog takes as a person's.
inline void KeyOn(const char* key) { Drive("key " + T() + Id(IDC_SEEK_SLIDER) + " " + key); }

// The video area as it stands on the screen.
inline uitest::Picture VideoArea() {
    RECT rc = {};
    if (!ScreenRect(IDC_VIDEO, &rc)) return {};
    return uitest::CaptureScreen(rc);
}

// The seconds of the date label "yyyy/mm/dd hh:mm:ss" of the sample drive
// from its start (2024/03/15 09:30:00), or -1.
inline int DateSecond(const std::string& text) {
    int y, mo, d, h, mi, s;
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return -1;
    if (y != 2024 || mo != 3 || d != 15 || h != 9 || mi < 30) return -1;
    return (mi - 30) * 60 + s;
}

// The sample card's clips in the list's order: by their date texts, which
// are the files' end times nine hours on from UTC.
const std::vector<std::string> kSampleRows = {"2024/03/15 - 09:30:04", "2024/03/15 - 09:30:08",
                                              "2024/03/15 - 09:30:11", "2024/03/15 - 09:30:15",
                                              "2024/03/15 - 09:30:19"};

}  // namespace
