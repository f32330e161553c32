// The open-file helper: first against a stand-in for the system call that
// records the record it is handed and answers with a chosen path, then once
// with the system's own dialog, answered from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "classlib/afxfiledlg.h"
#include "tests/harness/harness.h"
#include "tests/harness/iat_patch.h"

// The control ids of the system's file dialog (after <windows.h>).
#include <dlgs.h>

namespace {

// What the stand-in saw and what it answers.
struct Seen {
    DWORD structSize = 0;
    HWND owner = nullptr;
    LPCSTR filter = nullptr;
    LPCSTR initialDir = nullptr;
    DWORD flags = 0;
    DWORD maxFile = 0;
    bool bufferStartedEmpty = false;
    int calls = 0;
};
Seen g_seen;
std::string g_answerPath;
BOOL g_answerResult = FALSE;

using GetOpenFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEA);
GetOpenFileNameFn g_realGetOpenFileName = nullptr;

// While false, calls go through to the system's dialog.
bool g_standIn = false;

BOOL WINAPI StandInGetOpenFileName(LPOPENFILENAMEA ofn) {
    if (!g_standIn) return g_realGetOpenFileName(ofn);
    ++g_seen.calls;
    g_seen.structSize = ofn->lStructSize;
    g_seen.owner = ofn->hwndOwner;
    g_seen.filter = ofn->lpstrFilter;
    g_seen.initialDir = ofn->lpstrInitialDir;
    g_seen.flags = ofn->Flags;
    g_seen.maxFile = ofn->nMaxFile;
    g_seen.bufferStartedEmpty = ofn->lpstrFile && ofn->lpstrFile[0] == '\0';
    if (g_answerResult && ofn->lpstrFile && g_answerPath.size() < ofn->nMaxFile)
        std::memcpy(ofn->lpstrFile, g_answerPath.c_str(), g_answerPath.size() + 1);
    return g_answerResult;
}

// Puts the stand-in into the program's import table, once for the process.
bool InstallStandIn() {
    static bool installed = false;
    if (installed) return true;
    uitest::detail::ImportHook hook = {"comdlg32.dll", "GetOpenFileNameA",
                                       reinterpret_cast<void*>(&StandInGetOpenFileName),
                                       reinterpret_cast<void**>(&g_realGetOpenFileName)};
    installed = uitest::detail::PatchImports(&hook, 1, false) > 0;
    return installed;
}

}  // namespace

TEST(OpenFilePath, HandsTheSystemTheRecordAskedForAndCopiesThePathOut) {
    ASSERT_TRUE(InstallStandIn()) << "GetOpenFileNameA is imported";
    static const char kFilter[] = "Clips(*.mp4)\0*.mp4\0";
    const HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    const std::string longest = "C:\\" + std::string(MAX_PATH - 4, 'x');  // 259 characters
    struct Case {
        const char* name;
        DWORD structSize;
        DWORD flags;
        const char* initialDir;
        BOOL answer;
        std::string chosen;
        bool withOutPath;
        std::string wantOut;  // what the caller's buffer holds afterwards
    };
    const Case cases[] = {
        {"the older, shorter record with flags", OPENFILENAME_SIZE_VERSION_400A,
         OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, nullptr, TRUE, "D:\\RIVAVEZU\\A.mp4", true,
         "D:\\RIVAVEZU\\A.mp4"},
        {"the whole record with an initial folder", sizeof(OPENFILENAMEA), 0, "C:\\card", TRUE,
         "C:\\card\\B.mp4", true, "C:\\card\\B.mp4"},
        {"cancelled: the buffer is left alone", OPENFILENAME_SIZE_VERSION_400A, 0, nullptr, FALSE,
         "", true, "untouched"},
        {"no out path", OPENFILENAME_SIZE_VERSION_400A, 0, nullptr, TRUE, "D:\\C.mp4", false,
         "untouched"},
        {"the longest path comes back whole", OPENFILENAME_SIZE_VERSION_400A, 0, nullptr, TRUE,
         longest, true, longest},
    };
    g_standIn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen = Seen();
        g_answerPath = c.chosen;
        g_answerResult = c.answer;
        char out[MAX_PATH] = "untouched";
        const BOOL r = AfxGetOpenFilePath(owner, kFilter, c.flags, c.initialDir, c.structSize,
                                          c.withOutPath ? out : nullptr);
        EXPECT_EQ(c.answer, r);
        EXPECT_EQ(1, g_seen.calls);
        EXPECT_EQ(c.structSize, g_seen.structSize);
        EXPECT_EQ(owner, g_seen.owner);
        EXPECT_EQ(kFilter, g_seen.filter);
        EXPECT_EQ(c.initialDir, g_seen.initialDir);
        EXPECT_EQ(c.flags, g_seen.flags);
        EXPECT_EQ(DWORD(MAX_PATH), g_seen.maxFile);
        EXPECT_TRUE(g_seen.bufferStartedEmpty);
        EXPECT_EQ(c.wantOut, std::string(out));
    }
    g_standIn = false;
}

TEST(OpenFilePath, TheSystemDialogReturnsTheFileTypedIntoIt) {
    ASSERT_TRUE(InstallStandIn());
    g_standIn = false;
    // A real file in the temporary folder, typed into the dialog's name box
    // by a helper thread, which then presses Open.
    char dir[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, dir));
    const std::string path = std::string(dir) + "open_file_path_test.mp4";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);

    struct Answer {
        DWORD thread;
        std::string path;
        std::atomic<bool> stop{false};
        std::atomic<int> typed{0};
        static BOOL CALLBACK Visit(HWND hwnd, LPARAM lp) {
            auto* self = reinterpret_cast<Answer*>(lp);
            char cls[32] = {};
            GetClassNameA(hwnd, cls, sizeof cls);
            if (!IsWindowVisible(hwnd) || std::strcmp(cls, "#32770") != 0) return TRUE;
            // The name box: a combo box in the explorer look, an edit box in
            // the old one.
            HWND box = GetDlgItem(hwnd, cmb13);
            if (!box) box = GetDlgItem(hwnd, edt1);
            if (!box) return TRUE;
            SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(self->path.c_str()));
            PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDOK)));
            ++self->typed;
            return FALSE;
        }
        static BOOL CALLBACK Cancel(HWND hwnd, LPARAM) {
            char cls[32] = {};
            GetClassNameA(hwnd, cls, sizeof cls);
            if (std::strcmp(cls, "#32770") == 0) PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
    } answer;
    answer.thread = GetCurrentThreadId();
    answer.path = path;
    std::thread helper([&] {
        // Bounded: the dialog is answered within seconds or the test fails.
        for (int i = 0; i < 400 && !answer.stop; ++i) {
            if (!answer.typed)
                EnumThreadWindows(answer.thread, &Answer::Visit, reinterpret_cast<LPARAM>(&answer));
            Sleep(50);
        }
        // Still standing: cancel it so the test can end.
        EnumThreadWindows(answer.thread, &Answer::Cancel, 0);
    });
    static const char kFilter[] = "Clips(*.mp4)\0*.mp4\0";
    char out[MAX_PATH] = "untouched";
    const BOOL r = AfxGetOpenFilePath(nullptr, kFilter, OFN_FILEMUSTEXIST, dir,
                                      OPENFILENAME_SIZE_VERSION_400A, out);
    answer.stop = true;
    helper.join();
    DeleteFileA(path.c_str());
    EXPECT_EQ(1, answer.typed.load());
    EXPECT_TRUE(r);
    EXPECT_EQ(0, lstrcmpiA(path.c_str(), out)) << out;
}
