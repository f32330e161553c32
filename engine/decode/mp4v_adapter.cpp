// MPEG-4 part 2 / H.263 adapter over the engine's video decoder.
#include "engine/decode/mp4v_adapter.h"

#include <cstring>

#include "codecs/video/mp4vdec.h"
#include "engine/platform/os.h"

namespace {

struct Mp4vState {
    Mp4vDecoder* decoder;
    m4v::MemTable* tables;
    int tableCount;
    uint8_t* pictureBlock;
    Mp4vDecFrameBuffer buffers[3];
    Mp4vDecStreamInfo info;
    uint8_t* configCopy;
    int shortHeader;
    int inPair;  // the packet holds the B-picture of a packed pair
};

void FreeState(Mp4vState* s) {
    if (!s) return;
    if (s->tables) {
        for (int i = 0; i < s->tableCount; ++i) OS_Free(s->tables[i].pointer);
        OS_Free(s->tables);
    }
    OS_Free(s->pictureBlock);
    OS_Free(s->configCopy);
    OS_Free(s);
}

// Where the first picture's start lies in p[0..n): a VOP start code, or an
// H.263 picture start code (byte-aligned, as the decoder looks for it), with
// at least the byte after the code; n when there is none.
uint32_t PictureStart(const uint8_t* p, uint32_t n, int shortHeader) {
    for (uint32_t i = 0; i + 4 < n; ++i) {
        if (p[i] != 0 || p[i + 1] != 0) continue;
        if (shortHeader ? (p[i + 2] & 0xFC) == 0x80 : p[i + 2] == 1 && p[i + 3] == 0xB6) return i;
    }
    return n;
}

// What is left of a sample after a picture is another picture only when it
// holds a picture's start. Padding (zeros, 0xFF bytes, a muxer's fill up to
// a uniform sample size) is not, and decoding it would spend the next
// frame's time on no picture.
bool HoldsPicture(const uint8_t* p, uint32_t n, int shortHeader) {
    return PictureStart(p, n, shortHeader) < n;
}

// Whether a sample begins as a picture's data does: with a start code
// (MPEG-4: a VOP's, or the stream headers and user data before one; zero
// bytes may stuff it) or an H.263 picture start code. A sample whose start
// a damaged sector took holds no picture of its own: a start code further
// in comes from what the sector was overwritten with.
bool BeginsAsAPicture(const uint8_t* p, uint32_t n, int shortHeader) {
    if (shortHeader) return n >= 3 && p[0] == 0 && p[1] == 0 && (p[2] & 0xFC) == 0x80;
    uint32_t i = 0;
    while (i < n && p[i] == 0) ++i;
    return i >= 2 && i < n && p[i] == 1;
}

// The type of the H.263 picture that starts at `p` (a picture start code,
// byte-aligned): 1 intra, 2 inter; 0 for any other, and for a header cut
// short. Bits are counted from the start code: the temporal reference ends
// at 30, the source format is bits 35-37; the baseline header's coding type
// is bit 38, PLUSPTYPE's picture type the three bits after UFEP and, when
// UFEP is 1, after the 18 optional-mode bits.
int H263PictureType(const uint8_t* p, uint32_t n) {
    auto bits = [&](uint32_t at, int count) {
        uint32_t v = 0;
        for (int k = 0; k < count; ++k, ++at) v = v << 1 | ((p[at >> 3] >> (7 - (at & 7))) & 1u);
        return v;
    };
    if (n < 8) return 0;
    uint32_t type;
    if (bits(35, 3) != 7) {
        type = bits(38, 1);
    } else {
        uint32_t at = bits(38, 3) == 1 ? 41 + 18 : 41;
        type = bits(at, 3);
    }
    return type == 0 ? 1 : type == 1 ? 2 : 0;
}

}  // namespace

const VideoAdapterOps kMp4vAdapterOps = {Mp4vAdapter_Init, Mp4vAdapter_Close,
                                         Mp4vAdapter_IsKeyFrame, Mp4vAdapter_Decode,
                                         Mp4vAdapter_Drain};

PlayerResult Mp4vAdapter_Init(VideoDecoder* dec, MediaSample* first, VideoTrackInfo* track) {
    Mp4vState* s = static_cast<Mp4vState*>(OS_MallocZero(sizeof(Mp4vState)));
    if (!s) return PLAYER_E_OUT_OF_MEMORY;
    s->shortHeader = dec->inputFourCC == VideoFourCC('H', '2', '6', '3') ||
                     dec->inputFourCC == VideoFourCC('S', '2', '6', '3');
    const uint8_t* config = nullptr;
    uint32_t configSize = 0;
    uint32_t recLen = track->configLength;
    if (recLen > sizeof(track->config)) recLen = sizeof(track->config);
    const uint8_t* held = track->config;
    if (dec->wholeConfig && dec->wholeConfigLength > recLen) {
        held = dec->wholeConfig;  // the record holds only the first 128 bytes
        recLen = dec->wholeConfigLength;
    }
    if (recLen >= 3 && held[0] == 0 && held[1] == 0 && held[2] == 1) {
        config = held;
        configSize = recLen;
    } else if (first && first->data && first->length) {
        config = first->data;
        configSize = first->length;
    }
    if (config) {
        // The decoder keeps no pointer to it, but a private copy keeps the
        // packet free to move on.
        s->configCopy = static_cast<uint8_t*>(OS_Malloc(configSize));
        if (!s->configCopy) {
            FreeState(s);
            return PLAYER_E_OUT_OF_MEMORY;
        }
        memcpy(s->configCopy, config, configSize);
    }
    s->info.configData = s->configCopy;
    s->info.configSize = config ? configSize : 0;
    s->info.iIsShortHdrMode = s->shortHeader;
    uint32_t width = dec->width, height = dec->height;
    if ((width == 0 || height == 0) && config) {
        // The track record lacks the size: read it from the stream headers.
        Mp4vDecInitConfig probe = {};
        probe.streamInfo = &s->info;
        int32_t kind = 0;
        Mp4vDecInitResult pr = {&kind, 0, 0};
        if (Mp4vDecParseConfig(&probe, &pr) == 0) {
            width = pr.width;
            height = pr.height;
        }
    }
    uint32_t w16 = (width + 15) & ~15u, h16 = (height + 15) & ~15u;
    if (w16 == 0 || h16 == 0 || w16 > 4096 || h16 > 4096) {
        FreeState(s);
        return PLAYER_E_VIDEO_DECODER_INIT;
    }
    size_t picture = size_t(w16) * h16 * 3 / 2;
    s->pictureBlock = static_cast<uint8_t*>(OS_Malloc(size_t(w16) * h16 * 9 / 2 + 16));
    if (!s->pictureBlock) {
        FreeState(s);
        return PLAYER_E_OUT_OF_MEMORY;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(s->pictureBlock) + 15) &
                                               ~uintptr_t(15));
    for (int i = 0; i < 3; ++i) {
        uint8_t* y = base + picture * size_t(i);
        s->buffers[i].y = y;
        s->buffers[i].u = y + size_t(w16) * h16;
        s->buffers[i].v = s->buffers[i].u + size_t(w16) * h16 / 4;
        s->buffers[i].unused = 0;
    }
    Mp4vDecInitConfig cfg = {};
    cfg.streamInfo = &s->info;
    cfg.frameBuffers = s->buffers;
    cfg.uFrmBufferNum = 3;
    cfg.uMaxDecodableWidth = w16;
    cfg.uMaxDecodableHeight = h16;
    s->tableCount = Mp4vDecGetMemTableCount();
    s->tables =
        static_cast<m4v::MemTable*>(OS_MallocZero(sizeof(m4v::MemTable) * size_t(s->tableCount)));
    if (!s->tables) {
        FreeState(s);
        return PLAYER_E_OUT_OF_MEMORY;
    }
    Mp4vDecGetMemTables(&cfg, s->tables);
    for (int i = 0; i < s->tableCount; ++i) {
        s->tables[i].pointer = OS_MallocZero(s->tables[i].size);
        if (!s->tables[i].pointer) {
            FreeState(s);
            return PLAYER_E_OUT_OF_MEMORY;
        }
    }
    int32_t kind = 0;
    Mp4vDecInitResult res = {&kind, 0, 0};
    s->decoder = Mp4vDecInit(s->tables, &cfg, &res);
    if (!s->decoder) {
        FreeState(s);
        return PLAYER_E_VIDEO_DECODER_INIT;
    }
    if (!s->shortHeader && kind == 0) {
        dec->width = res.width;
        dec->height = res.height;
    } else {
        dec->width = width;
        dec->height = height;
    }
    dec->adapterState = s;
    return 0;
}

void Mp4vAdapter_Close(VideoDecoder* dec) {
    Mp4vState* s = static_cast<Mp4vState*>(dec->adapterState);
    if (!s) return;
    if (s->decoder) Mp4vDecClose(s->decoder, s->tables);
    FreeState(s);
    dec->adapterState = nullptr;
}

int Mp4vAdapter_IsKeyFrame(VideoDecoder* dec, const MediaSample* packet) {
    Mp4vState* s = static_cast<Mp4vState*>(dec->adapterState);
    if (!s || !packet->data) return 0;
    const uint8_t* p = packet->data;
    const uint32_t n = packet->length;
    const uint32_t i = PictureStart(p, n, s->shortHeader);
    if (i == n) return 0;
    // H.263 is gated as MPEG-4 is: a seek that lands on an inter picture (a
    // clip whose index marks every sample a key frame) would draw it, and
    // every one after it up to the next intra picture, from the pictures
    // the decoder held before the seek.
    if (s->shortHeader) return H263PictureType(p + i, n - i);
    const int type = p[i + 4] >> 6;
    if (type == 2) dec->sawBPictures = 1;
    // An S-picture (global motion, or a sprite's) is drawn from the picture
    // before it, as a P-picture is.
    return type == 0 ? 1 : type == 2 ? 4 : 2;
}

// One sample of the container is one picture. What follows the picture in
// the sample is decoded only in a packed stream, once: a P-picture and the
// B-picture shown before it share an access unit there. Anything else after
// a picture (padding, or the start codes that a damaged sector brings) is
// dropped, so damage never adds pictures. In a stream with B-pictures a
// sample that does not begin as a picture is dropped too: the picture whose
// start a damaged sector brings into it would be taken for a reference,
// turn a damaged B-picture into one and shift the pictures held back for
// reordering. (Without B-pictures it is decoded, as a damaged picture.)
PlayerResult Mp4vAdapter_Decode(VideoDecoder* dec, MediaSample* packet, DecodedFrame* frame) {
    Mp4vState* s = static_cast<Mp4vState*>(dec->adapterState);
    // An MPEG-4 picture leaves the decoder when the next one starts, so it
    // carries the previous packet's time and the first packet after a flush
    // gives none. H.263 has no reordering: each picture leaves the decoder
    // at its own call and keeps its own packet's time.
    const uint32_t ownTime = packet->time;
    frame->time = s->shortHeader ? ownTime : dec->prevTime;
    if (dec->firstAfterFlush) s->inPair = 0;
    const bool rest = s->inPair;
    s->inPair = 0;
    if (!rest && dec->sawBPictures &&
        !BeginsAsAPicture(packet->data, packet->length, s->shortHeader)) {
        packet->data += packet->length;
        packet->length = 0;
        return 0;
    }
    int32_t pair[2] = {-1, 0};
    Mp4vDecOutput out = {};
    out.result = pair;
    Mp4vDecInput in = {};
    in.data = packet->data;
    in.size = packet->length;
    in.completeUnit = 1;
    uint32_t used = Mp4vDecDecodeFrame(s->decoder, &in, &out);
    if (used > 0 && used <= packet->length) {
        if ((s->shortHeader || !dec->firstAfterFlush) && out.y) {
            frame->y = out.y;
            frame->u = out.u;
            frame->v = out.v;
            frame->stride = out.stride;
            if (pair[0] == 2) dec->sawBPictures = 1;
        }
        packet->data += used;
        packet->length -= used;
        if (!rest && !s->shortHeader && Mp4vDecIsPackedStream(s->decoder) &&
            HoldsPicture(packet->data, packet->length, s->shortHeader)) {
            s->inPair = 1;
            return 0;
        }
    }
    packet->data += packet->length;
    packet->length = 0;
    return 0;
}

PlayerResult Mp4vAdapter_Drain(VideoDecoder* dec, DecodedFrame* frame) {
    Mp4vState* s = static_cast<Mp4vState*>(dec->adapterState);
    if (!s || s->shortHeader) return 0;
    int32_t pair[2] = {-1, 0};
    Mp4vDecOutput out = {};
    out.result = pair;
    Mp4vDecInput in = {};  // size 0: the end of the stream
    in.completeUnit = 1;
    Mp4vDecDecodeFrame(s->decoder, &in, &out);
    if (!out.y) return 0;
    frame->y = out.y;
    frame->u = out.u;
    frame->v = out.v;
    frame->stride = out.stride;
    frame->time = dec->prevTime;
    return 0;
}
