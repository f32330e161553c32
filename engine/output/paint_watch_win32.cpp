#include "engine/output/paint_watch_win32.h"

#include <atomic>
#include <mutex>

namespace {

// One watched window. A slot is taken under the lock and read without it
// by the window procedure, so its old procedure is in place before its
// window is.
struct Watch {
    std::atomic<HWND> window{nullptr};
    std::atomic<WNDPROC> old{nullptr};
    std::atomic<uint32_t> paints{0};
    std::atomic<bool> unicode{false};
};

// The video windows of the players in one process: one each.
const int kWatches = 16;
Watch g_watches[kWatches];
std::mutex g_lock;

Watch* Find(HWND window) {
    for (Watch& w : g_watches)
        if (w.window.load() == window) return &w;
    return nullptr;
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
    Watch* w = Find(window);
    if (!w) return DefWindowProcA(window, msg, wp, lp);
    const WNDPROC old = w->old.load();
    const bool unicode = w->unicode.load();
    const LRESULT r = unicode ? CallWindowProcW(old, window, msg, wp, lp)
                              : CallWindowProcA(old, window, msg, wp, lp);
    // Counted once the window has painted itself, so that a picture drawn
    // for the paint lands over what the window painted.
    if (msg == WM_PAINT) w->paints.fetch_add(1);
    if (msg == WM_NCDESTROY) {
        std::lock_guard<std::mutex> g(g_lock);
        if (GetProc(window, unicode) == reinterpret_cast<LONG_PTR>(WatchProc))
            SetProc(window, unicode, reinterpret_cast<LONG_PTR>(old));
        w->window = nullptr;
    }
    return r;
}

}  // namespace

bool PaintWatch_Start(HWND window) {
    if (!window || !IsWindow(window)) return false;
    std::lock_guard<std::mutex> g(g_lock);
    if (Find(window)) return true;
    Watch* w = Find(nullptr);
    if (!w) return false;
    const bool unicode = IsWindowUnicode(window) != FALSE;
    w->unicode = unicode;
    w->paints = 0;
    w->old = reinterpret_cast<WNDPROC>(GetProc(window, unicode));
    w->window = window;
    const LONG_PTR before = SetProc(window, unicode, reinterpret_cast<LONG_PTR>(WatchProc));
    if (!before) {
        w->window = nullptr;
        return false;
    }
    w->old = reinterpret_cast<WNDPROC>(before);
    return true;
}

uint32_t PaintWatch_Count(HWND window) {
    const Watch* w = Find(window);
    return w ? w->paints.load() : 0;
}
