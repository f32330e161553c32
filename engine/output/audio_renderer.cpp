#include "engine/output/audio_renderer.h"

#include <cstring>
#include <new>

#include "engine/output/speed_converter.h"
#include "engine/player.h"
#include "engine/output/clock.h"
#include "engine/platform/os.h"
#include "engine/player_result.h"

namespace {

const int32_t kOutOfMemory = PLAYER_E_OUT_OF_MEMORY;
const int32_t kOutputInitFailed = PLAYER_E_AUDIO_OUTPUT;
const int32_t kFail = PLAYER_E_FAIL;

std::atomic<const AudioOutputDevice*> g_devices[8];

bool IsError(int32_t r) { return r < 0; }

// The sound now playing is at `speed`: so is the clock. The ring lock is
// held (the clock's lock is a leaf).
void PlayingAtLocked(AudioRenderer* r, uint32_t speed) {
    if (r->playingSpeed == speed) return;
    r->playingSpeed = speed;
    if (r->clock) Clock_SetSpeed(r->clock, speed);
}

// Nothing is queued any more: what plays next is written at the current
// speed. The ring lock is held.
void ClearRingLocked(AudioRenderer* r) {
    PlayingAtLocked(r, r->speed);
    r->sinceChange = 0;
    r->ringCount = r->ringWrite = r->ringRead = 0;
    r->writtenEndMs = 0;
    r->writtenBytes = 0;
    r->lastBlockBytes = 0;
    r->stillValid = 0;
    r->drainedBy = AUDIO_DRAINED_NOT_YET;
    std::memset(r->ring, 0, sizeof r->ring);
}

// Signals the writer when it waits; the ring lock must be held.
void WakeLocked(AudioRenderer* r) {
    if (r->writerWaiting) {
        r->writerWaiting = 0;
        OS_SetEvent(r->wake);
    }
}

// Wakes a waiting writer and makes it give up its block.
int AbortWriter(AudioRenderer* r) {
    OsLockGuard g(r->ringLock);
    if (!r->writerWaiting) return 0;
    r->abortWrite = 1;
    WakeLocked(r);
    return 1;
}

// A block of `bytes` went to the device. `samples` at the output's rate
// fill the ring entry; `mediaSamples`, at the input's rate, give the media
// time the block ends at.
void RingPush(AudioRenderer* r, uint32_t bytes, uint32_t samples, uint32_t mediaSamples,
              uint32_t timeMs) {
    OsLockGuard g(r->ringLock);
    r->writtenBytes += bytes;
    r->lastBlockBytes = bytes;
    if (!r->clock) return;
    AudioBlockRingEntry& e = r->ring[r->ringWrite];
    e.samples = samples;
    e.timeMs = timeMs;
    e.speed = r->speed;
    r->ringWrite = (r->ringWrite + 1) % AUDIO_RING_ENTRIES;
    r->ringCount += 1;
    r->sinceChange += 1;
    const uint32_t rate = r->inRate ? r->inRate : 1;
    r->writtenEndMs = timeMs + uint32_t(uint64_t(mediaSamples) * 1000 / rate);
}

void FreeRenderer(AudioRenderer* r) {
    SpeedConverter_Destroy(r->converter);
    AudioEffects_Destroy(r->effects);
    OS_CloseEvent(r->wake);
    if (r->lock != OS_INVALID_HANDLE) OS_DeleteLock(r->lock);
    if (r->ringLock != OS_INVALID_HANDLE) OS_DeleteLock(r->ringLock);
    delete r;
}

// The converter from the input format, made on first need; the renderer
// lock is held.
SpeedConverter* ConverterLocked(AudioRenderer* r) {
    if (!r->converter)
        r->converter =
            SpeedConverter_Create(r->inRate, r->inChannels, r->samplesPerFrame, r->pcmBufferSize);
    return r->converter;
}

}  // namespace

AudioEffects* AudioEffects_Create(uint32_t channels) {
    AudioEffects* e = new (std::nothrow) AudioEffects();
    if (!e) return nullptr;
    e->channels = channels;
    e->lock = OS_CreateLock();
    if (e->lock == OS_INVALID_HANDLE) {
        delete e;
        return nullptr;
    }
    return e;
}

void AudioEffects_Destroy(AudioEffects* e) {
    if (!e) return;
    OS_DeleteLock(e->lock);
    delete e;
}

int AudioEffects_Reset(AudioEffects* e) {
    OsLockGuard g(e->lock);
    std::memset(e->settings, 0, sizeof e->settings);
    return 1;
}

// The stage changes no sample, so its settings have nothing to act on.
int AudioEffects_Configure(AudioEffects* e, const uint32_t* /*fields*/) {
    OsLockGuard g(e->lock);
    return 1;
}

int AudioEffects_SetSwitch(AudioEffects* e, uint32_t index, uint32_t on) {
    if (index >= AUDIO_EFFECTS_SWITCHES) return 1;
    OsLockGuard g(e->lock);
    e->switches[index] = on ? 1 : 0;
    return 1;
}

int AudioEffects_SetParams(AudioEffects* e, uint32_t /*first*/, uint32_t /*second*/) {
    OsLockGuard g(e->lock);
    return 1;
}

int AudioEffects_SetVolume(AudioEffects* e, uint32_t volumeWord) {
    OsLockGuard g(e->lock);
    e->volume = volumeWord;
    return 1;
}

int AudioEffects_Process(AudioEffects* e, PcmBlock* /*block*/) {
    OsLockGuard g(e->lock);
    return 1;
}

void AudioRenderer_RegisterDevice(uint32_t type, const AudioOutputDevice* ops) {
    if (type < 8) g_devices[type].store(ops);
}

void AudioRenderer_RegisterDefaultDevice(uint32_t type, const AudioOutputDevice* ops) {
    const AudioOutputDevice* none = nullptr;
    if (type < 8) g_devices[type].compare_exchange_strong(none, ops);
}

int32_t AudioRenderer_Create(AudioRenderer** out, const AudioRendererFormat* format,
                             MediaClock* clock, uint32_t flag) {
    if (!out || !format) return kFail;
    *out = nullptr;
    AudioRenderer* r = new (std::nothrow) AudioRenderer();
    if (!r) return kOutOfMemory;
    r->inRate = r->outRate = format->sampleRate;
    r->inChannels = format->channels;
    r->outChannels = format->channels;
    r->samplesPerFrame = format->samplesPerFrame;
    r->pcmBufferSize = format->pcmBufferSize;
    r->speed = r->playingSpeed = 100;
    r->clock = clock;
    r->createFlag = flag;
    r->lock = OS_CreateLock();
    r->ringLock = OS_CreateLock();
    r->wake = OS_CreateEvent(nullptr);
    if (r->lock == OS_INVALID_HANDLE || r->ringLock == OS_INVALID_HANDLE || !r->wake) {
        FreeRenderer(r);
        return kOutOfMemory;
    }
    r->effects = AudioEffects_Create(format->channels);
    if (!r->effects) {
        FreeRenderer(r);
        return kOutputInitFailed;
    }
    *out = r;
    return 0;
}

void AudioRenderer_Destroy(AudioRenderer* r) {
    if (!r) return;
    AbortWriter(r);
    {
        OsLockGuard g(r->lock);
        if (r->ops.Close) r->ops.Close(r);
    }
    FreeRenderer(r);
}

int32_t AudioRenderer_SetDevice(AudioRenderer* r, uint32_t type) {
    if (!r) return kFail;
    OsLockGuard g(r->lock);
    if (r->ops.Close) r->ops.Close(r);
    uint32_t step = r->pcmBufferSize ? r->pcmBufferSize : 1;
    uint32_t n = 2 * step;
    while (n < r->outRate / 2) n += step;
    r->deviceBufferBytes = r->outChannels * n * 2;
    const AudioOutputDevice* ops = type < 8 ? g_devices[type].load() : nullptr;
    if (ops) r->ops = *ops;
    r->deviceType = type;
    r->drain = 0;
    {
        OsLockGuard rg(r->ringLock);
        ClearRingLocked(r);
    }
    int32_t result = 0;
    if (r->ops.Open) {
        result = r->ops.Open(r);
        if (IsError(result)) return result;
    }
    OsLockGuard rg(r->ringLock);
    WakeLocked(r);
    return result;
}

int AudioRenderer_Write(AudioRenderer* r, PcmBlock* block) {
    if (!r || !block || block->count == 0) return 0;
    const uint32_t outCh = r->outChannels;
    if (r->mute && !r->ops.SetMute) {
        if (block->interleaved) {
            std::memset(block->interleaved, 0, size_t(outCh) * block->count * 2);
        } else {
            if (block->left) std::memset(block->left, 0, size_t(block->count) * 2);
            if (outCh == 2 && block->right) std::memset(block->right, 0, size_t(block->count) * 2);
        }
    }
    OS_Lock(r->lock);
    if (!r->ops.Write) {  // no device installed: the caller keeps the block
        OS_Unlock(r->lock);
        return 0;
    }
    const uint32_t mediaSamples = block->count;
    if (!block->interleaved) {
        AudioEffects_Process(r->effects, block);
        // The converter hands back its own planes at the output rate and
        // channel count.
        if (r->converter) SpeedConverter_Process(r->converter, block, nullptr);
        if (block->count == 0) {  // all of it kept back by the resampler's filter
            OS_Unlock(r->lock);
            return 1;
        }
    }
    for (;;) {
        const uint32_t need = outCh * block->count * 2;
        {
            // Announce the wait before asking for room, so a played report
            // that frees room in between still wakes us.
            OsLockGuard rg(r->ringLock);
            r->writerWaiting = 1;
        }
        uint32_t freeBytes = r->ops.GetFreeBytes ? r->ops.GetFreeBytes(r) : need;
        {
            OsLockGuard rg(r->ringLock);
            if (freeBytes >= need && r->ringCount < AUDIO_RING_ENTRIES) {
                r->writerWaiting = 0;
                if (r->abortWrite) {  // flushed while we looked for room
                    r->abortWrite = 0;
                    block->count = 0;
                    OS_Unlock(r->lock);
                    return 1;
                }
                break;
            }
        }
        // Wait without the renderer lock, so pause, resume, flush and stop
        // can reach the device meanwhile. A wake left over from an earlier
        // round only costs one more look for room.
        OS_Unlock(r->lock);
        if (!OS_WaitEvent(r->wake, OS_INFINITE)) return 0;
        {
            OsLockGuard rg(r->ringLock);
            if (r->abortWrite) {
                r->abortWrite = 0;
                r->writerWaiting = 0;
                block->count = 0;
                return 1;
            }
        }
        OS_Lock(r->lock);
        if (!r->ops.Write) {
            OS_Unlock(r->lock);
            return 0;
        }
    }
    if (block->interleaved)
        r->ops.Write(r, block->interleaved, nullptr, block->count);
    else
        r->ops.Write(r, block->left, outCh >= 2 ? block->right : nullptr, block->count);
    RingPush(r, outCh * block->count * 2, block->count, mediaSamples, block->timeMs);
    block->count = 0;
    OS_Unlock(r->lock);
    return 1;
}

// A device may report sound played before its pause after the pause has
// returned (a report already on its way). While paused, reports still empty
// the ring but leave the clock where the pause put it.
static void SetPaused(AudioRenderer* r, uint32_t paused) {
    OsLockGuard rg(r->ringLock);
    r->paused = paused;
}

int AudioRenderer_Pause(AudioRenderer* r) {
    if (!r) return 0;
    OsLockGuard g(r->lock);
    SetPaused(r, 1);
    return r->ops.Pause ? r->ops.Pause(r) : 1;
}

int AudioRenderer_Resume(AudioRenderer* r) {
    if (!r) return 0;
    OsLockGuard g(r->lock);
    SetPaused(r, 0);
    return r->ops.Restart ? r->ops.Restart(r) : 1;
}

int AudioRenderer_Flush(AudioRenderer* r) {
    if (!r) return 0;
    OsLockGuard g(r->lock);
    r->drain = 0;
    {
        OsLockGuard rg(r->ringLock);
        ClearRingLocked(r);
    }
    int result = r->ops.Reset ? r->ops.Reset(r) : 1;
    // Only now, with the device emptied: a writer that found it full just
    // before and is about to wait for room would otherwise wait for a played
    // report that an empty device never sends. Its block is from before the
    // flush, so it gives it up.
    AbortWriter(r);
    return result;
}

void AudioRenderer_EndOfSound(AudioRenderer* r) {
    if (!r || r->drain.exchange(1)) return;
    // The wave output sends whole fragments and keeps the rest for the next
    // write; with the drain flag set a write sends all it holds, even one of
    // no samples. The last block may have been written before the flag was
    // set, and then no write comes to send its tail: the tail would never
    // play, never be reported, and the end never come.
    static const int16_t kNothing[2] = {0, 0};
    OsLockGuard g(r->lock);
    if (r->ops.Write) r->ops.Write(r, kNothing, kNothing, 0);
}

int AudioRenderer_IsDrained(AudioRenderer* r) {
    if (!r) return 0;
    AudioRenderer_EndOfSound(r);
    uint64_t played = 0;
    bool tells;
    {
        OsLockGuard g(r->lock);  // the device may be reopened meanwhile
        tells = r->ops.GetPosition && r->ops.GetPosition(r, &played);
    }
    const uint32_t now = Clock_Ticks(r->clock);
    const bool wave = r->deviceType == AUDIO_DEVICE_WAVEOUT;
    OsLockGuard rg(r->ringLock);
    const uint32_t count = r->ringCount;
    const uint64_t mark = tells ? played : count;
    if (!r->stillValid || r->stillMark != mark) {
        r->stillValid = 1;
        r->stillMark = mark;
        r->stillSinceTick = now;
    }
    // The clock runs on its ticks between the device's reports, so it can
    // run ahead of a device that is merely late: only a device that has
    // stopped is given up on.
    const uint32_t grace = tells ? AUDIO_STOPPED_DEVICE_MS : AUDIO_DRAIN_GRACE_MS;
    uint32_t by = AUDIO_DRAINED_NOT_YET;
    if (wave ? count <= 1 : count == 0)
        by = AUDIO_DRAINED_REPORTS;
    else if (tells && played + (wave ? r->lastBlockBytes : 0) >= r->writtenBytes)
        by = AUDIO_DRAINED_POSITION;
    else if (now - r->stillSinceTick >= grace && r->clock &&
             Clock_GetTime(r->clock) >= r->writtenEndMs + grace)
        by = AUDIO_DRAINED_GRACE;
    r->drainedBy = by;
    return by != AUDIO_DRAINED_NOT_YET;
}

int AudioRenderer_AbortWrite(AudioRenderer* r) { return r ? AbortWriter(r) : 0; }

uint32_t AudioRenderer_RingCount(AudioRenderer* r) {
    if (!r) return 0;
    OsLockGuard rg(r->ringLock);
    return r->ringCount;
}

int AudioRenderer_SetSpeed(AudioRenderer* r, uint32_t percent) {
    if (!r) return 0;
    if (percent == r->speed) return 1;
    // Under the renderer lock, so that every block is written wholly at
    // one speed and the ring knows which.
    OsLockGuard g(r->lock);
    int result;
    if (r->ops.SetSpeed) {
        result = r->ops.SetSpeed(r, percent);
    } else {
        // The device keeps its rate: the blocks are resampled instead.
        // Without a converter (more than two channels) the sound keeps
        // its speed.
        if (SpeedConverter* c = ConverterLocked(r)) SpeedConverter_SetSpeed(c, percent);
        result = 1;
    }
    if (!result) return 0;
    OsLockGuard rg(r->ringLock);
    if (result == AUDIO_SPEED_REPLACED) {
        // The blocks written since the last change have not begun to play:
        // they play at the new speed too.
        uint32_t n = r->sinceChange < r->ringCount ? r->sinceChange : r->ringCount;
        for (uint32_t i = 1; i <= n; ++i)
            r->ring[(r->ringWrite + AUDIO_RING_ENTRIES - i) % AUDIO_RING_ENTRIES].speed = percent;
    }
    r->speed = percent;
    r->sinceChange = 0;
    // The clock takes the speed of the sound playing now: at once when
    // none is queued, else when the first block at the new speed plays.
    if (r->ringCount == 0)
        PlayingAtLocked(r, percent);
    else
        PlayingAtLocked(r, r->ring[r->ringRead].speed);
    return 1;
}

int AudioRenderer_SetOutputFormat(AudioRenderer* r, uint32_t rate, uint32_t channels) {
    if (!r || rate == 0 || channels == 0) return 0;
    if (rate == r->outRate && channels == r->outChannels) return 0;
    OsLockGuard g(r->lock);
    r->outRate = rate;
    r->outChannels = channels;
    if (SpeedConverter* c = ConverterLocked(r)) SpeedConverter_SetFormat(c, rate, channels, 1);
    return 1;
}

int AudioRenderer_SetConfig(AudioRenderer* r, const AudioOutConfig* config) {
    if (!r || !config) return 0;
    const uint32_t flags = config->flags;
    const uint32_t* f = config->fields;  // f[n - 1] is field n
    int result = 1;
    if (flags & AUDIO_CONFIG_FORMAT) {
        if (AudioRenderer_SetOutputFormat(r, f[AUDIO_FIELD_RATE], f[AUDIO_FIELD_CHANNELS]) &&
            r->device && !(flags & AUDIO_CONFIG_DEVICE))
            if (IsError(AudioRenderer_SetDevice(r, r->deviceType))) result = 0;
    }
    if (flags & AUDIO_CONFIG_DEVICE)
        if (IsError(AudioRenderer_SetDevice(r, f[AUDIO_FIELD_DEVICE]))) result = 0;
    if (flags & AUDIO_CONFIG_VOLUME) {
        const uint32_t volume = f[AUDIO_FIELD_VOLUME];
        if (r->ops.SetVolume)
            result &= r->ops.SetVolume(r, volume) ? 1 : 0;
        else
            result &= AudioEffects_SetVolume(r->effects, volume);
        r->volume = volume;
    }
    if (flags & AUDIO_CONFIG_MUTE) {
        if (r->ops.SetMute) result &= r->ops.SetMute(r, f[AUDIO_FIELD_MUTE]) ? 1 : 0;
        r->mute = f[AUDIO_FIELD_MUTE];
    }
    AudioEffects* e = r->effects;
    if (flags & AUDIO_CONFIG_EFFECTS_RESET) result &= AudioEffects_Reset(e);
    if (flags & AUDIO_CONFIG_EFFECTS) {
        // Fields 6, 14, 12, 11, 13.
        const uint32_t settings[5] = {f[AUDIO_FIELD_EFFECTS], f[AUDIO_FIELD_SWITCH_1 + 4],
                                      f[AUDIO_FIELD_SWITCH_1 + 2], f[AUDIO_FIELD_SWITCH_1 + 1],
                                      f[AUDIO_FIELD_SWITCH_1 + 3]};
        result &= AudioEffects_Configure(e, settings);
    }
    static const uint32_t kSwitchFlags[AUDIO_EFFECTS_SWITCHES] = {
        AUDIO_CONFIG_SWITCH_1, AUDIO_CONFIG_SWITCH_2, AUDIO_CONFIG_SWITCH_3, AUDIO_CONFIG_SWITCH_4,
        AUDIO_CONFIG_SWITCH_5};
    for (uint32_t i = 0; i < AUDIO_EFFECTS_SWITCHES; ++i)
        if (flags & kSwitchFlags[i])
            result &= AudioEffects_SetSwitch(e, i, f[AUDIO_FIELD_SWITCH_1 + i]);
    if (flags & AUDIO_CONFIG_EFFECT_PARAMS)
        result &=
            AudioEffects_SetParams(e, f[AUDIO_FIELD_EFFECT_PARAM_B], f[AUDIO_FIELD_EFFECT_PARAM_A]);
    return result;
}

int AudioRenderer_GetInfo(AudioRenderer* r, uint32_t info[4]) {
    if (!r || !info) return 0;
    info[1] = r->deviceType;
    if (r->ops.GetVolume) info[2] = r->ops.GetVolume(r);
    info[3] = r->mute;
    return 1;
}

uint32_t AudioRenderer_GetVersion() { return 7; }

void AudioRenderer_ConsumePlayed(AudioRenderer* r, uint32_t bytes) {
    if (!r || !r->clock) return;
    OsLockGuard rg(r->ringLock);
    if (r->ringCount == 0) return;
    uint32_t outCh = r->outChannels ? r->outChannels.load() : 1;
    uint32_t samples = bytes ? bytes / (2 * outCh) : r->ring[r->ringRead].samples;
    while (samples > 0 && r->ringCount > 0) {
        AudioBlockRingEntry& head = r->ring[r->ringRead];
        if (head.samples > samples) {
            head.samples -= samples;
            break;
        }
        samples -= head.samples;
        head = {0, 0, 0};
        r->ringRead = (r->ringRead + 1) % AUDIO_RING_ENTRIES;
        r->ringCount -= 1;
        // The block that plays next sets the clock's speed (a new speed
        // begins to play with its first block), then its time. Under the
        // ring's lock, so that no report sampled before a pause syncs the
        // clock after it (the clock's lock is a leaf).
        if (r->ringCount == 0) {
            PlayingAtLocked(r, r->speed);
        } else {
            const AudioBlockRingEntry& next = r->ring[r->ringRead];
            PlayingAtLocked(r, next.speed);
            if (!r->paused) Clock_Sync(r->clock, next.timeMs);
        }
    }
    WakeLocked(r);  // a full ring has room again
}

void AudioRenderer_Wake(AudioRenderer* r) {
    if (!r) return;
    OsLockGuard rg(r->ringLock);
    WakeLocked(r);
}
