/*
 * Keeps a clip's data-track samples in three parallel arrays (times, byte offsets, bytes), finds
 * the G-sensor and GPS records due at each drawn picture's time, and decodes them into values and
 * display text. FindDueSample walks on from the cursor's last index as frames advance, and falls
 * back to a full scan when time goes back or the cursor is unset. After a seek,
 * FindSamplesAfterSeek rescans and reseats that cursor. SamplesOfMoment widens an index to the
 * records that share its time and fills in the kind still missing. Records with an 'M' in their
 * first two bytes are G-sensor records; the rest are read as comma-separated GPS fields.
 */
#include "app/recorder_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each sample's bytes end with the zero that Append adds, so the length is the distance to the
// next start minus one. The last sample runs to the end of the byte array.
TextTrackSample TextSampleTable::At(uint32_t i) const {
    const uint32_t start = m_starts[i];
    const uint32_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : uint32_t(m_bytes.size());
    return {m_times[i], m_bytes.data() + start, end - start - 1};
}

// Longer data is cut to TEXT_SAMPLE_BYTES. The stored copy is always followed by a zero, so At can
// hand out data that is terminated.
void TextSampleTable::Append(uint32_t timeMs, const uint8_t* data, uint32_t length) {
    if (length > TEXT_SAMPLE_BYTES) length = TEXT_SAMPLE_BYTES;
    m_times.push_back(timeMs);
    m_starts.push_back(uint32_t(m_bytes.size()));
    m_bytes.insert(m_bytes.end(), data, data + length);
    m_bytes.push_back(0);
}

void TextSampleTable::Trim() {
    m_times.shrink_to_fit();
    m_starts.shrink_to_fit();
    m_bytes.shrink_to_fit();
}

// Swapping with empty vectors gives the memory back; clear() would keep the capacity.
void TextSampleTable::Clear() {
    std::vector<uint32_t>().swap(m_times);
    std::vector<uint32_t>().swap(m_starts);
    std::vector<uint8_t>().swap(m_bytes);
}

// Counts capacity rather than size, so the figure is the memory actually held, including what Trim
// has not yet returned.
size_t TextSampleTable::HeldBytes() const {
    return sizeof(*this) + m_times.capacity() * sizeof(uint32_t) +
           m_starts.capacity() * sizeof(uint32_t) + m_bytes.capacity();
}

namespace {

uint32_t TimeAt(const TextSampleTable& table, int64_t i) { return table.TimeAt(i); }

// Returns the first index whose time fits t. An interior entry fits when its neighbours bracket t:
// the one before is at or below t and the one after at or above it. The first and last entries fit
// when their own time is at or below t.
bool FullScan(const TextSampleTable& table, int32_t n, uint32_t t, int32_t* found) {
    for (int32_t i = 0; i < n; ++i) {
        bool pass;
        if (i > 0 && i < n - 1)
            pass = TimeAt(table, i - 1) <= t && TimeAt(table, i + 1) >= t;
        else
            pass = TimeAt(table, i) <= t;
        if (pass) {
            *found = i;
            return true;
        }
    }
    return false;
}

}  // namespace

// The cursor carries the last index and frame time between calls, so frames that move forward cost
// a short walk instead of a scan. Example with times 0,1000,2000,3000, cursor at 1 and t=2500: the
// entry after index 1 is 2000, below t, so the walk steps to 2, where 1000 ≤ 2500 ≤ 3000 and 2 is
// returned.
int32_t FindDueSample(const TextSampleTable& table, uint32_t frameMs, SampleCursor* cursor) {
    const uint32_t t = frameMs;
    // previousIndex keeps the old index only when time moved forward. A frame earlier than the
    // last one clears both it and the index, so the lookup scans from the start.
    cursor->previousIndex = cursor->lastFrameMs <= t ? cursor->index : -1;
    if (cursor->lastFrameMs > t) cursor->index = -1;
    cursor->lastFrameMs = t;
    const int32_t n = int32_t(table.Count());
    if (n == 0) return -1;

    int32_t k = cursor->index;
    if (k < 0 || k > n - 1) {
        int32_t found;
        if (!FullScan(table, n, t, &found)) return -1;
        cursor->index = found;
        return found;
    }

    // A legitimate walk visits each entry at most once; times that do not
    // rise, or a frame before the first sample, would otherwise bounce
    // between entries 0 and 1 for ever.
    for (int32_t steps = 0; steps <= n; ++steps) {
        if (k >= n - 1) {
            // The last record: due once the frame's time reaches its own, for
            // the rest of the clip. (It has no later record to bracket it
            // with, and a single record is its own last.)
            cursor->index = n - 1;
            return TimeAt(table, n - 1) <= t ? n - 1 : -1;
        }
        // For an interior index the neighbours decide the direction. If the next entry is the last
        // one and already due, the walk goes to it. If the neighbours bracket t, k is returned. If
        // the entry before is above t the walk goes back, otherwise forward.
        if (k > 0) {
            const uint32_t before = TimeAt(table, k - 1);
            const uint32_t after = TimeAt(table, k + 1);
            if (k + 1 == n - 1 && after <= t) {
                ++k;
                continue;
            }
            if (before <= t && t <= after) {
                cursor->index = k;
                return k;
            }
            if (before > t) {
                // Times that fall here stop the walk with no record due, instead of stepping back
                // without end.
                if (before > TimeAt(table, k)) {
                    cursor->index = k;
                    return -1;
                }
                --k;
            } else {
                ++k;
            }
        } else {
            if (TimeAt(table, 0) >= t && TimeAt(table, 1) <= t) {
                cursor->index = 0;
                return 0;
            }
            k = 1;
        }
        cursor->index = k;
    }
    // Nothing found: the next frame starts with a full scan.
    cursor->index = -1;
    return -1;
}

// Scans the whole table. Each kind ends with its highest index whose time is at or below the
// frame's, so with rising times that is its latest due record. The cursor is placed on the later
// of the two, so the next FindDueSample walks on from there.
SoughtSamples FindSamplesAfterSeek(const TextSampleTable& table, uint32_t frameMs,
                                   SampleCursor* cursor) {
    const int32_t n = int32_t(table.Count());
    SoughtSamples found = {-1, -1};
    for (int32_t i = 0; i < n; ++i) {
        if (TimeAt(table, i) > frameMs) continue;
        if (IsGSensorRecord(table.At(uint32_t(i))))
            found.gsensor = i;
        else
            found.gps = i;
    }
    cursor->index = found.gps > found.gsensor ? found.gps : found.gsensor;
    cursor->lastFrameMs = frameMs;
    return found;
}

// The records at k's time count only when that time is due. Among them, and among the later
// records added below, a higher index of a kind replaces a lower one.
SoughtSamples SamplesOfMoment(const TextSampleTable& table, int32_t k, uint32_t frameMs,
                              int32_t after) {
    const int32_t n = int32_t(table.Count());
    SoughtSamples found = {-1, -1};
    if (k < 0 || k >= n) return found;
    const uint32_t t = TimeAt(table, k);
    int32_t first = k, last = k;
    if (t <= frameMs) {
        while (first > 0 && TimeAt(table, first - 1) == t) --first;
        while (last < n - 1 && TimeAt(table, last + 1) == t) ++last;
    }
    for (int32_t i = first; i <= last; ++i) {
        if (IsGSensorRecord(table.At(uint32_t(i))))
            found.gsensor = i;
        else
            found.gps = i;
    }
    // With kNoRecordsPassed the answer is only the group at k's time.
    if (after == kNoRecordsPassed) return found;
    // Records after the walk's that are due already (stamped with the
    // frame's own time) ...
    for (int32_t i = last + 1; i < n && TimeAt(table, i) <= frameMs; ++i) {
        if (IsGSensorRecord(table.At(uint32_t(i))))
            found.gsensor = i;
        else
            found.gps = i;
    }
    if (found.gps >= 0 && found.gsensor >= 0) return found;
    // ... and before it, the other kind's latest that the walk passed over.
    const bool wantGSensor = found.gsensor < 0;
    // The search looks back only as far as after+1, so it sees only records the walk went past
    // since the index given as after.
    for (int32_t i = first - 1; i > after && i >= 0; --i) {
        if (TimeAt(table, i) > frameMs || IsGSensorRecord(table.At(uint32_t(i))) != wantGSensor)
            continue;
        (wantGSensor ? found.gsensor : found.gps) = i;
        break;
    }
    return found;
}

// Writes the frame time and the times around index: three times for an interior index, the first
// two for index 0, and index-1 and index otherwise. An index outside 0..n leaves the text empty.
void FormatLookupTrace(const TextSampleTable& table, uint32_t frameMs, int32_t index, char* out,
                       size_t outSize) {
    if (outSize == 0) return;
    out[0] = '\0';
    const int32_t n = int32_t(table.Count());
    if (index < 0 || index > n) return;
    const int t = int(frameMs);
    if (index > 0 && index < n - 1)
        std::snprintf(out, outSize, "[%d] : [%d]-[%d]-[%d]\r\n", t, int(TimeAt(table, index - 1)),
                      int(TimeAt(table, index)), int(TimeAt(table, index + 1)));
    else if (index == 0)
        std::snprintf(out, outSize, "[%d] : [%d]-[%d]\r\n", t, int(TimeAt(table, 0)),
                      int(TimeAt(table, 1)));
    else
        std::snprintf(out, outSize, "[%d] : [%d]-[%d]\r\n", t, int(TimeAt(table, index - 1)),
                      int(TimeAt(table, index)));
}

bool IsGSensorRecord(const TextTrackSample& sample) {
    return sample.Byte(0) == 'M' || sample.Byte(1) == 'M';
}

bool GSensor_Decode(const TextTrackSample& sample, GSensorValues* out) {
    if (!IsGSensorRecord(sample)) return false;
    // The marker may be the first or second byte. Fields are read at fixed offsets from it, as
    // signed bytes. Each axis is scaled by 0.018 (100 gives 1.8), and the year is stored as an
    // offset from 2000.
    const uint32_t m = sample.Byte(1) == 'M' ? 1 : 0;
    auto s8 = [&](uint32_t i) { return int(int8_t(sample.Byte(m + i))); };
    out->x = float(s8(1) * 0.018);
    out->y = float(s8(2) * 0.018);
    out->z = float(s8(3) * 0.018);
    out->year = s8(7) + 2000;
    out->month = s8(8);
    out->day = s8(9);
    out->hour = s8(10);
    out->minute = s8(11);
    out->second = s8(12);
    return true;
}

namespace {

int FormatDate(const GSensorValues& v, char* out, size_t outSize) {
    return std::snprintf(out, outSize, "%04d/%02d/%02d %02d:%02d:%02d", v.year, v.month, v.day,
                         v.hour, v.minute, v.second);
}

}  // namespace

// Returns the text's length, or 0 with an empty string when the sample is no G-sensor record. A
// zero outSize returns 0 and writes nothing.
uint32_t GSensor_FormatOverlay(const TextTrackSample& sample, char* out, uint32_t outSize) {
    GSensorValues v;
    if (outSize == 0) return 0;
    if (!GSensor_Decode(sample, &v)) {
        out[0] = '\0';
        return 0;
    }
    FormatDate(v, out, outSize);
    return uint32_t(std::strlen(out));
}

// Splits at commas up to the sample's length or its first zero. Empty fields in the middle still
// take a slot, so "a,,b" gives 3 fields, while "a," gives 1. Fields beyond GPS_FIELD_SLOTS are
// dropped, and each field is cut to GPS_FIELD_CHARS bytes.
void Gps_SplitFields(const TextTrackSample& sample, GpsFields* out) {
    std::memset(out, 0, sizeof(*out));
    const uint8_t* p = sample.data;
    size_t i = 0;
    size_t fieldLen = 0;
    for (;;) {
        const bool end = i == sample.length || p[i] == '\0';
        if (end || p[i] == ',') {
            // After the text, an empty last field leaves no slot behind.
            if (end && fieldLen == 0) break;
            if (out->count == GPS_FIELD_SLOTS) break;
            const size_t start = i - fieldLen;
            const size_t keep =
                fieldLen < size_t(GPS_FIELD_CHARS) ? fieldLen : size_t(GPS_FIELD_CHARS);
            std::memcpy(out->field[out->count], p + start, keep);
            ++out->count;
            fieldLen = 0;
            if (end) break;
        } else {
            ++fieldLen;
        }
        ++i;
    }
}

double Gps_ToDegrees(double value) {
    // Whole hundreds of the integer part are the degrees, the rest minutes.
    const double d = std::trunc(std::trunc(value) / 100.0) * 100.0;
    // Example: 4807.038 gives d=4800, then 48 + 7.038/60 ≈ 48.1173. A negative value keeps its
    // sign because trunc rounds toward zero.
    return d / 100.0 + (value - d) / 60.0;
}

// Field 2 must start with 'A'. Fields 3 and 5 hold latitude and longitude, 4 and 6 their
// hemisphere letters ('S' and 'W' make them negative), and 7 the speed. Nothing is written to out
// when it returns false.
bool Gps_Decode(const TextTrackSample& sample, GpsFix* out) {
    GpsFields f;
    Gps_SplitFields(sample, &f);
    if (f.field[2][0] != 'A') return false;
    double lat = std::atof(f.field[3]);
    double lon = std::atof(f.field[5]);
    if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
    if (f.field[4][0] == 'S') lat = -lat;
    if (f.field[6][0] == 'W') lon = -lon;
    out->latitude = Gps_ToDegrees(lat);
    out->longitude = Gps_ToDegrees(lon);
    // The speed field is taken in knots and multiplied by 1.852 to give km/h. A value that is not
    // finite gives 0.
    const double knots = std::atof(f.field[7]);
    out->speedKmh = std::isfinite(knots) ? float(knots * 1.852) : 0.0f;
    std::snprintf(out->latitudeText, sizeof(out->latitudeText), "%+011f %s", out->latitude,
                  f.field[4]);
    std::snprintf(out->longitudeText, sizeof(out->longitudeText), "%+011f %s", out->longitude,
                  f.field[6]);
    return true;
}

// Keeps the last axes and time so that the update can say what changed. When the sample is no
// G-sensor record, out is all zero, the kept values stay, and the result is false.
bool GSensorLabels::Apply(const TextTrackSample& sample, Update* out) {
    GSensorValues v;
    std::memset(out, 0, sizeof(*out));
    if (!GSensor_Decode(sample, &v)) return false;
    const float lastX = m_x, lastY = m_y, lastZ = m_z;
    m_x = v.x;
    m_y = v.y;
    m_z = v.z;
    out->axesChanged = m_x != lastX || m_y != lastY || m_z != lastZ;
    std::snprintf(out->axisText[0], sizeof(out->axisText[0]), "%+.3f", double(m_x));
    std::snprintf(out->axisText[1], sizeof(out->axisText[1]), "%+.3f", double(m_y));
    std::snprintf(out->axisText[2], sizeof(out->axisText[2]), "%+.3f", double(m_z));
    const int lastH = m_hour, lastM = m_minute, lastS = m_second;
    m_hour = v.hour;
    m_minute = v.minute;
    m_second = v.second;
    // Only the hour, minute and second are compared: a change of date alone leaves timeChanged
    // false.
    out->timeChanged = m_hour != lastH || m_minute != lastM || m_second != lastS;
    FormatDate(v, out->dateText, sizeof(out->dateText));
    return true;
}
