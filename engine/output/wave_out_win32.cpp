// Wave output: 16-bit PCM through WinMM's wave mapper. Written blocks go into
// a byte ring cut into 50 ms fragments, each submitted as a wave header; the
// device's done reports drive the renderer (and so the media clock).
//
// A speed change opens a second handle at the scaled rate at once, and
// holds the sound written after it in the ring while the first handle plays
// out what it was given; the writer's next call (or the status thread's
// look at the position) then closes the first handle and hands the held
// sound to the second. Nobody waits for the sound to play.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "engine/output/audio_renderer.h"
#include "engine/win_outputs.h"
#include "engine/player_result.h"

namespace {

const int32_t kOutOfMemory = PLAYER_E_OUT_OF_MEMORY;
const int32_t kInitFailed = PLAYER_E_AUDIO_OUTPUT;
const uint32_t kFragmentMs = 50;
const float kPercent = 0.01f;

struct WaveOutDevice {
    WAVEFORMATEX format;
    HWAVEOUT handle;
    WAVEHDR* first;
    WAVEHDR* end;
    WAVEHDR* submit;
    WAVEHDR* done;  // touched by the callback only
    uint8_t* ring;
    uint32_t fragmentMs;
    uint32_t fragmentSamples;
    uint32_t fragmentBytes;
    uint32_t fragmentCount;
    uint32_t ringSize;
    std::atomic<uint32_t> inFlight;
    uint32_t pending;
    uint32_t writePos;
    uint32_t submitPos;
    // Bytes written since the open or the last reset, and how many of them
    // handles released since then (at a speed change) had played: a new
    // handle counts its position from 0.
    uint64_t written;
    uint64_t playedBefore;
    bool paused;
    // A speed change not yet in effect: the handle open at its rate, which
    // takes over once `handle` has played the bytes written before it
    // (`switchAt`); until then the bytes after them stay pending.
    HWAVEOUT next;
    uint32_t nextRate;
    uint64_t switchAt;
};

WaveOutDevice* Dev(AudioRenderer* r) { return static_cast<WaveOutDevice*>(r->device); }

void CALLBACK WaveOut_Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message != WOM_DONE) return;
    AudioRenderer* r = reinterpret_cast<AudioRenderer*>(instance);
    WaveOutDevice* d = Dev(r);
    if (!d) return;
    WAVEHDR* h = d->done;
    if (h->lpData && h->dwBufferLength) std::memset(h->lpData, 0, h->dwBufferLength);
    uint32_t length = h->dwBufferLength;
    h->dwBufferLength = 0;
    d->done = h + 1 == d->end ? d->first : h + 1;
    uint32_t cur = d->inFlight.load();
    uint32_t take;
    do {
        take = length < cur ? length : cur;  // never below zero
    } while (!d->inFlight.compare_exchange_weak(cur, cur - take));
    AudioRenderer_ConsumePlayed(r, take);
    AudioRenderer_Wake(r);
}

bool HeaderBusy(const WAVEHDR* h) {
    return (h->dwFlags & WHDR_PREPARED) && !(h->dwFlags & WHDR_DONE);
}

int WaveOut_SubmitFragment(WaveOutDevice* d, uint8_t* data, uint32_t length) {
    WAVEHDR* h = d->submit;
    // A header still queued on the device is not touched: wait for its
    // done report (bounded, so a stuck device cannot hang the writer).
    for (int tries = 0; HeaderBusy(h); ++tries) {
        if (tries >= 2000) return 0;
        Sleep(1);
    }
    if (h->lpData) {
        waveOutUnprepareHeader(d->handle, h, sizeof *h);
        std::memset(h, 0, sizeof *h);
    }
    h->lpData = reinterpret_cast<LPSTR>(data);
    h->dwBufferLength = length;
    if (waveOutPrepareHeader(d->handle, h, sizeof *h) != MMSYSERR_NOERROR) return 0;
    if (waveOutWrite(d->handle, h, sizeof *h) != MMSYSERR_NOERROR) return 0;
    d->submit = h + 1 == d->end ? d->first : h + 1;
    return 1;
}

// Submits up to `limit` pending bytes from the submit position, never across
// the ring's end (a run that wraps becomes two headers).
int SubmitRun(WaveOutDevice* d, uint32_t limit) {
    uint32_t n = limit;
    if (n > d->ringSize - d->submitPos) n = d->ringSize - d->submitPos;
    if (!WaveOut_SubmitFragment(d, d->ring + d->submitPos, n)) return 0;
    d->submitPos += n;
    if (d->submitPos >= d->ringSize) d->submitPos -= d->ringSize;
    d->pending -= n;
    return 1;
}

// Opens a handle on the wave mapper at `rate` with the device's format.
bool OpenHandle(AudioRenderer* r, WaveOutDevice* d, uint32_t rate, HWAVEOUT* out) {
    WAVEFORMATEX f = d->format;
    f.nSamplesPerSec = rate;
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    *out = nullptr;
    return waveOutOpen(out, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&WaveOut_Callback),
                       reinterpret_cast<DWORD_PTR>(r), CALLBACK_FUNCTION) == MMSYSERR_NOERROR;
}

int32_t WaveOut_Open(AudioRenderer* r) {
    const uint32_t channels = r->outChannels;
    const uint32_t rate = r->outRate;
    // Only mono and stereo reach the wave mapper: more channels are refused
    // rather than played as garbled stereo.
    if (channels < 1 || channels > 2 || rate == 0) return kInitFailed;
    WaveOutDevice* d = new (std::nothrow) WaveOutDevice();
    if (!d) return kOutOfMemory;
    d->format.wFormatTag = WAVE_FORMAT_PCM;
    d->format.nChannels = static_cast<WORD>(channels);
    d->format.nSamplesPerSec = rate;
    d->format.nBlockAlign = static_cast<WORD>(channels * 2);
    d->format.nAvgBytesPerSec = d->format.nBlockAlign * rate;
    d->format.wBitsPerSample = 16;
    if (!OpenHandle(r, d, rate, &d->handle)) {
        delete d;
        return kInitFailed;
    }
    d->fragmentMs = kFragmentMs;
    d->fragmentSamples = rate * kFragmentMs / 1000;
    d->fragmentBytes = d->fragmentSamples * channels * 2;
    if (d->fragmentBytes == 0) d->fragmentBytes = channels * 2;
    d->fragmentCount = (d->fragmentBytes / 2 + r->deviceBufferBytes) / d->fragmentBytes;
    if (d->fragmentCount < 2) d->fragmentCount = 2;
    d->ringSize = d->fragmentCount * d->fragmentBytes;
    d->ring = new (std::nothrow) uint8_t[d->ringSize]();
    d->first = new (std::nothrow) WAVEHDR[d->fragmentCount]();
    if (!d->ring || !d->first) {
        waveOutClose(d->handle);
        delete[] d->ring;
        delete[] d->first;
        delete d;
        return kOutOfMemory;
    }
    d->end = d->first + d->fragmentCount;
    d->submit = d->done = d->first;
    r->device = d;
    return 0;
}

// Stops the handle and gives back every prepared header on that same handle.
void ReleaseHandle(WaveOutDevice* d) {
    waveOutReset(d->handle);
    for (WAVEHDR* h = d->first; h != d->end; ++h) {
        if (h->lpData) waveOutUnprepareHeader(d->handle, h, sizeof *h);
        std::memset(h, 0, sizeof *h);
    }
    waveOutClose(d->handle);
    d->handle = nullptr;
}

// Submits the pending bytes as the ring's fragments (all of them when the
// renderer drains): none while a speed change waits for the handle to play
// out what it was given before it.
int SubmitPending(AudioRenderer* r, WaveOutDevice* d) {
    if (d->next) return 1;
    while (d->pending > d->fragmentBytes)
        if (!SubmitRun(d, d->fragmentBytes)) return 0;
    if (r->drain) {
        // Everything pending goes at once; a run that reaches the ring's end
        // is split so that later fragments start on fragment boundaries.
        if (d->pending == 0) {
            WaveOut_SubmitFragment(d, d->ring + d->submitPos, 0);
        } else {
            while (d->pending)
                if (!SubmitRun(d, d->pending)) break;
        }
        d->pending = 0;
    }
    return 1;
}

// The handle at the new speed takes over: the old one is released (it has
// nothing queued, or a reset has emptied it), the held bytes move to the
// ring's start so that fragments fall on fragment boundaries again, and they
// are submitted. The renderer lock is held.
void TakeNextHandle(AudioRenderer* r, WaveOutDevice* d) {
    ReleaseHandle(d);
    d->handle = d->next;
    d->next = nullptr;
    d->format.nSamplesPerSec = d->nextRate;
    d->format.nAvgBytesPerSec = d->format.nBlockAlign * d->nextRate;
    d->playedBefore = d->switchAt;
    d->submit = d->done = d->first;
    if (d->pending && d->submitPos) {
        std::rotate(d->ring, d->ring + d->submitPos, d->ring + d->ringSize);
        std::memset(d->ring + d->pending, 0, d->ringSize - d->pending);
    }
    d->submitPos = 0;
    d->writePos = d->pending == d->ringSize ? 0 : d->pending;
    if (d->paused) waveOutPause(d->handle);
    SubmitPending(r, d);
}

// Once the handle has played all it was given before a speed change (every
// submitted byte reported), the handle at the new speed takes over.
void SwitchWhenPlayedOut(AudioRenderer* r, WaveOutDevice* d) {
    if (d->next && d->inFlight.load() == d->pending) TakeNextHandle(r, d);
}

// How long the queued sound takes to play, with one fragment to spare.
DWORD QueuedMs(const WaveOutDevice* d) {
    const DWORD perSecond = d->format.nAvgBytesPerSec;
    if (!perSecond) return 0;
    return static_cast<DWORD>(uint64_t(d->inFlight.load()) * 1000 / perSecond) + d->fragmentMs;
}

void WaveOut_Close(AudioRenderer* r) {
    WaveOutDevice* d = Dev(r);
    if (!d) return;
    if (d->pending) {
        // The tail plays out before the reset, but only for as long as the
        // queued sound lasts: a paused device plays nothing, so it is not
        // waited for at all.
        while (d->pending)
            if (!SubmitRun(d, d->pending)) break;
        const DWORD limit = d->paused ? 0 : QueuedMs(d);
        const DWORD start = GetTickCount();
        while (d->inFlight.load() && GetTickCount() - start < limit) Sleep(1);
    }
    ReleaseHandle(d);
    if (d->next) waveOutClose(d->next);
    r->device = nullptr;
    delete[] d->first;
    delete[] d->ring;
    delete d;
}

uint32_t WaveOut_GetFreeBytes(AudioRenderer* r) {
    WaveOutDevice* d = Dev(r);
    if (!d) return 0;
    // The writer asks for room after each played report: where the handle
    // has played out before a speed change, the held bytes go out now.
    SwitchWhenPlayedOut(r, d);
    return d->ringSize - d->inFlight.load();
}

void CopyIn(WaveOutDevice* d, uint32_t at, const int16_t* p0, const int16_t* p1,
            uint32_t sampleFrom, uint32_t bytes, uint32_t channels) {
    if (channels == 2 && p1) {
        int16_t* out = reinterpret_cast<int16_t*>(d->ring + at);
        uint32_t n = bytes / 4;
        for (uint32_t i = 0; i < n; ++i) {
            out[2 * i] = p0[sampleFrom + i];
            out[2 * i + 1] = p1[sampleFrom + i];
        }
    } else {
        std::memcpy(d->ring + at,
                    reinterpret_cast<const uint8_t*>(p0) + size_t(sampleFrom) * 2 * channels,
                    bytes);
    }
}

int WaveOut_Write(AudioRenderer* r, const int16_t* p0, const int16_t* p1, uint32_t samples) {
    WaveOutDevice* d = Dev(r);
    if (!d) return 0;
    SwitchWhenPlayedOut(r, d);
    const uint32_t channels = d->format.nChannels;
    uint32_t bytes = channels * samples * 2;
    if (bytes > d->ringSize - d->inFlight.load()) bytes = d->ringSize - d->inFlight.load();
    if (p0 && bytes) {
        uint32_t room = d->ringSize - d->writePos;
        uint32_t firstPart = bytes > room ? room : bytes;
        CopyIn(d, d->writePos, p0, p1, 0, firstPart, channels);
        if (bytes > firstPart)
            CopyIn(d, 0, p0, p1, firstPart / (2 * channels), bytes - firstPart, channels);
    }
    d->writePos += bytes;
    if (d->writePos >= d->ringSize) d->writePos -= d->ringSize;
    d->written += bytes;
    d->pending += bytes;
    d->inFlight += bytes;
    return SubmitPending(r, d);
}

int WaveOut_Pause(AudioRenderer* r) {
    WaveOutDevice* d = Dev(r);
    if (!d) return 0;
    d->paused = true;
    return static_cast<LONG>(waveOutPause(d->handle)) >= 0;
}

int WaveOut_Restart(AudioRenderer* r) {
    WaveOutDevice* d = Dev(r);
    if (!d) return 0;
    d->paused = false;
    const int ok = static_cast<LONG>(waveOutRestart(d->handle)) >= 0;
    SwitchWhenPlayedOut(r, d);
    return ok;
}

int WaveOut_Reset(AudioRenderer* r) {
    WaveOutDevice* d = Dev(r);
    if (!d) return 0;
    int ok = static_cast<LONG>(waveOutReset(d->handle)) >= 0;
    std::memset(d->ring, 0, d->ringSize);
    d->inFlight = 0;
    d->pending = 0;
    d->writePos = 0;
    d->submitPos = 0;
    d->written = 0;
    d->playedBefore = 0;
    // Nothing is left to play at the old speed.
    if (d->next) {
        d->switchAt = 0;
        TakeNextHandle(r, d);
    }
    return ok;
}

// The handle's byte position, on top of what the handles before it played.
// The position has 32 bits: what the handle has still to play, always less
// than its ring, is taken from the low bits of the count written to it.
int WaveOut_GetPosition(AudioRenderer* r, uint64_t* played) {
    WaveOutDevice* d = Dev(r);
    if (!d || !d->handle) return 0;
    // Asked while the sound ends, when no write comes any more.
    SwitchWhenPlayedOut(r, d);
    MMTIME t = {};
    t.wType = TIME_BYTES;
    if (waveOutGetPosition(d->handle, &t, sizeof t) != MMSYSERR_NOERROR || t.wType != TIME_BYTES)
        return 0;
    const uint64_t given = d->written - d->playedBefore;
    const uint32_t behind = static_cast<uint32_t>(given) - t.u.cb;
    *played = behind > given ? d->written : d->written - behind;
    return 1;
}

// The sound written from now on plays at the new speed, on a handle opened
// at the scaled rate; the sound written before plays out on the handle that
// has it. A change that comes while the one before waits for the handle to
// play out replaces it: the bytes held for that one play at the new rate.
int WaveOut_ReopenAtSpeed(AudioRenderer* r, uint32_t percent) {
    WaveOutDevice* d = Dev(r);
    if (!d || percent == 0 || r->outRate == 0) return 0;
    // In double precision, so both builds truncate the same product: with
    // the single-precision 0.01 (0.0099999998), 48000 Hz at 200 % is 95999.
    const uint32_t rate =
        static_cast<uint32_t>(double(r->outRate) * double(percent) * double(kPercent));
    if (rate == 0) return 0;
    if (d->next) {
        if (rate != d->nextRate) {
            HWAVEOUT h = nullptr;
            if (!OpenHandle(r, d, rate, &h)) return 0;  // the change before stands
            waveOutClose(d->next);
            d->next = h;
            d->nextRate = rate;
        }
        return AUDIO_SPEED_REPLACED;
    }
    if (rate == d->format.nSamplesPerSec) return 1;
    HWAVEOUT h = nullptr;
    if (!OpenHandle(r, d, rate, &h)) return 0;  // the output keeps its speed
    // What was written so far goes to the playing handle now, also the
    // part of a fragment kept back for more.
    while (d->pending)
        if (!SubmitRun(d, d->pending)) break;
    d->next = h;
    d->nextRate = rate;
    d->switchAt = d->written;
    SwitchWhenPlayedOut(r, d);
    return 1;
}

uint32_t WaveOut_GetVolume(AudioRenderer* r) {
    WaveOutDevice* d = Dev(r);
    DWORD v = 0;
    if (!d || waveOutGetVolume(d->handle, &v) != MMSYSERR_NOERROR) return 0;
    return v & 0xFFFF;
}

int WaveOut_SetVolume(AudioRenderer* r, uint32_t v) {
    uint32_t word = (v & 0xFFFF) | ((v & 0xFFFF) << 16);
    r->volume = word;
    WaveOutDevice* d = Dev(r);
    if (!d) return 0;
    return waveOutSetVolume(d->handle, word) == MMSYSERR_NOERROR;
}

MMRESULT Mixer_FindWaveOutVolume(HMIXER mixer, DWORD type, MIXERCONTROLW* control,
                                 MIXERLINEW* lineOut) {
    MIXERLINEW line = {};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    MMRESULT res = mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                                     MIXER_GETLINEINFOF_COMPONENTTYPE);
    if (res != MMSYSERR_NOERROR) return res;
    if (lineOut) *lineOut = line;
    MIXERLINECONTROLSW lc = {};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = line.dwLineID;
    lc.dwControlType = type;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof *control;
    lc.pamxctrl = control;
    return mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(mixer), &lc,
                                 MIXER_GETLINECONTROLSF_ONEBYTYPE);
}

UINT Mixer_FindDevice() {
    UINT n = mixerGetNumDevs();
    for (UINT i = 0; i < n; ++i) {
        HMIXER m = nullptr;
        if (mixerOpen(&m, i, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) continue;
        MIXERCONTROLW c = {};
        c.cbStruct = sizeof c;
        bool found = Mixer_FindWaveOutVolume(m, MIXERCONTROL_CONTROLTYPE_VOLUME, &c, nullptr) ==
                     MMSYSERR_NOERROR;
        mixerClose(m);
        if (found) return i;
    }
    return 0;
}

// Reads (set = false) or writes the mute of the mixer's wave-out line.
// Result: the value read, or 1 after a write; 0 when there is no control.
uint32_t MuteControl(bool set, uint32_t on) {
    HMIXER m = nullptr;
    if (mixerOpen(&m, Mixer_FindDevice(), 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) return 0;
    MIXERCONTROLW c = {};
    c.cbStruct = sizeof c;
    MIXERLINEW line = {};
    uint32_t result = set ? 1 : 0;
    if (Mixer_FindWaveOutVolume(m, MIXERCONTROL_CONTROLTYPE_MUTE, &c, &line) == MMSYSERR_NOERROR) {
        DWORD channels = (c.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : line.cChannels;
        if (channels == 0) channels = 1;
        HLOCAL buf = LocalAlloc(LPTR, channels * sizeof(MIXERCONTROLDETAILS_BOOLEAN));
        if (buf) {
            auto* values = static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(buf);
            MIXERCONTROLDETAILS det = {};
            det.cbStruct = sizeof det;
            det.dwControlID = c.dwControlID;
            det.cChannels = channels;
            det.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
            det.paDetails = values;
            if (mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(m), &det,
                                        MIXER_GETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR) {
                if (set) {
                    values[0].fValue = values[channels - 1].fValue = on ? 1 : 0;
                    mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m), &det,
                                           MIXER_SETCONTROLDETAILSF_VALUE);
                } else {
                    result = static_cast<uint32_t>(values[channels - 1].fValue);
                }
            }
            LocalFree(buf);
        }
    }
    mixerClose(m);
    return result;
}

uint32_t WaveOut_GetMute(AudioRenderer*) { return MuteControl(false, 0); }
int WaveOut_SetMute(AudioRenderer*, uint32_t on) { return static_cast<int>(MuteControl(true, on)); }

const AudioOutputDevice kWaveOut = {
    WaveOut_Open,    WaveOut_Close,   WaveOut_GetFreeBytes,  WaveOut_Write,     WaveOut_Pause,
    WaveOut_Reset,   WaveOut_Restart, WaveOut_ReopenAtSpeed, WaveOut_GetVolume, WaveOut_SetVolume,
    WaveOut_GetMute, WaveOut_SetMute, WaveOut_GetPosition,
};

}  // namespace

void WaveOut_Register() { AudioRenderer_RegisterDevice(AUDIO_DEVICE_WAVEOUT, &kWaveOut); }
const AudioOutputDevice* WaveOut_Device() { return &kWaveOut; }
