// An audio output for tests that "plays" on the simulated tick count: it
// takes bytes into a buffer of the renderer's device size, plays them at the
// output rate scaled by the speed, and reports each played 50 ms fragment
// to the renderer, which drives the media clock from it. Asked, it tells
// how many bytes it has played since it was opened or reset. A new speed,
// as at the wave output, reaches the bytes written after it: those written
// before play out at the speed they were written at. It plays on a thread
// of its own, or, driven, at each step of the simulated time.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/output/audio_renderer.h"

struct SimAudioDevice {
    std::mutex lock;
    uint64_t queued = 0;  // bytes written, not yet played
    uint64_t playedInFragment = 0;
    uint64_t playedTotal = 0;  // bytes reported as played
    // playedTotal as the test thread reads it while the device runs.
    uint64_t Played() {
        std::lock_guard<std::mutex> g(lock);
        return playedTotal;
    }
    uint64_t written = 0;  // bytes written since the open, over resets
    // What the device holds to play, and what it was given, as the test
    // thread reads them while the device runs.
    uint64_t Queued() {
        std::lock_guard<std::mutex> g(lock);
        return queued;
    }
    uint64_t Written() {
        std::lock_guard<std::mutex> g(lock);
        return written;
    }
    // Whether the renderer has it open.
    bool IsOpen() const { return run; }
    // Milliseconds of sound the device holds to play (0 before its open).
    uint32_t QueuedMs() {
        std::lock_guard<std::mutex> g(lock);
        return openBytesPerSecond ? uint32_t(queued * 1000 / openBytesPerSecond) : 0;
    }
    uint64_t openBytesPerSecond = 0;  // as the open left the output
    // How far the device's own thread lags behind the tick count: the time
    // it has yet to play through (0 while it is closed).
    uint32_t LagMs() {
        std::lock_guard<std::mutex> g(lock);
        return run ? now() - lastTick : 0;
    }
    uint32_t LastTick() {
        std::lock_guard<std::mutex> g(lock);
        return lastTick;
    }
    uint32_t lastTick = 0;
    double carry = 0;
    bool paused = true;
    uint32_t speed = 100;
    // A speed waiting for the bytes written before it to play (0: none),
    // and where those end (bytes since the reset).
    uint32_t nextSpeed = 0;
    uint64_t nextFrom = 0;
    uint32_t volume = 0;
    uint32_t opens = 0;
    uint32_t closes = 0;
    uint64_t tailAtClose = 0;  // bytes written since the last reset, summed over the closes
    uint64_t sinceReset = 0;
    uint64_t playedSinceReset = 0;         // its position
    std::function<void()> onOpen;          // called at each open, before it returns
    int volumeResult = 1, muteResult = 1;  // 0: the output has no such control
    std::atomic<bool> run{false};
    std::thread thread;
    AudioRenderer* renderer = nullptr;
    uint32_t (*now)() = nullptr;
    uint32_t periodUs = 500;  // of the device's loop, in real time

    static SimAudioDevice*& Current() {
        static SimAudioDevice* d = nullptr;
        return d;
    }
    uint32_t BytesPerMs() const { return renderer->outRate * renderer->outChannels * 2 / 1000; }
    uint32_t FragmentBytes() const { return BytesPerMs() * 50; }

    // Driven: no thread of its own; whatever drives the time calls Advance
    // after each of its steps (sim::Pacer::SetOnStep), so the device is
    // never behind the time.
    bool driven = false;
    std::mutex advancing;  // held through an advance, which a close waits for

    void Advance() {
        std::lock_guard<std::mutex> a(advancing);
        if (run) Step();
    }
    void Loop() {
        while (run) {
            std::this_thread::sleep_for(std::chrono::microseconds(periodUs));
            Step();
        }
    }
    // Plays what the time since the last step allows, and reports it as
    // the wave output does: each played fragment on its own.
    void Step() {
        uint32_t fragment = 0, fragments = 0, tail = 0;
        {
            std::lock_guard<std::mutex> g(lock);
            uint32_t t = now();
            uint32_t dt = t - lastTick;
            lastTick = t;
            if (paused) return;
            if (nextSpeed && playedSinceReset >= nextFrom) {
                speed = nextSpeed;
                nextSpeed = 0;
            }
            if (queued > 0) {
                carry += double(dt) * BytesPerMs() * speed / 100.0;
                uint64_t play = static_cast<uint64_t>(carry);
                play -= play % (2 * renderer->outChannels);
                if (play > queued) play = queued;
                if (nextSpeed && play > nextFrom - playedSinceReset)
                    play = nextFrom - playedSinceReset;
                carry -= double(play);
                queued -= play;
                playedSinceReset += play;
                playedInFragment += play;
                if (queued == 0) carry = 0;
            }
            // Whole fragments are reported; a partial one only when
            // draining, also when the drain comes after the last byte has
            // played.
            fragment = FragmentBytes() ? FragmentBytes() : 1;
            fragments = static_cast<uint32_t>(playedInFragment / fragment);
            playedInFragment -= uint64_t(fragments) * fragment;
            playedTotal += uint64_t(fragments) * fragment;
            if (queued == 0 && renderer->drain && playedInFragment > 0) {
                tail = static_cast<uint32_t>(playedInFragment);
                playedTotal += playedInFragment;
                playedInFragment = 0;
            }
        }
        for (uint32_t i = 0; i < fragments; ++i) AudioRenderer_ConsumePlayed(renderer, fragment);
        if (tail) AudioRenderer_ConsumePlayed(renderer, tail);
        if (fragments || tail) AudioRenderer_Wake(renderer);
    }

    static const AudioOutputDevice* Ops() {
        static const AudioOutputDevice ops = {
            [](AudioRenderer* r) -> int32_t {
                SimAudioDevice* d = Current();
                d->renderer = r;
                r->device = d;
                {
                    std::lock_guard<std::mutex> g(d->lock);
                    d->queued = d->playedInFragment = d->sinceReset = d->playedSinceReset = 0;
                    d->lastTick = d->now();
                    d->paused = true;
                    d->openBytesPerSecond = uint64_t(r->outRate) * r->outChannels * 2;
                    ++d->opens;
                }
                d->run = true;
                if (!d->driven) d->thread = std::thread([d] { d->Loop(); });
                if (d->onOpen) d->onOpen();
                return 0;
            },
            [](AudioRenderer* r) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                if (!d) return;
                {
                    std::lock_guard<std::mutex> a(d->advancing);
                    d->run = false;
                }
                if (d->thread.joinable()) d->thread.join();
                {
                    std::lock_guard<std::mutex> g(d->lock);
                    ++d->closes;
                    d->tailAtClose += d->sinceReset;
                    d->sinceReset = 0;
                }
                r->device = nullptr;
            },
            [](AudioRenderer* r) -> uint32_t {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                return d->queued >= r->deviceBufferBytes
                           ? 0
                           : static_cast<uint32_t>(r->deviceBufferBytes - d->queued);
            },
            [](AudioRenderer* r, const int16_t*, const int16_t*, uint32_t n) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->queued += uint64_t(n) * r->outChannels * 2;
                d->sinceReset += uint64_t(n) * r->outChannels * 2;
                d->written += uint64_t(n) * r->outChannels * 2;
                return 1;
            },
            [](AudioRenderer* r) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->paused = true;
                return 1;
            },
            [](AudioRenderer* r) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->queued = d->playedInFragment = d->sinceReset = d->playedSinceReset = 0;
                d->carry = 0;
                if (d->nextSpeed) d->speed = d->nextSpeed;
                d->nextSpeed = 0;
                return 1;
            },
            [](AudioRenderer* r) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->paused = false;
                d->lastTick = d->now();
                return 1;
            },
            [](AudioRenderer* r, uint32_t percent) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                if (d->nextSpeed) {  // the change before has not begun to play
                    d->nextSpeed = percent;
                    return int(AUDIO_SPEED_REPLACED);
                }
                if (d->queued == 0) {
                    d->speed = percent;
                } else {
                    d->nextSpeed = percent;
                    d->nextFrom = d->sinceReset;
                }
                return 1;
            },
            [](AudioRenderer* r) -> uint32_t {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                return d->volume & 0xFFFF;
            },
            [](AudioRenderer* r, uint32_t v) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                d->volume = v;
                return d->volumeResult;
            },
            nullptr,
            [](AudioRenderer*, uint32_t) { return Current()->muteResult; },
            [](AudioRenderer* r, uint64_t* played) {
                SimAudioDevice* d = static_cast<SimAudioDevice*>(r->device);
                std::lock_guard<std::mutex> g(d->lock);
                *played = d->playedSinceReset;
                return 1;
            },
        };
        return &ops;
    }
};
