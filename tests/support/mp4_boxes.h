// The boxes of an MP4 file held in memory, for tests that edit files: each
// box's place, size and type, and the boxes inside the containers that lead
// to the sample tables. A size the walk cannot follow (below its header, or
// past the end of the box around it) ends the walk at its level; the bytes
// from there on belong to no box.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace mp4box {

using Bytes = std::vector<uint8_t>;

inline uint32_t Get32(const Bytes& f, size_t at) {
    return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
}

inline void Set32(Bytes& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Appends v, most significant byte first.
inline void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

inline void Put64(Bytes& b, uint64_t v) {
    Put32(b, uint32_t(v >> 32));
    Put32(b, uint32_t(v));
}

struct Box {
    char type[5] = {};
    size_t at = 0;      // its size field
    size_t size = 0;    // header included
    size_t header = 8;  // 16 with a 64-bit size
    std::vector<Box> children;

    size_t Payload() const { return at + header; }
    size_t End() const { return at + size; }
    bool Is(const char* t) const { return std::memcmp(type, t, 4) == 0; }
    // The first child of the type, or null.
    const Box* Child(const char* t) const {
        for (const Box& c : children)
            if (c.Is(t)) return &c;
        return nullptr;
    }
    // The box at the end of a path of child types, or null.
    template <class... T>
    const Box* Find(const char* t, T... rest) const {
        const Box* c = Child(t);
        if constexpr (sizeof...(rest) == 0) {
            return c;
        } else {
            return c ? c->Find(rest...) : nullptr;
        }
    }
};

// The boxes whose children the walk reads: the way from the movie box to
// the sample tables.
inline bool IsContainer(const Box& b) {
    for (const char* c : {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf"})
        if (b.Is(c)) return true;
    return false;
}

// The boxes in [at, end). `deep`: with the children of containers. A size
// of 1 (64 bits in the header's extension) and a size of 0 (to the end) are
// followed. `stop`, when given, is where the walk ended.
inline std::vector<Box> Parse(const Bytes& f, size_t at, size_t end, bool deep = true,
                              size_t* stop = nullptr) {
    std::vector<Box> boxes;
    while (at + 8 <= end) {
        Box b;
        b.at = at;
        std::memcpy(b.type, &f[at + 4], 4);
        uint64_t size = Get32(f, at);
        if (size == 1 && at + 16 <= end) {
            size = uint64_t(Get32(f, at + 8)) << 32 | Get32(f, at + 12);
            b.header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < b.header || size > end - at) break;
        b.size = size_t(size);
        if (deep && IsContainer(b)) b.children = Parse(f, b.Payload(), b.End(), true);
        boxes.push_back(b);
        at += b.size;
    }
    if (stop) *stop = at;
    return boxes;
}

inline std::vector<Box> Parse(const Bytes& f) { return Parse(f, 0, f.size()); }

// The first top-level box of the type, or null.
inline const Box* Top(const std::vector<Box>& top, const char* type) {
    for (const Box& b : top)
        if (b.Is(type)) return &b;
    return nullptr;
}

// Every box of the tree, outer before inner.
inline void Flatten(const std::vector<Box>& boxes, std::vector<const Box*>* out) {
    for (const Box& b : boxes) {
        out->push_back(&b);
        Flatten(b.children, out);
    }
}

}  // namespace mp4box
