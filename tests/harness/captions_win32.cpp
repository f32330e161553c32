// The caption recorder: DrawTextA and BeginPaint/EndPaint of the program's
// own modules are redirected, and every caption drawn while a recorder is
// alive is measured in the font selected into its DC.
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/iat_patch.h"

namespace uitest {
namespace {

using DrawTextFn = int(WINAPI*)(HDC, LPCSTR, int, LPRECT, UINT);
using BeginPaintFn = HDC(WINAPI*)(HWND, LPPAINTSTRUCT);
using EndPaintFn = BOOL(WINAPI*)(HWND, const PAINTSTRUCT*);

// Each holds the real user32 function that the import patch stores through the matching g_hooks
// entry. Every hook forwards through it, so these must be set before any hooked call arrives.
DrawTextFn g_drawText = nullptr;
BeginPaintFn g_beginPaint = nullptr;
EndPaintFn g_endPaint = nullptr;
// Null while no recorder lives; the hooks then only forward.
std::vector<DrawnCaption>* g_out = nullptr;  // the live recorder's list
// A stack, so nested paints keep the innermost window last. HookDrawText falls back on it when the
// DC has no window of its own.
std::vector<HWND> g_painting;                // windows between BeginPaint and EndPaint

// The extent the caption needs: the widest line (or word, where the format
// breaks words) and the height of all its lines, in the DC's font.
SIZE Needed(HDC dc, const std::string& text, const RECT& rc, UINT format) {
    // Three cases: one line measures the whole text; a word-breaking format takes its width from
    // the widest word and its height from DrawText itself; otherwise each '\n' line adds its
    // height, so "ab\ncd" is as tall as both lines together.
    SIZE need = {0, 0};
    if (format & DT_SINGLELINE) {
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &need);
        return need;
    }
    if (format & DT_WORDBREAK) {
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find_first_of(" \n", at);
            // With end at npos the count is npos, which takes the rest of the text.
            const std::string word = text.substr(at, end == std::string::npos ? end : end - at);
            SIZE w = {};
            GetTextExtentPoint32A(dc, word.c_str(), int(word.size()), &w);
            if (w.cx > need.cx) need.cx = w.cx;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        // Starts from the caption's own rectangle so the text wraps at its width. Vertical
        // alignment and ellipsis flags are dropped so the calculated height covers every wrapped
        // line.
        RECT calc = rc;
        // Calls the real function, so this measuring call is never recorded.
        g_drawText(dc, text.c_str(), int(text.size()), &calc,
                   (format & ~(DT_VCENTER | DT_BOTTOM | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS |
                               DT_WORD_ELLIPSIS)) |
                       DT_CALCRECT);
        need.cy = calc.bottom - calc.top;
        return need;
    }
    size_t at = 0;
    for (;;) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        SIZE l = {};
        GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &l);
        if (l.cx > need.cx) need.cx = l.cx;
        need.cy += l.cy;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return need;
}

int WINAPI HookDrawText(HDC dc, LPCSTR text, int n, LPRECT rc, UINT format) {
    // Measuring calls (DT_CALCRECT) and text of only spaces and line breaks are not recorded; a
    // negative n means the text ends at its terminating null.
    if (g_out && text && rc && !(format & DT_CALCRECT)) {
        std::string s(text, n < 0 ? strlen(text) : size_t(n));
        if (s.find_first_not_of(" \r\n") != std::string::npos) {
            DrawnCaption c;
            c.window = WindowFromDC(dc);
            // When the DC belongs to no window, the caption is credited to the window painted most
            // recently, and windowDc stays false.
            c.windowDc = c.window != nullptr;
            if (!c.window && !g_painting.empty()) c.window = g_painting.back();
            c.text = s;
            c.rect = *rc;
            c.format = format;
            c.needed = Needed(dc, s, *rc, format);
            g_out->push_back(c);
        }
    }
    return g_drawText(dc, text, n, rc, format);
}

HDC WINAPI HookBeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    g_painting.push_back(hwnd);
    return g_beginPaint(hwnd, ps);
}

BOOL WINAPI HookEndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    // Searching from the end removes the innermost paint of that window. An EndPaint with no match
    // leaves the stack as it is.
    for (size_t i = g_painting.size(); i-- > 0;)
        if (g_painting[i] == hwnd) {
            g_painting.erase(g_painting.begin() + long(i));
            break;
        }
    return g_endPaint(hwnd, ps);
}

detail::ImportHook g_hooks[] = {
    {"user32.dll", "DrawTextA", reinterpret_cast<void*>(&HookDrawText),
     reinterpret_cast<void**>(&g_drawText)},
    {"user32.dll", "BeginPaint", reinterpret_cast<void*>(&HookBeginPaint),
     reinterpret_cast<void**>(&g_beginPaint)},
    {"user32.dll", "EndPaint", reinterpret_cast<void*>(&HookEndPaint),
     reinterpret_cast<void**>(&g_endPaint)},
};

}  // namespace

CaptionRecorder::CaptionRecorder() {
    detail::PatchImports(g_hooks, static_cast<int>(sizeof g_hooks / sizeof g_hooks[0]), false);
    // A newer recorder takes over from any older one still alive.
    g_out = &captions_;
}

CaptionRecorder::~CaptionRecorder() {
    // Clears only its own list, so destroying an older recorder does not detach a newer one.
    if (g_out == &captions_) g_out = nullptr;
}

}  // namespace uitest
