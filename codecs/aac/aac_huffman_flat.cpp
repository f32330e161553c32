// One-look-up decoding of the spectral and scalefactor codes: for every
// 10-bit window, the symbol and length of the code it begins with, found
// once by walking the book's two-bit tree. Codes longer than the window
// (0 entries) are walked in the tree as before.
#include "codecs/aac/aac_internal.h"

namespace {

struct FlatTables {
    uint16_t v[13][1 << kAacFlatBits];
};

FlatTables BuildFlatTables() {
    FlatTables t{};
    for (int b = 1; b < 13; b++) {
        const uint16_t* tree = kAacCodebooks[b].tree;
        for (uint32_t p = 0; p < (1u << kAacFlatBits); p++) {
            uint32_t node4 = 0;
            for (int used = 0; used < kAacFlatBits; used += 2) {
                uint16_t e = tree[node4 + ((p >> (kAacFlatBits - 2 - used)) & 3)];
                if (e & 1) {
                    const int len = used + ((e & 2) ? 1 : 2);
                    t.v[b][p] = (uint16_t)((e >> 2) << 5 | len);
                    break;
                }
                node4 = e;
            }
        }
    }
    return t;
}

const FlatTables kFlat = BuildFlatTables();

}  // namespace

const uint16_t* AacFlatTable(int book) { return kFlat.v[book]; }
