// A program that hangs on purpose, for the check of scripts/wine-exec.sh's
// own bound: it reports a test as started, as GoogleTest does, then its
// main thread and a second thread wait for good in functions with names the
// check looks for in the saved backtraces.
#include <windows.h>

#include <cstdio>

namespace {

HANDLE g_never = nullptr;

__attribute__((noinline)) DWORD WINAPI HangWorkerWaitsForever(LPVOID) {
    WaitForSingleObject(g_never, INFINITE);
    return 0;
}

__attribute__((noinline)) void HangMainWaitsForever() { WaitForSingleObject(g_never, INFINITE); }

}  // namespace

int main() {
    g_never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::printf("[ RUN      ] HangOnPurpose.WaitsForever\n");
    std::fflush(stdout);
    HANDLE worker = CreateThread(nullptr, 0, HangWorkerWaitsForever, nullptr, 0, nullptr);
    HangMainWaitsForever();
    if (worker) CloseHandle(worker);
    return 0;
}
