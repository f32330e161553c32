// Decoded media as it passes from the decoders to the renderers: PCM
// blocks, I420 pictures and subtitle runs. Both sides include this header,
// so neither includes the other.
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <cstdint>

// One block of PCM handed to AudioRenderer_Write. The renderer sets the
// count to 0 once it has taken the block.
struct PcmBlock {
    int16_t* interleaved;  // or null for planar blocks
    int16_t* left;         // left or mono plane
    int16_t* right;        // right plane or null
    uint32_t count;        // samples per channel
    uint32_t room;         // second copy of the count (room in a write area)
    uint32_t timeMs;       // time of the first sample
};

// One decoded I420 picture and its time.
// A planar 4:2:0 picture. Its chroma planes are (width / 2) x (height / 2)
// with the pitch stride / 2: an odd last luma row or column has no chroma
// of its own.
struct DecodedFrame {
    uint8_t* y;  // null: no picture
    uint8_t* u;
    uint8_t* v;
    uint32_t stride;  // of the Y plane, bytes
    uint32_t time;    // ms
};

enum : uint32_t {
    SUBTITLE_MAX_RUNS = 32,
    SUBTITLE_RUN_CHARS = 128,  // NUL-terminated, at most 127 used
};

struct SubtitleRun {
    uint32_t color;   // COLORREF 0x00BBGGRR
    uint32_t length;  // T.140: the run's character count; SAMI: 0
    char16_t text[SUBTITLE_RUN_CHARS];
};

struct SubtitleFrame {
    SubtitleRun runs[SUBTITLE_MAX_RUNS];
    uint32_t run_count;
    uint32_t time;  // ms, the sample's time
};
