// The list of the damaged-clip set (damaged.tsv, written by
// tests/engine/data/make_damaged_clips.py beside the clips): one row per
// clip, with what FFmpeg found in it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct DamagedRow {
    std::string name, source, kind, expect;
    uint32_t lengthMs = 0;           // of the clip it was made from; 0 for the odd files
    bool ffmpegRefuses = false;      // FFmpeg finds no stream in it
    uint32_t audioFrames = 0;        // listed by its index (FFmpeg)
    uint32_t ffmpegAudioFrames = 0;  // audio frames FFmpeg decodes
    uint32_t ffmpegAudioMs = 0;      // and their length
    uint32_t ffmpegPictures = 0;     // pictures FFmpeg decodes
    bool wellFormed = false;         // the row had all its columns
    std::string line;                // as written
};

// The rows of the list at path, in its order; comments and empty lines
// left out. A row with too few columns comes back not well formed.
inline std::vector<DamagedRow> ReadDamagedSet(const std::string& path) {
    std::vector<DamagedRow> rows;
    std::ifstream in(path);
    std::string line;
    const auto number = [](const std::string& s) {
        return uint32_t(std::strtoul(s.c_str(), nullptr, 10));
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, '\t')) f.push_back(cell);
        DamagedRow r;
        r.line = line;
        if (f.size() >= 10) {
            r.wellFormed = true;
            r.name = f[0];
            r.source = f[1];
            r.kind = f[2];
            r.expect = f[3];
            r.lengthMs = number(f[5]);
            r.ffmpegRefuses = f[6] == "-";
            r.audioFrames = number(f[6]);
            r.ffmpegAudioFrames = number(f[7]);
            r.ffmpegAudioMs = number(f[8]);
            r.ffmpegPictures = number(f[9]);
        }
        rows.push_back(r);
    }
    return rows;
}

}  // namespace testsupport
