// Video decoder wrapper: picks a codec adapter by the track's FourCC, gates
// packets after a flush until a key frame, and turns packets into I420
// pictures with their times.
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <cstdint>

#include "engine/media_info.h"
#include "engine/input/media_sample.h"
#include "engine/input/media_types.h"
#include "engine/player_result.h"

struct VideoDecoder;

// Table of adapter operations; an empty isKeyFrame means "not offered".
struct VideoAdapterOps {
    PlayerResult (*init)(VideoDecoder* dec, MediaSample* first, VideoTrackInfo* track);
    void (*close)(VideoDecoder* dec);
    // 1 I picture, 2 P picture (or another that refers to the picture
    // before it), 4 B picture (it refers to a picture before and one after
    // it), 3 drop it, anything else: no answer.
    int (*isKeyFrame)(VideoDecoder* dec, const MediaSample* packet);
    PlayerResult (*decode)(VideoDecoder* dec, MediaSample* packet, DecodedFrame* frame);
    // The picture still held back at the end of the stream (none: y stays
    // null); empty for adapters that hold nothing back.
    PlayerResult (*drain)(VideoDecoder* dec, DecodedFrame* frame);
};

struct VideoDecoder {
    void* adapterState;
    uint32_t inputFourCC;
    uint32_t outputFourCC;
    uint32_t width, height;
    uint32_t bitsPerPixel;
    uint32_t frameRate;  // thousandths of a frame per second
    uint32_t prevTime;   // time of the previous packet
    uint32_t flushTime[2];
    uint32_t adapterActive;
    uint32_t firstAfterFlush;
    uint32_t waitingForKey;
    uint32_t keySeen;
    uint32_t ownsAdapter;
    // The stream's whole decoder configuration while the adapter is set up
    // (the track record holds up to 128 bytes of it); null when the record
    // holds all there is.
    const uint8_t* wholeConfig;
    uint32_t wholeConfigLength;
    uint32_t holding;  // a packet was decoded since the last flush or drain
    // B-pictures came: a key frame may be decoded before pictures shown
    // ahead of it (which then refer to pictures before it).
    uint32_t sawBPictures;
    // The time of the picture given out last, and whether one was since
    // the last flush: times only rise.
    uint32_t lastOutTime;
    uint32_t outSinceFlush;
    const VideoAdapterOps* ops;
    // Settings without a caller in the player.
    uint32_t requestedRate;
    uint32_t repeatPictures;
    uint32_t outWidth, outHeight;
    uint8_t* scaleBuffer;
    uint32_t skip;
};

constexpr uint32_t VideoFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// `config` is the stream's whole decoder configuration, where the container
// gives more than the track record holds (the adapter keeps a copy).
PlayerResult VideoDecoder_Create(VideoDecoder** out, MediaSample* first, VideoTrackInfo* track,
                                 int createAdapter, const uint8_t* config = nullptr,
                                 uint32_t configLength = 0);
PlayerResult VideoDecoder_SelectCodec(VideoDecoder* dec);
void VideoDecoder_Destroy(VideoDecoder* dec);
void VideoDecoder_Flush(VideoDecoder* dec);
PlayerResult VideoDecoder_Decode(VideoDecoder* dec, MediaSample* packet);
PlayerResult VideoDecoder_DecodePacket(VideoDecoder* dec, MediaSample* packet, DecodedFrame* frame);
// At the end of the stream: the picture the adapter still holds back, once.
// Nothing after a flush until a packet has been decoded again, so a picture
// from before a seek never comes out. frame->y is null when there is none.
PlayerResult VideoDecoder_Drain(VideoDecoder* dec, DecodedFrame* frame);
PlayerResult VideoDecoder_SetFrameRate(VideoDecoder* dec, uint32_t rate);
PlayerResult VideoDecoder_SetOutputSize(VideoDecoder* dec, uint32_t width, uint32_t height);
// Whether a key frame may be decoded before pictures shown ahead of it: the
// stream has shown a B-picture, or, an MPEG-4 stream, may yet show one (a
// seek as soon as play starts comes before the decoder meets the first).
// H.263 never does.
bool VideoDecoder_MayReorder(const VideoDecoder* dec);
PlayerResult VideoDecoder_SetSkip(VideoDecoder* dec, uint32_t skip);
int VideoDecoder_IsRawFourcc(uint32_t fourcc);
// Frame duration in ms for a rate in thousandths of a frame per second; 0
// for an unknown (zero) rate.
uint32_t VideoDecoder_FrameDuration(uint32_t frameRate);
