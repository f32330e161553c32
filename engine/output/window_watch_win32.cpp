#include "engine/output/window_watch_win32.h"

#include <atomic>
#include <mutex>

namespace {

const int kWatches = 32;
const int kChain = 8;  // the window and the windows it lies in

// One watched window. A slot is taken under the lock and read without it
// by the window procedure, so its old procedure is in place before its
// window is.
struct Watch {
    std::atomic<HWND> window{nullptr};
    std::atomic<WNDPROC> old{nullptr};
    std::atomic<bool> unicode{false};
    std::atomic<uint32_t> paints{0};
    std::atomic<uint32_t> moves{0};
    // For a window drawn into: the slots of the windows it lies in.
    std::atomic<int> around[kChain];
    std::atomic<int> aroundCount{0};
};

Watch g_watches[kWatches];
std::mutex g_lock;

int Find(HWND window) {
    for (int i = 0; i < kWatches; ++i)
        if (g_watches[i].window.load() == window) return i;
    return -1;
}

LONG_PTR GetProc(HWND window, bool unicode) {
    return unicode ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                   : GetWindowLongPtrA(window, GWLP_WNDPROC);
}

LONG_PTR SetProc(HWND window, bool unicode, LONG_PTR proc) {
    return unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, proc)
                   : SetWindowLongPtrA(window, GWLP_WNDPROC, proc);
}

LRESULT CALLBACK WatchProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    const int i = Find(window);
    if (i < 0) return DefWindowProcA(window, msg, wp, lp);
    Watch& w = g_watches[i];
    const WNDPROC old = w.old.load();
    const bool unicode = w.unicode.load();
    const LRESULT r = unicode ? CallWindowProcW(old, window, msg, wp, lp)
                              : CallWindowProcA(old, window, msg, wp, lp);
    // Counted once the window has handled it, so that a picture drawn for
    // a paint lands over what the window painted.
    if (msg == WM_PAINT) w.paints.fetch_add(1);
    if (msg == WM_WINDOWPOSCHANGED) w.moves.fetch_add(1);
    if (msg == WM_NCDESTROY) {
        std::lock_guard<std::mutex> g(g_lock);
        if (GetProc(window, unicode) == reinterpret_cast<LONG_PTR>(WatchProc))
            SetProc(window, unicode, reinterpret_cast<LONG_PTR>(old));
        w.aroundCount = 0;
        w.window = nullptr;
    }
    return r;
}

// The window's slot, subclassing it when it has none; -1 when no slot is
// free or the subclass fails. The lock is held.
int Watched(HWND window) {
    int i = Find(window);
    if (i >= 0) return i;
    i = Find(nullptr);
    if (i < 0) return -1;
    Watch& w = g_watches[i];
    const bool unicode = IsWindowUnicode(window) != FALSE;
    w.unicode = unicode;
    w.paints = 0;
    w.moves = 0;
    w.aroundCount = 0;
    w.old = reinterpret_cast<WNDPROC>(GetProc(window, unicode));
    w.window = window;
    const LONG_PTR before = SetProc(window, unicode, reinterpret_cast<LONG_PTR>(WatchProc));
    if (!before) {
        w.window = nullptr;
        return -1;
    }
    w.old = reinterpret_cast<WNDPROC>(before);
    return i;
}

}  // namespace

bool WindowWatch_Start(HWND window) {
    if (!window || !IsWindow(window)) return false;
    std::lock_guard<std::mutex> g(g_lock);
    int around[kChain];
    int n = 0;
    const HWND desktop = GetDesktopWindow();
    for (HWND h = window; h && h != desktop; h = GetAncestor(h, GA_PARENT)) {
        if (n == kChain) return false;
        around[n] = Watched(h);
        if (around[n] < 0) return false;
        ++n;
    }
    if (n == 0) return false;
    Watch& w = g_watches[around[0]];
    w.aroundCount = 0;
    for (int k = 1; k < n; ++k) w.around[k - 1] = around[k];
    w.aroundCount = n - 1;
    return true;
}

uint32_t WindowWatch_Changes(HWND window) {
    const int i = Find(window);
    if (i < 0) return 0;
    const Watch& w = g_watches[i];
    uint32_t n = w.paints.load() + w.moves.load();
    const int count = w.aroundCount.load();
    for (int k = 0; k < count; ++k) n += g_watches[w.around[k].load()].moves.load();
    return n;
}
