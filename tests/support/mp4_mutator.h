// Random damage to an MP4 file's tables and headers, for tests that play
// what comes of it. From a seed: one to three edits, each of one field or a
// few bytes, among the time-to-sample counts and deltas, the sample-to-chunk
// entries, the sample sizes, the chunk offsets, the sync samples, the
// movie's and the tracks' time scales and durations, the sample
// descriptions and their esds, and the sizes of the boxes; a field takes a
// value of any magnitude (0, one, its old value a step off, doubled or
// halved, a bit flipped, small, 16-bit, 32-bit, all ones). One file in five
// is also cut at a random point, as a pulled card leaves it. The same seed
// and file give the same damage, and the description names it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/mp4_boxes.h"

namespace mp4mutate {

using Bytes = std::vector<uint8_t>;
using mp4box::Box;

// A fixed sequence from its seed (splitmix64), the same on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : s_(seed) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1 (0 when n is 0).
    uint32_t Below(uint64_t n) { return n ? uint32_t(Next() % n) : 0; }

private:
    uint64_t s_;
};

// A new value for a field that held `old`.
inline uint32_t NewValue(Random& r, uint32_t old) {
    switch (r.Below(11)) {
        case 0: return 0;
        case 1: return 1;
        case 2: return old + 1;
        case 3: return old - 1;
        case 4: return old * 2;
        case 5: return old / 2;
        case 6: return old ^ (1u << r.Below(32));
        case 7: return r.Below(16);
        case 8: return r.Below(0x10000);
        case 9: return uint32_t(r.Next());
        default: return 0xFFFFFFFFu;
    }
}

struct Edit {
    std::string what;  // the field: track, box, entry
    size_t at;         // its place in the file
    uint32_t width;    // bytes: 4 or 1
    uint32_t from, to;
};

struct Mutant {
    Bytes file;
    std::vector<Edit> edits;
    size_t cutAt = 0;  // 0: not cut
    size_t wholeSize = 0;

    std::string Describe() const {
        std::string s;
        char buf[160];
        for (const Edit& e : edits) {
            std::snprintf(buf, sizeof buf, "%s%s @%zu: %u -> %u", s.empty() ? "" : "; ",
                          e.what.c_str(), e.at, e.from, e.to);
            s += buf;
        }
        if (cutAt) {
            std::snprintf(buf, sizeof buf, "; cut at %zu of %zu", cutAt, wholeSize);
            s += buf;
        }
        return s;
    }
};

namespace detail {

struct Track {
    std::string name;  // "trak 2": its place among the tracks
    const Box* trak = nullptr;
    const Box* stbl = nullptr;
};

struct Sites {
    const Box* mvhd = nullptr;
    std::vector<Track> tracks;
    std::vector<std::pair<std::string, const Box*>> boxes;  // every box, with its track
};

inline void Gather(const std::vector<Box>& boxes, const std::string& owner, Sites* s) {
    for (const Box& b : boxes) {
        s->boxes.push_back({owner, &b});
        if (b.Is("trak")) {
            Track t;
            t.trak = &b;
            t.stbl = b.Find("mdia", "minf", "stbl");
            t.name = "trak " + std::to_string(s->tracks.size() + 1);
            s->tracks.push_back(t);
            Gather(b.children, t.name, s);
        } else {
            Gather(b.children, owner, s);
        }
    }
}

inline std::string HandlerOf(const Bytes& f, const Box& trak) {
    const Box* hdlr = trak.Find("mdia", "hdlr");
    if (!hdlr || hdlr->Payload() + 12 > hdlr->End()) return "----";
    return std::string(f.begin() + long(hdlr->Payload() + 8),
                       f.begin() + long(hdlr->Payload() + 12));
}

class Editor {
public:
    Editor(Bytes& f, Random& r, std::vector<Edit>& edits) : f_(f), r_(r), edits_(edits) {}

    void Poke32(const std::string& what, size_t at) {
        if (at + 4 > f_.size()) return;
        const uint32_t from = mp4box::Get32(f_, at), to = NewValue(r_, from);
        mp4box::Set32(f_, at, to);
        edits_.push_back({what, at, 4, from, to});
    }
    // One to four bytes of [from, end): each a random byte or one bit flipped.
    bool PokeBytes(const std::string& what, size_t from, size_t end) {
        if (end <= from || end > f_.size()) return false;
        for (uint32_t n = 1 + r_.Below(4); n > 0; --n) {
            const size_t at = from + r_.Below(end - from);
            const uint8_t old = f_[at];
            f_[at] = r_.Below(2) ? uint8_t(r_.Below(256)) : uint8_t(old ^ (1u << r_.Below(8)));
            edits_.push_back({what, at, 1, old, f_[at]});
        }
        return true;
    }
    // An entry's field of a table whose entries of `entrySize` bytes start
    // `first` bytes into the payload, after a count at `countAt`; one time
    // in eight the count itself.
    bool PokeTable(const std::string& what, const Box* table, size_t countAt, size_t first,
                   size_t entrySize, size_t field) {
        if (!table || table->Payload() + first > table->End()) return false;
        const size_t p = table->Payload();
        if (r_.Below(8) == 0) {
            Poke32(what + " entry count", p + countAt);
            return true;
        }
        const size_t room = (table->End() - p - first) / entrySize;
        const size_t n = std::min<size_t>(mp4box::Get32(f_, p + countAt), room);
        if (n == 0) return false;
        const uint32_t i = r_.Below(n);
        Poke32(what + "[" + std::to_string(i) + "]", p + first + i * entrySize + field);
        return true;
    }
    Random& random() { return r_; }
    const Bytes& file() const { return f_; }

private:
    Bytes& f_;
    Random& r_;
    std::vector<Edit>& edits_;
};

enum Kind {
    kSttsCount,
    kSttsDelta,
    kStsc,
    kSampleSize,
    kChunkOffset,
    kSyncSample,
    kTimescale,
    kDuration,
    kSampleDescription,
    kEsds,
    kBoxSize,
    kKinds
};

// The esds of the track's first sample entry, or null; the entry's own
// fields before its boxes: 8 bytes for every entry, 20 more for sound, 70
// more for pictures.
inline const Box* EsdsOf(const Bytes& f, const Box* stsd, const std::string& handler,
                         std::vector<Box>* keep) {
    if (!stsd || stsd->Payload() + 8 > stsd->End()) return nullptr;
    const std::vector<Box> entries = mp4box::Parse(f, stsd->Payload() + 8, stsd->End(), false);
    if (entries.empty()) return nullptr;
    const size_t own = 8 + (handler == "soun" ? 20 : handler == "vide" ? 70 : 0);
    const Box& e = entries[0];
    if (e.Payload() + own > e.End()) return nullptr;
    *keep = mp4box::Parse(f, e.Payload() + own, e.End(), false);
    return mp4box::Top(*keep, "esds");
}

// One edit of the kind; false when the file has no such field.
inline bool EditOne(Kind kind, const Sites& s, Editor& ed) {
    Random& r = ed.random();
    const Bytes& f = ed.file();
    if (kind == kBoxSize) {
        if (s.boxes.empty()) return false;
        const auto& b = s.boxes[r.Below(s.boxes.size())];
        ed.Poke32(b.first + " " + b.second->type + " size", b.second->at);
        return true;
    }
    if (kind == kTimescale || kind == kDuration) {
        // The movie header or a track's media header (or, for a duration,
        // its track header).
        const uint32_t pick = r.Below(s.tracks.size() + 1);
        const Box* box = pick == 0 ? s.mvhd : s.tracks[pick - 1].trak->Find("mdia", "mdhd");
        std::string owner = pick == 0 ? "movie" : s.tracks[pick - 1].name;
        if (kind == kDuration && pick > 0 && r.Below(2)) {
            box = s.tracks[pick - 1].trak->Child("tkhd");
            if (!box || box->Payload() + 4 > box->End()) return false;
            const bool v1 = f[box->Payload()] == 1;
            ed.Poke32(owner + " tkhd duration", box->Payload() + (v1 ? 28 + 4 * r.Below(2) : 20));
            return true;
        }
        if (!box || box->Payload() + 4 > box->End()) return false;
        const bool v1 = f[box->Payload()] == 1;
        owner += std::string(" ") + box->type;
        if (kind == kTimescale) {
            ed.Poke32(owner + " timescale", box->Payload() + (v1 ? 20 : 12));
        } else {
            ed.Poke32(owner + " duration", box->Payload() + (v1 ? 24 + 4 * r.Below(2) : 16));
        }
        return true;
    }
    if (s.tracks.empty()) return false;
    const Track& t = s.tracks[r.Below(s.tracks.size())];
    if (!t.stbl) return false;
    const std::string name = t.name + " " + HandlerOf(f, *t.trak);
    switch (kind) {
        case kSttsCount:
            return ed.PokeTable(name + " stts count", t.stbl->Child("stts"), 4, 8, 8, 0);
        case kSttsDelta:
            return ed.PokeTable(name + " stts delta", t.stbl->Child("stts"), 4, 8, 8, 4);
        case kStsc: {
            const uint32_t field = r.Below(3);
            const char* names[] = {" first chunk", " samples per chunk", " description"};
            return ed.PokeTable(name + " stsc" + names[field], t.stbl->Child("stsc"), 4, 8, 12,
                                4 * field);
        }
        case kSampleSize: {
            const Box* stsz = t.stbl->Child("stsz");
            if (!stsz || stsz->Payload() + 12 > stsz->End()) return false;
            if (mp4box::Get32(f, stsz->Payload() + 4) != 0 || r.Below(8) == 0) {
                ed.Poke32(name + " stsz constant size", stsz->Payload() + 4);
                return true;
            }
            return ed.PokeTable(name + " stsz size", stsz, 8, 12, 4, 0);
        }
        case kChunkOffset: {
            if (const Box* co64 = t.stbl->Child("co64"))
                return ed.PokeTable(name + " co64 offset", co64, 4, 8, 8, 4 * r.Below(2));
            return ed.PokeTable(name + " stco offset", t.stbl->Child("stco"), 4, 8, 4, 0);
        }
        case kSyncSample: return ed.PokeTable(name + " stss", t.stbl->Child("stss"), 4, 8, 4, 0);
        case kSampleDescription: {
            const Box* stsd = t.stbl->Child("stsd");
            return stsd && ed.PokeBytes(name + " stsd byte", stsd->Payload(), stsd->End());
        }
        case kEsds: {
            std::vector<Box> keep;
            const Box* esds = EsdsOf(f, t.stbl->Child("stsd"), HandlerOf(f, *t.trak), &keep);
            return esds && ed.PokeBytes(name + " esds byte", esds->Payload(), esds->End());
        }
        default: return false;
    }
}

}  // namespace detail

// The damage of `seed` done to `clip`.
inline Mutant Mutate(const Bytes& clip, uint64_t seed) {
    Mutant m;
    m.file = clip;
    m.wholeSize = clip.size();
    Random r(seed);
    const std::vector<Box> top = mp4box::Parse(clip);
    detail::Sites sites;
    if (const Box* moov = mp4box::Top(top, "moov")) sites.mvhd = moov->Child("mvhd");
    detail::Gather(top, "file", &sites);
    detail::Editor ed(m.file, r, m.edits);
    for (uint32_t n = 1 + r.Below(3); n > 0; --n) {
        // A kind the file has: a clip without sync samples or an esds
        // draws again.
        for (int attempt = 0; attempt < 64; ++attempt)
            if (detail::EditOne(detail::Kind(r.Below(detail::kKinds)), sites, ed)) break;
    }
    if (r.Below(5) == 0) {
        m.cutAt = 1 + r.Below(clip.size() - 1);
        m.file.resize(m.cutAt);
    }
    return m;
}

}  // namespace mp4mutate
