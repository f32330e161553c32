/*
 * Maps clip data onto the instrument panel: sample and cursor places on the G-sensor graph, the
 * graph's segments, the speed dial's text and needle tip, and the steps of the speed and volume
 * controls. Each function works only on its arguments and keeps no state.
 */
#include "app/instruments.h"

#include <cmath>
#include <cstdio>

int Graph_SampleX(uint32_t timeMs, uint32_t durationMs) {
    // Dividing by durationMs + 1 keeps a zero duration from dividing by zero, and it puts a sample
    // at the very end just short of the full span.
    return GRAPH_LEFT + int(double(GRAPH_SPAN) * double(timeMs) / (double(durationMs) + 1.0));
}

int Graph_CursorX(uint32_t positionMs, uint32_t durationMs) {
    return GRAPH_LEFT +
           int(double(GRAPH_CURSOR_SPAN) * double(positionMs) / (double(durationMs) + 1.0));
}

// A signed reading lands between 6 and 89, with larger values higher up: -128 gives 89, 0 gives
// 47, and 127 gives 6.
int Graph_AxisY(int value) { return 6 + int(83.0 * double(255 - (value + 128)) / 255.0); }

std::vector<GraphSegment> Graph_BuildCurves(const TextSampleTable& table, uint32_t count,
                                            uint32_t durationMs) {
    std::vector<GraphSegment> out;
    if (count > table.Count()) count = table.Count();
    out.reserve(count);
    GraphPoint prev = {GRAPH_LEFT, {GRAPH_START_Y, GRAPH_START_Y, GRAPH_START_Y}};
    // These are held across samples, so a sample that is no G-sensor record repeats the last
    // record's axes, or 0 before any record.
    int values[3] = {0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        const TextTrackSample s = table.At(i);
        GraphPoint p;
        p.x = Graph_SampleX(s.timeMs, durationMs);
        if (IsGSensorRecord(s)) {
            // The marker is at byte 1 when that byte says so, else at byte 0.
            const uint32_t m = s.Byte(1) == 'M' ? 1 : 0;
            for (uint32_t a = 0; a < 3; ++a) values[a] = int8_t(s.Byte(m + 1 + a));
        }
        for (int a = 0; a < 3; ++a) p.y[a] = Graph_AxisY(values[a]);
        // The first segment runs flat from GRAPH_LEFT to the first sample.
        if (i == 0)
            for (int a = 0; a < 3; ++a) prev.y[a] = p.y[a];
        out.push_back({prev, p});
        prev = p;
    }
    return out;
}

void Dial_SpeedText(float speedKmh, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    // Truncated toward zero; kept in int range for any reading.
    double v = double(speedKmh);
    if (!(v > -1e6)) v = 0;  // NaN and large negatives
    if (v > 1e6) v = 1e6;
    const int n = int(v);
    // The number is padded to three places: 7 gives "  7" and 42 gives " 42".
    const char* fmt = n >= 100 ? "%d" : n >= 10 ? " %d" : "  %d";
    std::snprintf(out, outSize, fmt, n);
}

DialPoint Dial_NeedleTip(float speedKmh) {
    double a = double(speedKmh) * 3.14 / 180.0;
    if (!std::isfinite(a)) a = 0;  // a reading that is no number rests the needle
    const double c = std::cos(a), s = std::sin(a);
    DialPoint p;
    p.x = DIAL_CENTER_X + int(-47.0 * c - 19.0 * s);
    p.y = DIAL_CENTER_Y + int(19.0 * c - 47.0 * s);
    return p;
}

// Steps of 50: 150 gives 100, and 100 or less gives 50.
unsigned Speed_Slower(unsigned percent) { return percent < 100 ? 50 : percent - 50; }

unsigned Speed_Faster(unsigned percent) { return percent + 50 > 200 ? 200 : percent + 50; }

const char* Speed_Label(unsigned percent) {
    switch (percent) {
        case 200: return "2x";
        case 150: return "1.5x";
        case 100: return "1x";
        case 50: return "0.5x";
        default: return "";
    }
}

int Volume_Up(int percent) { return percent + 10 > 100 ? 100 : percent + 10; }

int Volume_Down(int percent) { return percent - 10 < 0 ? 0 : percent - 10; }
