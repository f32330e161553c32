// Audio decoder wrapper of the audio path: picks the adapter by the track's
// codec tag, decodes one packet at a time into a PCM write area and gives
// each decoded piece its media time by counting samples from the packet
// times.
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <cstdint>

#include "engine/input/media_sample.h"
#include "engine/media_info.h"
#include "engine/player_result.h"

struct PcmBlock;
struct AudioDecoder;

// Adapter operations; close and reset may be absent.
struct AudioAdapterOps {
    PlayerResult (*init)(AudioDecoder* dec, MediaSample* firstPacket, AudioTrackInfo* track);
    void (*close)(AudioDecoder* dec);
    // Decodes from the packet into the area (count, planes); advances the
    // packet; returns the bytes consumed. Sets dec->restDropped,
    // dec->frameProduced and dec->frameLost.
    PlayerResult (*decode)(AudioDecoder* dec, MediaSample* packet, PcmBlock* area);
    void (*reset)(AudioDecoder* dec);
    // Counts packets dropped before the first decoded, so that a coded
    // stream's frames keep their numbers (may be null).
    void (*skip)(AudioDecoder* dec, uint32_t packets);
};

struct AudioDecoder {
    void* adapter;          // owned by the adapter
    uint32_t resetPending;  // the next packet sets the time base
    uint32_t restDropped;
    uint32_t frameProduced;
    uint32_t frameLost;      // a frame of the packet failed to decode and gave no sound
    uint32_t perPacketTime;  // each packet's own time re-bases the count
    uint32_t outputRate;
    uint32_t channels;
    uint32_t bitrateKbps;
    uint32_t bitsPerSample;
    uint32_t samplesPerFrame;
    uint32_t timeBase;  // ms
    uint32_t bytesSinceBase;
    uint32_t samplesSinceBase;
    // Silence in place of packets that gave no sound (AudioDecoder_SoundFrom).
    uint32_t fillsLoss;     // the owner asked for it
    uint32_t soundLost;     // a packet gave no sound since the last one that did
    uint32_t soundEndMs;    // where the sound given so far ends, or where it is due from
    uint32_t silenceGiven;  // samples of silence given since then
    AudioAdapterOps ops;
};

PlayerResult AudioDecoder_Create(AudioDecoder** out, MediaSample* firstPacket,
                                 AudioTrackInfo* track);
// Whether an adapter takes the tag (it is then installed).
bool AudioDecoder_SelectCodec(AudioDecoder* dec, uint32_t tag);
void AudioDecoder_Destroy(AudioDecoder* dec);
int AudioDecoder_Reset(AudioDecoder* dec);
// The sound is due from `ms` on (where play starts: the clip's start, a
// seek's target). From here on a packet that gives no sound is stood in for
// by silence: before the next packet is decoded, silence runs from where
// the sound so far ends (or from `ms`) up to that packet's time, a write
// area at a time, the packet staying for the next call. `lost` says that
// packets before the next one were already dropped undecoded (those the
// decoder was made past). So the sound keeps its place on the clip's time
// line, and the clock it drives runs through the damage instead of jumping
// past it and the pictures there.
void AudioDecoder_SoundFrom(AudioDecoder* dec, uint32_t ms, int lost);
PlayerResult AudioDecoder_Decode(AudioDecoder* dec, MediaSample* packet, PcmBlock* area);

// The two adapters' operation tables.
extern const AudioAdapterOps kAacAdapterOps;
extern const AudioAdapterOps kPcmAdapterOps;
// Their set-up and decode steps by name.
PlayerResult AacAdapter_Init(AudioDecoder* dec, MediaSample* firstPacket, AudioTrackInfo* track);
PlayerResult PcmAdapter_Init(AudioDecoder* dec, MediaSample* firstPacket, AudioTrackInfo* track);
PlayerResult PcmAdapter_Decode(AudioDecoder* dec, MediaSample* packet, PcmBlock* area);
