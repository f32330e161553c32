// A rectangle of the screen read into memory (BitBlt from the screen's DC
// into a 32-bit DIB section), and a 24-bit BMP writer for such a picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace screengrab {

// Pixels as 0x00RRGGBB, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

// Reads the screen rectangle r (screen coordinates). False, with out
// emptied, when the rectangle is empty or the screen cannot be read.
bool GrabScreen(const RECT& r, Pixels* out);

// Writes a 24-bit BMP file, rows bottom-up as the format stores them.
bool WriteBmp24(const Pixels& p, const char* path);

}  // namespace screengrab
