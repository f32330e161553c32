// Audio renderer: hands decoded PCM blocks to an audio output device through
// a table of device operations, blocks the writer while the device is full,
// and turns the device's played-bytes reports into clock syncs (the audio
// output is the master clock).
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <atomic>
#include <cstdint>

#include "engine/input/media_types.h"
#include "engine/platform/os.h"
#include "engine/player.h"

struct AudioRenderer;
struct AudioOutConfig;
struct MediaClock;
struct SpeedConverter;

// Device operations, each taking the renderer first. A null slot means the
// device does not offer the operation.
struct AudioOutputDevice {
    int32_t (*Open)(AudioRenderer* r);  // 0 or an engine error
    void (*Close)(AudioRenderer* r);
    uint32_t (*GetFreeBytes)(AudioRenderer* r);
    int (*Write)(AudioRenderer* r, const int16_t* interleavedOrLeft, const int16_t* right,
                 uint32_t samples);
    int (*Pause)(AudioRenderer* r);
    int (*Reset)(AudioRenderer* r);
    int (*Restart)(AudioRenderer* r);
    // The sound written from now on plays at percent; what was written
    // before plays out at the speed it was written at. Called with the
    // renderer lock held: it must not wait for the sound to play. 1 when
    // done; AUDIO_SPEED_REPLACED when the change before it had not begun to
    // play yet, so the sound written since that one plays at percent too; 0
    // when the device keeps its speed.
    int (*SetSpeed)(AudioRenderer* r, uint32_t percent);
    uint32_t (*GetVolume)(AudioRenderer* r);
    int (*SetVolume)(AudioRenderer* r, uint32_t volumeWord);
    uint32_t (*GetMute)(AudioRenderer* r);
    int (*SetMute)(AudioRenderer* r, uint32_t mute);
    // Where the device is: 1 with the bytes it has played since it was
    // opened or reset; 0 when it cannot tell.
    int (*GetPosition)(AudioRenderer* r, uint64_t* playedBytes);
};

enum : int { AUDIO_SPEED_REPLACED = 2 };

enum : uint32_t {
    AUDIO_DEVICE_NONE = 0,
    AUDIO_DEVICE_WAVEOUT = PLAYER_AUDIO_OUTPUT_WAVE,
    AUDIO_RING_ENTRIES = 20,
};

// Installs the operations of a device type (the wave output registers type 2;
// tests register devices of their own). Null removes the type.
void AudioRenderer_RegisterDevice(uint32_t type, const AudioOutputDevice* ops);
// Installs the operations only when the type has none yet.
void AudioRenderer_RegisterDefaultDevice(uint32_t type, const AudioOutputDevice* ops);

// The input format of a renderer, taken from the audio track record.
struct AudioRendererFormat {
    uint32_t sampleRate;
    uint32_t channels;
    uint32_t samplesPerFrame;
    uint32_t pcmBufferSize;  // samples per channel of the PCM buffer
};

struct AudioBlockRingEntry {
    uint32_t samples;
    uint32_t timeMs;
    uint32_t speed;  // percent the block plays at
};

// Effects stage: keeps its settings and switches; changes no sample.
struct AudioEffects {
    uint32_t settings[3];
    uint32_t switches[5];
    uint32_t volume;  // the level given when the device has no volume control
    uint32_t channels;
    OsLock lock;
};

enum : uint32_t { AUDIO_EFFECTS_SWITCHES = 5 };

// Null when memory or the lock runs out.
AudioEffects* AudioEffects_Create(uint32_t channels);
void AudioEffects_Destroy(AudioEffects* e);
// Each returns 1.
int AudioEffects_Reset(AudioEffects* e);
int AudioEffects_Configure(AudioEffects* e, const uint32_t* fields);
int AudioEffects_SetSwitch(AudioEffects* e, uint32_t index, uint32_t on);
int AudioEffects_SetParams(AudioEffects* e, uint32_t first, uint32_t second);
int AudioEffects_SetVolume(AudioEffects* e, uint32_t volumeWord);
int AudioEffects_Process(AudioEffects* e, PcmBlock* block);

struct AudioRenderer {
    uint32_t deviceType;
    void* device;  // the installed device's own record
    OsLock lock;
    uint32_t inRate, inChannels;
    uint32_t outRate;
    std::atomic<uint32_t> outChannels;
    uint32_t samplesPerFrame;
    std::atomic<uint32_t> speed;  // of the sound written from now on
    uint32_t pcmBufferSize;
    uint32_t deviceBufferBytes;

    // The ring of written blocks, shared with the device's callback thread.
    OsLock ringLock;
    OsEvent wake;  // auto-reset; set for a writer that waits for room
    AudioBlockRingEntry ring[AUDIO_RING_ENTRIES];
    uint32_t ringCount, ringWrite, ringRead;
    // The speed of the sound playing now, which the clock runs at: a new
    // speed reaches the clock when the first block written at it plays.
    uint32_t playingSpeed;
    uint32_t sinceChange;  // blocks written since the last speed change
    uint32_t writerWaiting;
    uint32_t abortWrite;
    uint32_t paused;        // played reports leave the clock alone
    uint32_t writtenEndMs;  // media time at the end of the last block written
    // Bytes written to the device since it was opened or reset, and those
    // of the last block among them.
    uint64_t writtenBytes;
    uint32_t lastBlockBytes;
    // While the end is awaited: how far the device had got when last seen
    // (its position, or for a device that cannot tell, the ring count), and
    // since when (the clock's ticks) that has stood still; stillValid 0
    // until a first look.
    uint64_t stillMark;
    uint32_t stillSinceTick, stillValid;
    uint32_t drainedBy;  // how the end was last found (AUDIO_DRAINED_*)

    MediaClock* clock;  // borrowed; null: no ring, no sync
    uint32_t createFlag;
    std::atomic<uint32_t> drain;
    std::atomic<uint32_t> mute;
    uint32_t volume;
    AudioEffects* effects;
    SpeedConverter* converter;  // made when a speed or output format needs it
    AudioOutputDevice ops;
};

int32_t AudioRenderer_Create(AudioRenderer** out, const AudioRendererFormat* format,
                             MediaClock* clock, uint32_t flag);
void AudioRenderer_Destroy(AudioRenderer* r);
int32_t AudioRenderer_SetDevice(AudioRenderer* r, uint32_t type);
int AudioRenderer_Write(AudioRenderer* r, PcmBlock* block);
int AudioRenderer_Pause(AudioRenderer* r);
int AudioRenderer_Resume(AudioRenderer* r);
int AudioRenderer_Flush(AudioRenderer* r);
// No more sound comes until the next flush: the device sends on the part of
// a fragment it holds back for more sound (once; later writes send all they
// bring at once).
void AudioRenderer_EndOfSound(AudioRenderer* r);
// Whether the written sound has played out (for the wave output: all but
// its last block), as the device says: through its played reports, or
// where it is. Also ends the sound (AudioRenderer_EndOfSound). A device that
// tells where it is plays its sound out to the last block, however late it
// plays and reports (a busy machine). A device that stops cannot hold the
// end: one that cannot tell where it is, once its ring has stood still for
// AUDIO_DRAIN_GRACE_MS of the clock's ticks, and one that tells, once its
// position has stood still for AUDIO_STOPPED_DEVICE_MS, has played when
// the clock is as far past the end of the last block.
int AudioRenderer_IsDrained(AudioRenderer* r);
enum : uint32_t {
    AUDIO_DRAIN_GRACE_MS = 500,
    AUDIO_STOPPED_DEVICE_MS = 5000,
    // How AudioRenderer_IsDrained last found the end.
    AUDIO_DRAINED_NOT_YET = 0,
    AUDIO_DRAINED_REPORTS = 1,   // the device's played reports
    AUDIO_DRAINED_POSITION = 2,  // the device's position
    AUDIO_DRAINED_GRACE = 3,     // a device that stopped, given up on
};
// The sound written from now on plays at percent; the clock takes the
// speed when that sound begins to play (at once when nothing is queued).
// It does not wait for the queued sound to play.
int AudioRenderer_SetSpeed(AudioRenderer* r, uint32_t percent);
int AudioRenderer_SetOutputFormat(AudioRenderer* r, uint32_t rate, uint32_t channels);
int AudioRenderer_SetConfig(AudioRenderer* r, const AudioOutConfig* config);
int AudioRenderer_GetInfo(AudioRenderer* r, uint32_t info[4]);
uint32_t AudioRenderer_GetVersion();
uint32_t AudioRenderer_RingCount(AudioRenderer* r);
// Makes a writer that waits for room give up its block (returns 1 when one
// was waiting). The device is left as it is.
int AudioRenderer_AbortWrite(AudioRenderer* r);

// Called by the device from its own thread, without any renderer lock.
void AudioRenderer_ConsumePlayed(AudioRenderer* r, uint32_t bytes);
void AudioRenderer_Wake(AudioRenderer* r);
