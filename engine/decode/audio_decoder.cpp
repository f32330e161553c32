// Audio decoder wrapper: adapter choice, time stamps of decoded pieces.
#include "engine/decode/audio_decoder.h"

#include <cstdlib>
#include <cstring>

#include "engine/input/audio_headers.h"
#include "engine/input/media_types.h"
#include "engine/player_result.h"

namespace {

uint32_t FourCC(const char* s) {
    return (uint32_t)(uint8_t)s[0] | ((uint32_t)(uint8_t)s[1] << 8) |
           ((uint32_t)(uint8_t)s[2] << 16) | ((uint32_t)(uint8_t)s[3] << 24);
}

// Packet times are whole milliseconds, and so is the end of the sound so
// far: a gap this small is their rounding, not a lost packet.
const uint32_t kGapSlackMs = 2;

// Silence toward the packet's time when packets were lost before it, as
// much as the area takes; false when none is owed. The silence of one run
// of lost packets is counted in samples from where the sound before it
// ended, so that it spans their time to the sample.
bool GiveSilence(AudioDecoder* dec, const MediaSample* packet, PcmBlock* area) {
    if (!dec->fillsLoss || !dec->soundLost) return false;
    if (uint64_t(packet->time) <= uint64_t(dec->soundEndMs) + kGapSlackMs) return false;
    const uint32_t rate = dec->outputRate ? dec->outputRate : 1;
    uint64_t owed = uint64_t(packet->time - dec->soundEndMs) * rate / 1000;
    // The lost packets of a coded stream are whole frames: the gap, which
    // whole milliseconds measure only to a millisecond or two, is taken to
    // the nearest frame, so that the sound after it keeps its place to the
    // sample.
    const uint32_t frame = dec->samplesPerFrame;
    if (dec->ops.decode != kPcmAdapterOps.decode && frame > 1)
        owed = (owed + frame / 2) / frame * frame;
    if (owed <= dec->silenceGiven) return false;
    const uint32_t n =
        owed - dec->silenceGiven < area->room ? uint32_t(owed - dec->silenceGiven) : area->room;
    const size_t channels = dec->channels == 2 ? 2 : 1;
    if (area->interleaved) {
        memset(area->interleaved, 0, channels * n * sizeof(int16_t));
    } else {
        if (area->left) memset(area->left, 0, n * sizeof(int16_t));
        if (channels == 2 && area->right) memset(area->right, 0, n * sizeof(int16_t));
    }
    area->count = n;
    area->timeMs = dec->soundEndMs + (uint32_t)((uint64_t)dec->silenceGiven * 1000 / rate);
    dec->silenceGiven += n;
    // A count from a base already set goes on past the silence, so that
    // the packet's sound keeps its time.
    if (!dec->perPacketTime && !dec->resetPending) dec->samplesSinceBase += n;
    return true;
}

}  // namespace

bool AudioDecoder_SelectCodec(AudioDecoder* dec, uint32_t tag) {
    if (tag == 1) {
        dec->ops = kPcmAdapterOps;
        return true;
    }
    if (tag == 253 || tag == 254 || tag == 255 || tag == FourCC("raac") || tag == FourCC("racp")) {
        dec->ops = kAacAdapterOps;
        return true;
    }
    return false;
}

PlayerResult AudioDecoder_Create(AudioDecoder** out, MediaSample* firstPacket,
                                 AudioTrackInfo* track) {
    *out = nullptr;
    AudioDecoder* d = (AudioDecoder*)calloc(1, sizeof(AudioDecoder));
    if (!d) return PLAYER_E_OUT_OF_MEMORY;
    d->resetPending = 1;
    d->perPacketTime = track->perPacketTime;
    d->bitrateKbps = track->bitrate / 1000;
    d->bitsPerSample = track->bitsPerSample;
    if (!AudioDecoder_SelectCodec(d, track->codec)) {
        free(d);
        return PLAYER_E_UNSUPPORTED_AUDIO_CODEC;
    }
    int32_t r = d->ops.init(d, firstPacket, track);
    if (r < 0) {
        free(d);
        return r;
    }
    d->samplesPerFrame = AudioFrame_GetSamplesPerFrame(track->codec);
    if (d->samplesPerFrame == 0) d->samplesPerFrame = 1024;
    track->sampleRate = d->outputRate;
    track->channels = d->channels;
    track->samplesPerFrame = d->samplesPerFrame;
    track->pcmBufferSamples = (d->outputRate / (d->samplesPerFrame * 20) + 1) * d->samplesPerFrame;
    *out = d;
    return 0;
}

void AudioDecoder_Destroy(AudioDecoder* dec) {
    if (!dec) return;
    if (dec->ops.close) dec->ops.close(dec);
    free(dec);
}

int AudioDecoder_Reset(AudioDecoder* dec) {
    if (dec && !dec->resetPending) {
        dec->resetPending = 1;
        if (dec->ops.reset) dec->ops.reset(dec);
    }
    return 1;
}

void AudioDecoder_SoundFrom(AudioDecoder* dec, uint32_t ms, int lost) {
    if (!dec) return;
    dec->fillsLoss = 1;
    dec->soundEndMs = ms;
    dec->silenceGiven = 0;
    dec->soundLost = lost ? 1 : 0;
    if (lost > 0 && dec->ops.skip) dec->ops.skip(dec, uint32_t(lost));
}

PlayerResult AudioDecoder_Decode(AudioDecoder* dec, MediaSample* packet, PcmBlock* area) {
    if (!packet->length) {
        dec->soundLost = 1;
        return PLAYER_E_AUDIO_DECODE;
    }
    if (GiveSilence(dec, packet, area)) return PLAYER_E_PACKET_PENDING;
    if (dec->perPacketTime) {
        if (packet->time != dec->timeBase) {
            dec->timeBase = packet->time;
            dec->bytesSinceBase = 0;
            dec->samplesSinceBase = 0;
        }
    } else if (dec->resetPending) {
        dec->timeBase = packet->time;
        dec->bytesSinceBase = 0;
        dec->samplesSinceBase = 0;
        dec->resetPending = 0;
    }
    area->count = 0;
    int32_t used = dec->ops.decode(dec, packet, area);
    uint32_t rate = dec->outputRate ? dec->outputRate : 1;
    area->timeMs = dec->timeBase + (uint32_t)((uint64_t)dec->samplesSinceBase * 1000 / rate);
    dec->bytesSinceBase += (uint32_t)(used > 0 ? used : 0);
    dec->samplesSinceBase += area->count;
    if (area->count) {
        dec->soundLost = 0;
        dec->soundEndMs = area->timeMs + (uint32_t)((uint64_t)area->count * 1000 / rate);
        dec->silenceGiven = 0;
    }
    if (dec->frameProduced) {
        dec->frameProduced = 0;
        dec->frameLost = 0;
        if (packet->length > 0 && !dec->restDropped) return PLAYER_E_PACKET_PENDING;
        dec->restDropped = 0;
        return 0;
    }
    // A packet the adapter refused, or whose frame failed to decode, is
    // lost; one it took without giving a frame yet (the first after the
    // decoder's set-up) is not, and the silence that stood in for packets
    // dropped before it is owed no further: that packet's sound is the
    // next packet's output, so that its frame counts once.
    if (dec->restDropped || dec->frameLost)
        dec->soundLost = 1;
    else
        dec->soundLost = 0;
    dec->restDropped = 0;
    dec->frameLost = 0;
    return PLAYER_E_AUDIO_DECODE;
}
