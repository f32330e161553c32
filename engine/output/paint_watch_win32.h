// Counts the paints of the windows the video output draws into. The output
// draws a picture again only when something changed, and a paint of its
// window (uncovered, restored, shown) is such a change: what lay there may
// be gone. The window belongs to the application, so the count comes from a
// subclass that passes every message on unchanged.
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <windows.h>

#include <cstdint>

// Starts counting the window's paints (once per window; the count lives
// until the window is destroyed). False when it cannot: then no paint is
// ever seen, and the caller must draw every time.
bool PaintWatch_Start(HWND window);
// The paints seen so far; a change means a paint came.
uint32_t PaintWatch_Count(HWND window);
