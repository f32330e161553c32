// The length model of a clip's tracks. Recorders that lose power leave
// lengths of 0, headers written before their tables, the tables of an older
// clip and bytes of garbage; every sample keeps its place and bytes, and
// only the steps between them are judged, once, when the clip opens.
//
//  1. Unknown: a header of 0, or of every bit set, gives no length.
//  2. Agrees: two lengths agree within a second and a factor of two.
//  3. LastStep: a last sample written with a step of 0, after one that
//     is not, lasts to the end its media header gives; with no media
//     header (or one before the sample), as long as the step before it.
//  4. AsWritten: a track whose time table agrees with each of its headers
//     that gives a length (media, track, edit list, movie), one at least,
//     and with the length its format fixes, plays as written.
//  5. Witnesses: any other track is judged by the lengths it does not give
//     itself: the movie's and every track's headers (one each), every
//     track's format length (two), the other tracks' time tables that
//     their format allows (one); in a clip that gives no length at all,
//     every track's likely length, its own too (two where its typical
//     step is one its kind has, else one).
//  6. Reference: of the groups of witnesses that lie within a factor of two
//     of their shortest, the one that counts most (of two alike, the
//     shorter), up to its longest witness.
//  7. Fits: a track that neither runs a second past its reference nor
//     falls short of half of it keeps its steps.
//  8. LeastStep: the shortest step a track can have: half its format's
//     step, else the shortest its kind is likely to have; never under a
//     millisecond.
//  9. StandIn: a broken step takes, for sound, its format's step; else the
//     track's typical step, or its format's, where that fits the
//     reference; else an even share of its own header (or the reference).
// 10. Coarse: where the time scale cannot hold the stand-in within a
//     tenth, every step takes it at 90 kHz.
// 11. LongSteps: the longest steps, the fewest that bring the track within
//     its reference, are broken; in one that falls short, those under its
//     least step too.
// 12. Lengths: a track lasts as its own header says where that agrees with
//     its samples (an edit list trims the encoder's priming), else as its
//     samples; the clip as its movie header where that agrees with its
//     longest track and covers it, else as that track. A header within a
//     tick of its own time scale of the samples' length witnesses it: the
//     samples' milliseconds stand.
#include "engine/input/track_lengths.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/input/media_sample.h"

namespace {

// Rule 2: how far apart two lengths of one thing may lie (an edit list
// that trims the encoder's priming leaves the media a little longer than
// the presentation; in a clip of a second or two, a second is the whole of
// it, hence the factor too).
constexpr double kAgreeMs = 1000;
constexpr double kAgreeFactor = 2;

// Rule 5: how much each witness counts.
constexpr uint32_t kHeaderWeight = 1;
constexpr uint32_t kTableWeight = 1;
constexpr uint32_t kFormatWeight = 2;  // a format's length is its table's too
constexpr uint32_t kLikelyWeight = 1;
constexpr uint32_t kLikelyTableWeight = 2;  // the table and the likelihood agree

// Rules 4, 5 and 8: the steps a track of each kind is likely to have, in ms
// (the shortest, the longest) and its usual one. Pictures: 0.1 to 120 a
// second, usually 30; sound frames: 5 to 200 ms, usually an AAC frame at
// the sample entry's rate (or at 44.1 kHz); data records: one a minute to
// 100 a second, usually one a second.
constexpr double kPicturesFastestPerSecond = 120;
constexpr double kPicturesSlowestMs = 10000;
constexpr double kPicturesUsualPerSecond = 30;
constexpr double kSoundFrameShortestMs = 5;
constexpr double kSoundFrameLongestMs = 200;
constexpr double kAacFrameSamples = 1024;
constexpr double kUsualSoundRate = 44100;
constexpr double kRecordShortestMs = 10;
constexpr double kRecordLongestMs = 60000;
constexpr double kRecordUsualMs = 1000;

// Rule 8: below a millisecond two samples stand at one time: no step.
constexpr double kLeastStepMs = 1;
// Rule 10.
constexpr double kCoarseTolerance = 0.1;
constexpr uint32_t kStandInTimescale = 90000;
// Rule 11 and the typical step: steps in bins of an eighth of an octave.
constexpr int kStepBinsPerOctave = 8;
constexpr int kStepBins = kStepBinsPerOctave * 33;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// The track's steps as written.
template <typename F>
void ForEachWritten(const TrackTimes& t, F f) {
    t.steps.forEach(
        t.steps.owner, [](void* ctx, uint64_t n, uint32_t d) { (*static_cast<F*>(ctx))(n, d); },
        &f);
}

// The track's steps, a last sample written with a step of 0 lasting its
// plan's last step.
template <typename F>
void ForEachStep(const TrackTimes& t, F f) {
    uint64_t seen = 0;
    ForEachWritten(t, [&](uint64_t n, uint32_t d) {
        seen += n;
        if (seen < t.sampleCount || d || !t.plan.lastStep) return f(n, d);
        if (n > 1) f(n - 1, d);
        f(1, t.plan.lastStep);
    });
}

double StepMs(uint32_t delta, uint32_t timescale) { return double(delta) * 1000.0 / timescale; }

uint32_t Ticks(double ms, uint32_t timescale) {
    const double t = ms * timescale / 1000.0;
    return t < 1 ? 1 : t >= 4294967295.0 ? kNone : uint32_t(t + 0.5);
}

uint32_t MsFrom(double ticks, uint32_t timescale) {
    if (!timescale) return 0;
    const double ms = ticks * 1000.0 / timescale;
    return ms >= 4294967295.0 ? kNone : uint32_t(ms);
}

int StepBin(uint32_t delta) {
    return delta ? 1 + int(kStepBinsPerOctave * std::log2(double(delta))) : 0;
}

// The median of the track's steps of at least `floor` ticks, taken as the
// longest step of the bin that holds it (exact when the steps are alike,
// within a tenth otherwise); 0 when no step counts.
uint32_t TypicalStep(const TrackTimes& t, uint32_t floor) {
    uint64_t samples[kStepBins] = {};
    uint32_t longest[kStepBins] = {};
    uint64_t counted = 0;
    ForEachStep(t, [&](uint64_t n, uint32_t d) {
        if (d < floor) return;
        const int b = StepBin(d);
        samples[b] += n;
        counted += n;
        if (d > longest[b]) longest[b] = d;
    });
    uint64_t seen = 0;
    for (int b = 0; b < kStepBins && counted; ++b) {
        seen += samples[b];
        if (2 * seen >= counted) return longest[b];
    }
    return 0;
}

// The length of the track's time table as written.
double TableMs(const TrackTimes& t) {
    if (!t.timescale) return 0;
    double ticks = 0;
    ForEachStep(t, [&](uint64_t n, uint32_t d) { ticks += double(n) * d; });
    return ticks * 1000.0 / t.timescale;
}

struct Likely {
    double shortest, longest, usual;
};

Likely LikelySteps(const TrackTimes& t) {
    if (t.type == TRACK_TYPE_VIDEO)
        return {1000.0 / kPicturesFastestPerSecond, kPicturesSlowestMs,
                1000.0 / kPicturesUsualPerSecond};
    if (t.type == TRACK_TYPE_AUDIO)
        return {kSoundFrameShortestMs, kSoundFrameLongestMs,
                kAacFrameSamples * 1000.0 / (t.sampleRate ? t.sampleRate : kUsualSoundRate)};
    return {kRecordShortestMs, kRecordLongestMs, kRecordUsualMs};
}

// A length the file gives, and how much it counts.
struct Witness {
    double ms;
    uint32_t weight;
};

// What one track's table and format say, worked out once.
struct Facts {
    double tableMs;
    double formatMs;  // its sample count at its format's step; 0: none
    Witness likely;   // for a clip that gives no length at all
};

// ---- the rules ----

// 2.
bool Agrees(double a, double b) {
    return a > 0 && b > 0 && std::fabs(a - b) <= kAgreeMs && a <= kAgreeFactor * b &&
           b <= kAgreeFactor * a;
}

// The format allows a table that agrees with the length it fixes, or that
// it fixes none.
bool FormatAllows(const Facts& f) { return f.formatMs <= 0 || Agrees(f.tableMs, f.formatMs); }

// 3: in ticks; 0 where the last step is not 0.
uint32_t LastStep(const TrackTimes& t) {
    uint64_t seen = 0;
    double ticks = 0;
    uint32_t last = 0, before = 0;
    ForEachWritten(t, [&](uint64_t n, uint32_t d) {
        seen += n;
        ticks += double(n) * d;
        before = n > 1 ? d : last;
        last = d;
    });
    // Only a last step of 0 after steps that are not: a table of steps of
    // 0 is damaged, and judged by the other rules.
    if (last || !before || seen != t.sampleCount || !t.timescale) return 0;
    if (!t.mediaTicks) return before;
    const double fill = double(t.mediaTicks) - ticks;
    if (fill < 0 || fill >= 4294967295.0 || !Agrees(MsFrom(ticks + fill, t.timescale), t.mediaMs))
        return before;
    return uint32_t(fill);
}

// 4.
bool AsWritten(const TrackTimes& t, const Facts& f, uint32_t movieMs) {
    if (!t.timescale || !FormatAllows(f)) return false;
    bool any = false;
    for (uint32_t header : {t.mediaMs, t.trackMs, t.editMs, movieMs}) {
        if (!header) continue;
        if (!Agrees(f.tableMs, header)) return false;
        any = true;
    }
    return any;
}

// 5.
uint32_t Witnesses(const TrackTimes* tracks, const Facts* facts, uint32_t count, uint32_t self,
                   uint32_t movieMs, bool known, Witness* w) {
    uint32_t n = 0;
    w[n++] = {double(movieMs), kHeaderWeight};
    for (uint32_t j = 0; j < count; ++j) {
        const TrackTimes& u = tracks[j];
        w[n++] = {double(u.trackMs), kHeaderWeight};
        w[n++] = {double(u.mediaMs), kHeaderWeight};
        w[n++] = {double(u.editMs), kHeaderWeight};
        w[n++] = {facts[j].formatMs, kFormatWeight};
        if (known && j != self && FormatAllows(facts[j])) w[n++] = {facts[j].tableMs, kTableWeight};
        if (!known) w[n++] = facts[j].likely;
    }
    return n;
}

// 5: a track's likely length: its sample count at its typical step where
// that is one its kind has (the table and the likelihood agree), else at
// its kind's usual step.
Witness LikelyLength(const TrackTimes& t) {
    const Likely k = LikelySteps(t);
    const uint32_t typical = t.timescale ? TypicalStep(t, 1) : 0;
    const double typicalMs = typical ? StepMs(typical, t.timescale) : 0;
    const bool likely = typicalMs >= k.shortest && typicalMs <= k.longest;
    return likely ? Witness{double(t.sampleCount) * typicalMs, kLikelyTableWeight}
                  : Witness{double(t.sampleCount) * k.usual, kLikelyWeight};
}

// 6: false when there is no length.
bool Reference(const Witness* w, uint32_t n, double* lo, double* hi) {
    uint32_t best = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (w[i].ms <= 0) continue;
        uint32_t weight = 0;
        double top = 0;
        for (uint32_t j = 0; j < n; ++j) {
            if (w[j].ms < w[i].ms || w[j].ms > kAgreeFactor * w[i].ms) continue;
            weight += w[j].weight;
            top = w[j].ms > top ? w[j].ms : top;
        }
        if (weight > best || (weight == best && w[i].ms < *lo)) {
            best = weight;
            *lo = w[i].ms;
            *hi = top;
        }
    }
    return best > 0;
}

// 7.
bool RunsPast(double tableMs, double reference) { return tableMs > reference + kAgreeMs; }
bool FallsShort(double tableMs, double reference) { return tableMs < reference / kAgreeFactor; }

// 8: in ms.
double LeastStep(const TrackTimes& t) {
    const double least =
        t.formatStepMs > 0 ? t.formatStepMs / kAgreeFactor : LikelySteps(t).shortest;
    return least > kLeastStepMs ? least : kLeastStepMs;
}

// 9: in ms. `spread` is the length an even share spreads the samples over.
double StandIn(const TrackTimes& t, double reference, double spread, uint32_t leastTicks) {
    const double n = double(t.sampleCount);
    const Likely k = LikelySteps(t);
    // A sound frame lasts what its format fixes, whatever the clip's other
    // lengths: a recorder's sound may stop before its pictures. A format
    // step no sound frame has (a damaged sample rate) fixes nothing.
    if (t.type == TRACK_TYPE_AUDIO && t.formatStepMs >= k.shortest && t.formatStepMs <= k.longest)
        return t.formatStepMs;
    auto fits = [&](double stepMs) {
        return stepMs > 0 && !FallsShort(stepMs * n, reference) && !RunsPast(stepMs * n, reference);
    };
    const uint32_t typical = TypicalStep(t, leastTicks);
    if (typical && fits(StepMs(typical, t.timescale))) return StepMs(typical, t.timescale);
    if (fits(t.formatStepMs)) return t.formatStepMs;
    return spread / n;
}

// 10.
bool Coarse(double stepMs, uint32_t timescale) {
    const double exact = stepMs * timescale / 1000.0;
    return std::fabs(std::round(exact) - exact) > exact * kCoarseTolerance;
}

// 11: the longest steps, by bins from the longest down, a bin at a time.
uint32_t LongSteps(const TrackTimes& t, double limitMs) {
    const StepPlan& p = t.plan;
    double excess = -limitMs * t.timescale / 1000.0;
    double saved[kStepBins] = {};
    uint32_t shortest[kStepBins] = {};
    ForEachStep(t, [&](uint64_t k, uint32_t d) {
        excess += double(k) * StepPlan_Step(p, d, false);
        if (d <= p.standIn || d < p.shortStep) return;
        const int b = StepBin(d);
        saved[b] += double(k) * (d - p.standIn);
        if (!shortest[b] || d < shortest[b]) shortest[b] = d;
    });
    uint32_t longStep = kNone;
    for (int b = kStepBins - 1; b >= 0 && excess > 0; --b) {
        if (!shortest[b]) continue;
        excess -= saved[b];
        longStep = shortest[b] - 1;
    }
    return longStep;
}

// 12: the length a header gives where it agrees with the samples' span;
// a header within a tick of its time scale of the span witnesses it
// (`timescale` 0: it stands as it is).
uint32_t Stands(uint32_t header, uint32_t span, uint32_t timescale) {
    if (!Agrees(header, span)) return 0;
    if (!timescale) return header;
    const double tickMs = 1000.0 / timescale;
    return std::fabs(double(header) - double(span)) <= tickMs + kLeastStepMs ? span : header;
}

// 12: the track's length.
uint32_t TrackLength(const TrackTimes& t) {
    double ticks = 0;
    ForEachStep(
        t, [&](uint64_t n, uint32_t d) { ticks += double(n) * StepPlan_Step(t.plan, d, false); });
    const uint32_t span = MsFrom(ticks, t.plan.timescale);
    const uint32_t mediaScale = t.timescale, movieScale = t.movieTimescale;
    // An edit list's length stands as it is: it trims the priming.
    for (const auto& own : {std::pair<uint32_t, uint32_t>{t.editMs, 0},
                            {t.mediaMs, mediaScale},
                            {t.trackMs, movieScale}})
        if (const uint32_t ms = Stands(own.first, span, own.second)) return ms;
    return span;
}

// Rules 7 to 11 for one track: how its steps are read against its
// reference.
void PlanSteps(TrackTimes& t, double reference, double spread, const Facts& f) {
    StepPlan& p = t.plan;
    const double n = double(t.sampleCount);
    if (!n || reference <= 0) return;
    if (!t.timescale) {
        // No time scale: an even share of its length, every step.
        p = {kStandInTimescale, kNone, 0, Ticks(spread / n, kStandInTimescale), 1};
        return;
    }
    const bool fallsShort = FallsShort(f.tableMs, reference);
    if (!RunsPast(f.tableMs, reference) && !fallsShort) return;
    const double leastTicks = std::ceil(LeastStep(t) * t.timescale / 1000.0);
    const uint32_t least = leastTicks < 1               ? 1
                           : leastTicks >= 4294967295.0 ? kNone
                                                        : uint32_t(leastTicks);
    const double stepMs = StandIn(t, reference, spread, least);
    if (Coarse(stepMs, t.timescale)) {
        p = {kStandInTimescale, kNone, 0, Ticks(stepMs, kStandInTimescale), 1};
        return;
    }
    p.standIn = Ticks(stepMs, t.timescale);
    if (fallsShort) p.shortStep = least;
    p.longStep = LongSteps(t, reference + kAgreeMs);
}

}  // namespace

uint32_t StepPlan_Step(const StepPlan& plan, uint32_t delta, bool last) {
    if (last && !delta && plan.lastStep) delta = plan.lastStep;
    return plan.fixAll || delta > plan.longStep || delta < plan.shortStep ? plan.standIn : delta;
}

// 1.
uint32_t TrackLengths_HeaderMs(uint64_t duration, uint32_t version, uint32_t timescale) {
    const uint64_t unknown = version == 1 ? ~uint64_t(0) : 0xFFFFFFFFu;
    if (duration == unknown || !timescale) return 0;
    return MsFrom(double(duration), timescale);
}

uint32_t TrackLengths_Judge(TrackTimes* tracks, uint32_t count, uint32_t movieMs) {
    enum { kMaxTracks = 16 };
    if (count > kMaxTracks) count = kMaxTracks;
    Facts facts[kMaxTracks];
    bool known = movieMs != 0;
    for (uint32_t i = 0; i < count; ++i) {
        const TrackTimes& t = tracks[i];
        known = known || t.trackMs || t.mediaMs || t.editMs || t.formatStepMs > 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        TrackTimes& t = tracks[i];
        t.plan = {t.timescale, kNone, 0, 0, 0, 0};
        t.plan.lastStep = LastStep(t);
        facts[i].tableMs = TableMs(t);
        facts[i].formatMs = t.formatStepMs * double(t.sampleCount);
        facts[i].likely = known ? Witness{0, 0} : LikelyLength(t);
    }
    for (uint32_t i = 0; i < count; ++i) {
        TrackTimes& t = tracks[i];
        if (AsWritten(t, facts[i], movieMs)) continue;
        Witness w[1 + 6 * kMaxTracks];
        const uint32_t n = Witnesses(tracks, facts, count, i, movieMs, known, w);
        double lo = 0, hi = 0;
        if (!Reference(w, n, &lo, &hi)) continue;
        // An even share spreads the samples over the track's own header,
        // where that is among the lengths agreed on.
        double spread = hi;
        for (uint32_t own : {t.editMs, t.mediaMs, t.trackMs}) {
            if (own >= lo && own <= kAgreeFactor * lo) {
                spread = own;
                break;
            }
        }
        PlanSteps(t, hi, spread, facts[i]);
    }
    uint32_t longest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        tracks[i].durationMs = TrackLength(tracks[i]);
        if (tracks[i].durationMs > longest) longest = tracks[i].durationMs;
    }
    const uint32_t clip =
        movieMs >= longest ? Stands(movieMs, longest, count ? tracks[0].movieTimescale : 0) : 0;
    return clip ? clip : longest;
}
