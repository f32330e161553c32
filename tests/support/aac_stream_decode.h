// Our AAC decoder's decode of a whole ADTS stream, frame by frame as a
// player calls it, each channel apart.
#pragma once

#include <stdint.h>

#include <vector>

#include "codecs/aac/aac_dec.h"

namespace testsupport {

struct AacStreamDecode {
    int rate = 0, channels = 0, sbr = 0;  // as the last decoded frame left them
    std::vector<int16_t> ch[2];
};

// sbrKernel as the decoder's config takes it: 0 the automatic choice (the
// player's), 1 the real-valued set, 2 the complex set.
inline AacStreamDecode DecodeAdtsStream(const std::vector<uint8_t>& s, int32_t sbrKernel = 0) {
    AacStreamDecode d;
    aac::MemTable t[AAC_MEM_TABLE_COUNT];
    AacDecGetMemTables(t);
    std::vector<std::vector<uint8_t>> mem;
    for (auto& m : t) {
        mem.emplace_back(m.size + 16);
        m.pointer = mem.back().data();
    }
    AacDecHandle* h = nullptr;
    AacDecConfig c = {};
    c.sbrKernel = sbrKernel;
    if (AacDecInit("3.2", &h, &c, t) != AAC_OK) return d;
    std::vector<int16_t> pcm(2 * AAC_PCM_CHANNEL_STRIDE);
    size_t pos = 0;
    while (pos + 7 <= s.size()) {
        const int32_t len = ((s[pos + 3] & 3) << 11) | (s[pos + 4] << 3) | (s[pos + 5] >> 5);
        if (len < 7 || pos + size_t(len) > s.size()) break;
        c.sbrKernel = sbrKernel;
        AacDecInput in = {len, len, s.data() + pos};
        AacDecOutput o = {0, int32_t(pcm.size() * 2), pcm.data()};
        if (AacDecDecodeFrame(h, &c, &in, &o) == AAC_OK && c.channels > 0) {
            const int n = o.bytesProduced / 2 / c.channels;
            for (int k = 0; k < c.channels && k < 2; k++)
                d.ch[k].insert(d.ch[k].end(), pcm.begin() + k * AAC_PCM_CHANNEL_STRIDE,
                               pcm.begin() + k * AAC_PCM_CHANNEL_STRIDE + n);
            d.rate = c.sampleRate;
            d.channels = c.channels;
            d.sbr = c.sbrPresent;
        }
        pos += size_t(len);
    }
    AacDecClose(h);
    return d;
}

}  // namespace testsupport
