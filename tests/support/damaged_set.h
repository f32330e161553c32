// The lists of the damaged-clip set (damaged.tsv and long_steps.tsv,
// written by tests/engine/data/make_damaged_clips.py beside the clips): one
// row per clip, with what FFmpeg found in it.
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

// A cell's number (0 where it holds none).
inline uint32_t Number(const std::string& s) {
    return uint32_t(std::strtoul(s.c_str(), nullptr, 10));
}

// The cells of `text` between the separators.
inline std::vector<std::string> Cells(const std::string& text, char separator) {
    std::vector<std::string> cells;
    std::stringstream s(text);
    std::string cell;
    while (std::getline(s, cell, separator)) cells.push_back(cell);
    return cells;
}

// Each line of the list at path with its tab-separated cells, in its order;
// comments and empty lines left out.
template <typename F>
void ForEachListed(const std::string& path, F f) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') f(line, Cells(line, '\t'));
}

// The rows of the list at path, in its order; comments and empty lines
// left out. A row with too few columns comes back not well formed.
inline std::vector<DamagedRow> ReadDamagedSet(const std::string& path) {
    std::vector<DamagedRow> rows;
    ForEachListed(path, [&](const std::string& line, const std::vector<std::string>& f) {
        DamagedRow r;
        r.line = line;
        if (f.size() >= 10) {
            r.wellFormed = true;
            r.name = f[0];
            r.source = f[1];
            r.kind = f[2];
            r.expect = f[3];
            r.lengthMs = Number(f[5]);
            r.ffmpegRefuses = f[6] == "-";
            r.audioFrames = Number(f[6]);
            r.ffmpegAudioFrames = Number(f[7]);
            r.ffmpegAudioMs = Number(f[8]);
            r.ffmpegPictures = Number(f[9]);
        }
        rows.push_back(r);
    });
    return rows;
}

// One line of long_steps.tsv, written by the same script: a legal clip
// whose pictures stand far apart, with what FFmpeg makes of it.
struct LongStepClip {
    std::string name;                 // under the set's folder
    uint32_t lengthMs = 0;            // the clip's length
    uint32_t ffmpegAudioMs = 0;       // the length of the sound frames FFmpeg decodes
    std::vector<uint32_t> pictureMs;  // the time of each picture FFmpeg decodes
};

// The clips of the list at path, in its order; comments and lines without
// their four columns left out.
inline std::vector<LongStepClip> ReadLongSteps(const std::string& path) {
    std::vector<LongStepClip> clips;
    ForEachListed(path, [&](const std::string&, const std::vector<std::string>& f) {
        if (f.size() < 4) return;
        LongStepClip c;
        c.name = f[0];
        c.lengthMs = Number(f[1]);
        c.ffmpegAudioMs = Number(f[2]);
        for (const std::string& t : Cells(f[3], ',')) c.pictureMs.push_back(Number(t));
        clips.push_back(c);
    });
    return clips;
}

}  // namespace testsupport
