// Watches the windows the video output draws into. The output draws a
// picture again only when something changed, and a paint of its window
// (uncovered, restored, shown) or a move or resize of it or of a window
// around it is such a change: what lay there may be gone or elsewhere. The
// windows belong to the application, so the changes are counted by
// subclasses that pass every message on unchanged; the output learns of
// them without asking the system anything.
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <windows.h>

#include <cstdint>

// Starts watching the window and the windows it lies in (once per window;
// each watch lives until its window is destroyed). False when it cannot:
// then no change is ever seen, and the caller must draw every time.
bool WindowWatch_Start(HWND window);
// A count that moves on with every paint of the window and every move or
// resize of it or of a window it lies in.
uint32_t WindowWatch_Changes(HWND window);
