// Writes the seed corpus of the MP4 fuzz target (fuzz/corpus/mp4/) from the
// test clip builder. Build and run by hand:
//   g++ -std=c++17 -I. -Itests/engine tests/engine/data/make_fuzz_seeds.cpp -o /tmp/seeds && /tmp/seeds fuzz/corpus/mp4
#include <cstdio>
#include <string>

#include "mp4_builder.h"
#include "mp4_co64.h"

static void Write(const std::string& dir, const char* name, const mp4b::Bytes& b) {
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    mp4b::Clip c = mp4b::RecorderLike(2);
    Write(dir, "recorder_mdat_first.mp4", mp4b::Build(c).file);
    c.moovFirst = true;
    Write(dir, "recorder_moov_first.mp4", mp4b::Build(c).file);
    // 64-bit chunk offsets, one past 4 GiB, beside the 32-bit table.
    Write(dir, "recorder_co64.mp4",
          mp4co64::WithCo64(mp4b::Build(c).file, mp4co64::Layout::kCo64ThenStco,
                            [](uint32_t table, uint32_t chunk, uint64_t o) {
                                return table == 0 && chunk == 1 ? o + (1ull << 32) : o;
                            }));

    mp4b::Clip avc;
    mp4b::Track v;
    v.sampleEntry = "avc1";
    v.extraEntryBoxes = mp4b::Box("avcC", mp4b::Bytes{1, 66, 0, 30, 0xFD, 0xE1, 0, 4, 0x67, 0x42,
                                                      0x00, 0x1E, 1, 0, 2, 0x68, 0xCE});
    mp4b::Bytes s0 = {0, 3, 0x65, 1, 2, 0, 5, 0x41, 3, 4, 5, 6};
    v.sizes = {uint32_t(s0.size()), uint32_t(s0.size()), uint32_t(s0.size())};
    v.stts = {{1, 0}, {2, 100}};
    v.stss = {1};
    v.payload = [=](uint32_t) { return s0; };
    avc.tracks.push_back(v);
    Write(dir, "avc_short_lengths.mp4", mp4b::Build(avc).file);

    mp4b::Clip multi = mp4b::RecorderLike(1);
    multi.tracks.push_back(multi.tracks[1]);
    multi.tracks[0].stsc = {{1, 2}, {3, 1}};
    Write(dir, "two_audio_tracks.mp4", mp4b::Build(multi).file);

    // Sample-to-chunk entries out of order and one at chunk 0, the sizes in
    // compact tables, a VOL longer than the track record, steps of garbage.
    mp4b::Clip odd = mp4b::RecorderLike(2);
    odd.tracks[0].stsc = {{3, 2}, {0, 5}, {2, 4}};
    odd.tracks[0].stts = {{10, 100}, {10, 0xF0000000u}};
    odd.tracks[0].dsi.assign(200, 0x5A);
    odd.tracks[1].stsc = {{4, 1}, {1, 3}};
    odd.movieDurationMs = 0x7FFFFFF;
    Write(dir, "odd_tables_stz2.mp4", mp4co64::WithCompactSizes(mp4b::Build(odd).file, 16, {0, 1}));
    return 0;
}
