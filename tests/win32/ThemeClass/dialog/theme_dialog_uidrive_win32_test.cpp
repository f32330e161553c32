// A skinned dialog seen from outside through uidrive: the replaced controls
// have the skinned classes, at the template's ids and rectangles.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include <windows.h>

#include "theme_dialog_test.h"
#include "tests/win32/uidrive_client.h"

namespace {

struct Control {
    std::string cls;
    unsigned long style = 0;
    int visible = 0;
    std::string rect;
};

// id -> the visible control of that id (hidden templates kept beside the
// skinned control are skipped).
std::map<int, Control> ListControls(const std::string& title) {
    std::map<int, Control> m;
    std::istringstream in(Drive("list --title \"" + title + "\" --timeout 20000").out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("id=", 0) != 0) continue;
        Control c;
        int id = 0;
        char cls[128] = {}, rect[64] = {};
        if (std::sscanf(line.c_str(), "id=%d class=%127s style=0x%lx visible=%d rect=%63s", &id,
                        cls, &c.style, &c.visible, rect) != 5)
            continue;
        c.cls = cls;
        c.rect = rect;
        if (c.visible || !m.count(id)) m[id] = c;
    }
    return m;
}

struct Target {
    PROCESS_INFORMATION pi = {};
    std::string title;
    explicit Target(bool plain) : title(plain ? "skin target plain" : "skin target") {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::string cmd = "\"" +
                          WinePath(std::string(DC_BINARY_DIR) + "/tests/theme_dialog_target.exe") +
                          "\"" + (plain ? " --plain" : "");
        CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    }
    ~Target() {
        Drive("close --title \"" + title + "\" --wait --timeout 5000");
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 5000) == WAIT_TIMEOUT)
                TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
};

}  // namespace

TEST(ThemeDialogUidrive, ReplacedControlsKeepIdsAndRectanglesWithSkinnedClasses) {
    // Now and then (about one run in forty, on a loaded machine) a started
    // target shows no window within uidrive's 20 s; a fresh start then
    // does. The comparison below is what this test is about.
    auto listOf = [](bool plainTarget) {
        std::map<int, Control> m;
        for (int attempt = 0; attempt < 3 && m.empty(); attempt++) {
            Target t(plainTarget);
            m = ListControls(t.title);
        }
        return m;
    };
    std::map<int, Control> plain = listOf(true);
    std::map<int, Control> skinned = listOf(false);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(skinned.empty());
    struct Case {
        const char* name;
        int id;
        const char* plainClass;
        const char* skinClass;
        bool ownerDrawn;
    };
    const Case cases[] = {
        {"label", IDC_SK_LABEL, "Static", "ClassLibWnd", false},
        {"group box", IDC_SK_GROUP, "Button", "Static", false},
        {"push button", IDC_SK_PUSH1, "Button", "Button", true},
        {"plain check box", IDC_SK_PLAINCHECK, "Button", "Button", true},
        {"radio", IDC_SK_RADIO, "Button", "Button", true},
        {"progress", IDC_SK_PROGRESS, "msctls_progress32", "ClassLibWnd", false},
        {"track bar", IDC_SK_TRACK, "msctls_trackbar32", "ClassLibWnd", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plain.count(c.id) && skinned.count(c.id)) << c.name;
        const Control& p = plain[c.id];
        const Control& s = skinned[c.id];
        EXPECT_EQ(c.plainClass, p.cls) << c.name;
        EXPECT_EQ(c.skinClass, s.cls) << c.name;
        EXPECT_EQ(1, s.visible) << c.name;
        EXPECT_EQ(p.rect, s.rect) << c.name << ": same rectangle";
        if (c.ownerDrawn) {
            EXPECT_EQ(0xBul, s.style & 0xF) << c.name << ": owner-drawn";
        }
    }
    // Not replaced: the scroll bar stays the template's.
    EXPECT_EQ("ScrollBar", skinned[IDC_SK_SCROLL].cls);
}
