// The lengths of a clip's tracks, judged from what the file says of them:
// its headers, its time tables and what each track's format fixes. A track
// whose time table was damaged (a recorder that lost power, a table of an
// older clip, garbage) has its broken steps replaced, so that its samples
// play over the length the rest of the clip agrees on. The rules are
// listed at the head of track_lengths.cpp. Box parsing, sample reading and
// seeking stay in the MP4 reader, which gathers a TrackTimes per track and
// reads each step through the track's StepPlan.
#pragma once

#ifndef DC_ENGINE_INTERNAL
#error "an engine internal: link engine_internal, or use the public headers of engine/"
#endif

#include <cstdint>

// How a track's time-to-sample steps are read (timescale units): a step
// longer than longStep or shorter than shortStep is broken and takes
// standIn; with fixAll every step does.
// A last sample written with a step of 0 (as GStreamer writes it) lasts
// lastStep.
struct StepPlan {
    uint32_t timescale;  // the track's own, or a stand-in where it has none that serves
    uint32_t longStep, shortStep, standIn, fixAll;
    uint32_t lastStep;
};

// The step a sample takes to the next under the plan (`last`: the track's
// last sample).
uint32_t StepPlan_Step(const StepPlan& plan, uint32_t delta, bool last);

// A track's steps as runs of samples with one delta each, in order: its
// time table's entries cut to its sample count, then the samples past the
// table's end at its last delta.
using StepVisit = void (*)(void* ctx, uint64_t count, uint32_t delta);
struct TrackSteps {
    const void* owner;
    void (*forEach)(const void* owner, StepVisit visit, void* ctx);
};

// One track as the model sees it. Lengths in ms; 0 where the file gives
// none.
struct TrackTimes {
    uint32_t type;  // TRACK_TYPE_AUDIO, _VIDEO or _TEXT
    uint32_t timescale;
    uint64_t sampleCount;
    uint32_t sampleRate;  // sound: its sample entry's rate
    double formatStepMs;  // the step its format fixes; 0: the format leaves it open
    uint32_t mediaMs, trackMs, editMs;
    uint64_t mediaTicks;      // the media header's length in its time scale; 0: none
    uint32_t movieTimescale;  // the time scale of the track header and edit list
    TrackSteps steps;
    // What the model makes of it.
    StepPlan plan;
    uint32_t durationMs;
};

// The length a header gives in ms, or 0 where it gives none: a duration of
// 0, or one of every bit set (of the header's version-0 or version-1 field),
// which marks a length not known.
uint32_t TrackLengths_HeaderMs(uint64_t duration, uint32_t version, uint32_t timescale);

// Judges every track's times, once they are all known: fills each track's
// plan and length, and answers the clip's length (movieMs: the movie
// header's, 0 for none).
uint32_t TrackLengths_Judge(TrackTimes* tracks, uint32_t count, uint32_t movieMs);
