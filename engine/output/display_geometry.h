// Where a picture goes in a rectangle: the display aspect of an aspect mode,
// a picture fitted into a window with its aspect kept, the renderer's
// output rectangle, and the size the DirectDraw output shows a picture at
// in its window (the only one of these on the playback path).
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <cstdint>

#include "engine/player.h"

// Width over height: 1.33, 1.78, 1.85 or 2.35 for modes 3-6, else
// width / height (1 for a picture without height).
float DisplayAspectForMode(uint32_t mode, uint32_t width, uint32_t height);

// Scales a picture of `width` pixels shown at the mode's aspect to fit the
// rectangle; the fitted size, each side rounded down to a multiple of 4
// (0 x 0 for an empty rectangle or picture).
void FitRectKeepAspect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t mode,
                       uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight);

struct OutputRectInput {
    int32_t x, y, width, height;  // the output rectangle
    uint32_t rotation;            // 1 and 3 turn the picture a quarter
    uint32_t aspectMode, aspectWidth, aspectHeight;
    uint32_t sourceWidth, sourceHeight;
};
struct OutputRect {
    int32_t x, y, width, height;
};
// The picture's place in the rectangle: sized by the aspect mode, sides in
// multiples of 16, centred.
OutputRect ComputeOutputRect(const OutputRectInput& in);

// The size a picture of width x height is shown at in an area of areaWidth
// x areaHeight: its own when it fits, else shrunk to the largest size that
// fits with its shape kept (the side that fills the area exactly, the other
// rounded to the nearest pixel, at least 1). 0 x 0 for an empty area or
// picture.
void FitPictureInArea(int32_t areaWidth, int32_t areaHeight, uint32_t width, uint32_t height,
                      uint32_t* outWidth, uint32_t* outHeight);
