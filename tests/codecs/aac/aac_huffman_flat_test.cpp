// The one-look-up tables of the spectral and scalefactor codebooks against
// the two-bit tree walk: for every window of the table's width, followed by
// random bits, the entry holds the symbol and length the walk finds, or 0
// where the walk reads more bits than the window holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "codecs/aac/aac_bits.h"
#include "codecs/aac/aac_internal.h"

namespace {

TEST(AacHuffmanFlat, EveryWindowMatchesTreeWalk) {
    std::mt19937 rng(39);
    for (int book = 1; book <= 12; book++) {
        SCOPED_TRACE(book);
        const uint16_t* flat = AacFlatTable(book);
        int resolved = 0;
        for (uint32_t p = 0; p < (1u << kAacFlatBits); p++) {
            for (int rep = 0; rep < 4; rep++) {
                const uint32_t word = p << (32 - kAacFlatBits) | (rng() >> kAacFlatBits);
                const uint8_t bytes[8] = {(uint8_t)(word >> 24),
                                          (uint8_t)(word >> 16),
                                          (uint8_t)(word >> 8),
                                          (uint8_t)word,
                                          0,
                                          0,
                                          0,
                                          0};
                AacBitReader r;
                AacBitsInitBytes(&r, bytes, sizeof bytes);
                const int32_t sym = AacHuffmanDecode(&r, kAacCodebooks[book].tree);
                const int used = r.bitsRead;
                if (used <= kAacFlatBits) {
                    ASSERT_EQ(flat[p], (uint32_t)sym << 5 | (uint32_t)used) << p;
                    resolved += rep == 0;
                } else {
                    ASSERT_EQ(flat[p], 0) << p;
                }
            }
        }
        // Most windows begin with a short code.
        EXPECT_GT(resolved, 1 << (kAacFlatBits - 1));
    }
}

}  // namespace
