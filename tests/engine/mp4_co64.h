// Box edits on whole MP4 files for the reader's tests: the chunk offset
// tables (stco) rewritten with 64-bit entries (co64), as some muxers write
// them, or a co64 table put beside each stco; sample size tables (stsz) in
// the compact form (stz2). The boxes around a table grow or shrink to
// match, and where the movie box comes before the media data, the offsets
// move with the data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/mp4_boxes.h"

namespace mp4co64 {

using Bytes = std::vector<uint8_t>;

enum class Layout {
    kReplace,       // co64 in place of stco
    kStcoThenCo64,  // both tables, stco first
    kCo64ThenStco,  // both tables, co64 first
};

// What a co64 entry holds for a chunk at `offset` (already moved with the
// data), by the table's place among the file's tables (its track, from 0)
// and the chunk's in the table: by default the offset itself.
using Entry = std::function<uint64_t(uint32_t table, uint32_t chunk, uint64_t offset)>;

using mp4box::Get32;
using mp4box::Put32;
using mp4box::Put64;

struct Edit {
    Layout layout;
    Entry entry;
    uint32_t shift;  // added to every offset: the movie box's growth when it comes first
    uint32_t table;  // tables rewritten so far
};

// The bytes of [at, end) with each stco rewritten; a box this edit cannot
// walk ends the walk and the rest is copied as it is, as are containers
// with a 64-bit size.
inline Bytes Rewrite(const Bytes& f, size_t at, size_t end, Edit& e) {
    Bytes out;
    size_t stop = at;
    for (const mp4box::Box& box : mp4box::Parse(f, at, end, false, &stop)) {
        const size_t size = box.size;
        at = box.at;
        if (mp4box::IsContainer(box) && box.header == 8) {
            Bytes body = Rewrite(f, at + 8, at + size, e);
            Put32(out, uint32_t(body.size() + 8));
            out.insert(out.end(), f.begin() + long(at) + 4, f.begin() + long(at) + 8);
            out.insert(out.end(), body.begin(), body.end());
        } else if (box.Is("stco") && size >= 16) {
            const uint32_t count = Get32(f, at + 12);
            std::vector<uint32_t> offsets;
            for (uint32_t i = 0; i < count && at + 16 + 4 * i + 4 <= at + size; ++i)
                offsets.push_back(Get32(f, at + 16 + 4 * i) + e.shift);
            Bytes stco, co64;
            Put32(stco, uint32_t(16 + 4 * offsets.size()));
            for (char c : {'s', 't', 'c', 'o'}) stco.push_back(uint8_t(c));
            Put32(stco, 0);
            Put32(stco, uint32_t(offsets.size()));
            for (uint32_t o : offsets) Put32(stco, o);
            Put32(co64, uint32_t(16 + 8 * offsets.size()));
            for (char c : {'c', 'o', '6', '4'}) co64.push_back(uint8_t(c));
            Put32(co64, 0);
            Put32(co64, uint32_t(offsets.size()));
            for (uint32_t i = 0; i < offsets.size(); ++i)
                Put64(co64, e.entry ? e.entry(e.table, i, offsets[i]) : offsets[i]);
            e.table++;
            if (e.layout == Layout::kStcoThenCo64) out.insert(out.end(), stco.begin(), stco.end());
            out.insert(out.end(), co64.begin(), co64.end());
            if (e.layout == Layout::kCo64ThenStco) out.insert(out.end(), stco.begin(), stco.end());
        } else {
            out.insert(out.end(), f.begin() + long(at), f.begin() + long(at + size));
        }
    }
    out.insert(out.end(), f.begin() + long(stop), f.begin() + long(end));
    return out;
}

// The file with its chunk offset tables edited as `layout` says. Offsets
// in the data that follows a grown movie box move by its growth.
inline Bytes WithCo64(const Bytes& f, Layout layout, Entry entry = nullptr) {
    // Where the movie box and the media data start, and the movie box's size.
    size_t moov = 0, mdat = 0, moovSize = 0;
    for (const mp4box::Box& b : mp4box::Parse(f, 0, f.size(), false)) {
        if (b.Is("moov")) moov = b.at, moovSize = b.size;
        if (b.Is("mdat")) mdat = b.at;
    }
    // A first pass finds the growth; the second moves the offsets by it when
    // the movie box comes first.
    Edit e{layout, entry, 0, 0};
    const Bytes once = Rewrite(f, moov, moov + moovSize, e);
    if (moov < mdat) e.shift = uint32_t(once.size() - moovSize);
    e.table = 0;
    Bytes out(f.begin(), f.begin() + long(moov));
    const Bytes grown = Rewrite(f, moov, moov + moovSize, e);
    out.insert(out.end(), grown.begin(), grown.end());
    out.insert(out.end(), f.begin() + long(moov + moovSize), f.end());
    return out;
}

// The file with the sample size tables of the tracks in `tracks` (by their
// place in the file, from 0) in the compact form (stz2), with fields of
// `bits` (4, 8 or 16; every size must fit). For files whose movie box comes
// after the media data, which stays where it is.
inline Bytes WithCompactSizes(const Bytes& f, uint32_t bits, const std::vector<int>& tracks) {
    int table = 0;
    std::function<Bytes(size_t, size_t)> walk = [&](size_t at, size_t end) {
        Bytes out;
        size_t stop = at;
        for (const mp4box::Box& b : mp4box::Parse(f, at, end, false, &stop)) {
            Bytes box(f.begin() + long(b.at), f.begin() + long(b.End()));
            if (mp4box::IsContainer(b) && b.header == 8) {
                box.resize(8);
                const Bytes body = walk(b.Payload(), b.End());
                box.insert(box.end(), body.begin(), body.end());
            } else if (b.Is("stsz") && b.size >= 20) {
                const bool mine = std::find(tracks.begin(), tracks.end(), table++) != tracks.end();
                const uint32_t count = Get32(f, b.at + 16);
                if (mine && Get32(f, b.at + 12) == 0 && b.size >= 20 + 4 * uint64_t(count)) {
                    box.assign({0, 0, 0, 0, 's', 't', 'z', '2', 0, 0, 0, 0});
                    Put32(box, bits);  // reserved, then the field size
                    Put32(box, count);
                    for (uint32_t i = 0; i < count; ++i) {
                        const uint32_t v = Get32(f, b.at + 20 + 4 * i);
                        if (bits == 16) box.insert(box.end(), {uint8_t(v >> 8), uint8_t(v)});
                        if (bits == 8) box.push_back(uint8_t(v));
                        if (bits == 4 && i % 2 == 0) box.push_back(uint8_t(v << 4));
                        if (bits == 4 && i % 2 == 1) box.back() |= uint8_t(v & 15);
                    }
                }
            }
            if (box.size() != b.size || b.header == 8) mp4box::Set32(box, 0, uint32_t(box.size()));
            out.insert(out.end(), box.begin(), box.end());
        }
        out.insert(out.end(), f.begin() + long(stop), f.begin() + long(end));
        return out;
    };
    return walk(0, f.size());
}

}  // namespace mp4co64
