// A clip read whole through the MP4 reader: what it opens with, and each
// track type's samples (times, bytes, the end of the last) and decoder
// configuration. For tests that hold one reading of a clip against another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/mp4_reader.h"
#include "tests/support/files.h"

namespace testsupport {

struct ClipTrack {
    std::vector<uint32_t> times;
    std::vector<std::vector<uint8_t>> data;
    uint32_t end = 0;  // the time its last sample ends
    std::vector<uint8_t> config;
};

struct ClipRead {
    int32_t open = -1;
    MediaInfo info{};
    ClipTrack tracks[4];  // by track type
};

inline ClipRead ReadClipBytes(const std::vector<uint8_t>& bytes) {
    ClipRead out;
    if (bytes.empty()) return out;
    Stream* stream = nullptr;
    if (Stream_CreateFile(&stream, reinterpret_cast<const char16_t*>(bytes.data()),
                          uint32_t(bytes.size()), 0) < 0)
        return out;
    Mp4Reader* reader = nullptr;
    if (Mp4Reader_Create(&reader, stream) >= 0) {
        out.open = Mp4Reader_ParseTopLevel(reader, &out.info);
        std::vector<uint8_t> buf(1 << 20);
        for (uint32_t type = 1; out.open >= 0 && type <= 3; ++type) {
            ClipTrack& t = out.tracks[type];
            const uint8_t* config = nullptr;
            uint32_t length = 0;
            if (Mp4Reader_DecoderConfig(reader, type, &config, &length))
                t.config.assign(config, config + length);
            for (uint32_t n = 0; n < 100000; ++n) {
                MediaSample s{};
                s.data = buf.data();
                s.capacity = uint32_t(buf.size());
                s.type = type;
                if (Mp4Reader_ReadSample(reader, &s) < 0) break;
                t.times.push_back(s.time);
                t.data.emplace_back(buf.begin(), buf.begin() + s.length);
                t.end = s.time + s.duration;
            }
        }
    }
    Mp4Reader_Destroy(reader);
    Stream_Close(stream);
    return out;
}

inline ClipRead ReadClipFile(const std::string& path) { return ReadClipBytes(ReadFileBytes(path)); }

}  // namespace testsupport
