// The recorder's data track: the text samples of a clip (NMEA position
// sentences and byte-coded G-sensor records), the lookup of the sample due at
// a drawn frame, and the decoding of both kinds of record for the labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint32_t {
    TEXT_SAMPLE_BYTES = 1024,  // the most data bytes one sample may carry
};

// One sample as the table holds it: its time and its own bytes. Bytes past
// its length read as 0 (Byte), as a short sample's do in the recorder's
// fixed-size slots.
struct TextTrackSample {
    uint32_t timeMs;
    const uint8_t* data;  // `length` bytes, then a zero byte
    uint32_t length;
    uint8_t Byte(uint32_t i) const { return i < length ? data[i] : 0; }
};

// Every sample of one clip, each taking its own bytes and three words: a
// recorder that logs twenty records a second for an hour leaves 72,000.
// Filled once per clip (Append), then only read.
class TextSampleTable {
public:
    uint32_t Count() const { return uint32_t(m_times.size()); }
    // The time of sample i; 0 past the last, as the zeroed entries after a
    // clip's samples read.
    uint32_t TimeAt(int64_t i) const {
        return i >= 0 && i < int64_t(m_times.size()) ? m_times[size_t(i)] : 0;
    }
    // Sample i, i below Count(); valid until the table changes.
    TextTrackSample At(uint32_t i) const;
    // Data longer than TEXT_SAMPLE_BYTES is cut to it.
    void Append(uint32_t timeMs, const uint8_t* data, uint32_t length);
    // Gives back the room the appends grew into.
    void Trim();
    // Empties the table and frees its memory.
    void Clear();
    // Bytes the table holds in memory, and the samples' own data bytes.
    size_t HeldBytes() const;
    size_t DataBytes() const { return m_bytes.size() - m_times.size(); }

private:
    std::vector<uint32_t> m_times;
    std::vector<uint32_t> m_starts;  // where each sample's bytes begin
    std::vector<uint8_t> m_bytes;    // each sample's bytes and a zero byte
};

// Where the frame-text lookup stands; kept across clips.
struct SampleCursor {
    int32_t index = -1;
    uint32_t lastFrameMs = 0;
    // Where the walk stood for the frame before (-1 before the first, and
    // after the frames' time went back): records after it are new.
    int32_t previousIndex = -1;
};

// The index of the sample due at frame time frameMs, or -1 when none is.
// The walk from the cursor is bounded, so it ends on every table.
int32_t FindDueSample(const TextSampleTable& table, uint32_t frameMs, SampleCursor* cursor);

// The records due at the first picture after a seek, which the walk from
// where the clip stood would miss (it finds one record, of either kind, and
// a jump back starts again from the first sample): the last position
// sample and the last G-sensor record whose times are not after frameMs
// (-1 for a kind with none). The cursor is left at the later of the two,
// so the frames after it walk on from there.
struct SoughtSamples {
    int32_t gps;
    int32_t gsensor;
};
SoughtSamples FindSamplesAfterSeek(const TextSampleTable& table, uint32_t frameMs,
                                   SampleCursor* cursor);

// The records a frame shows for record k, found by FindDueSample at frame
// time frameMs. Records stamped with one time belong to one moment (the
// recorder may write its position and its G-sensor record together), and
// the walk stands on one entry of such a run only: once the moment has come
// (its time not after frameMs) the frame takes the last record of each kind
// in it. A moment still ahead of the frame gives record k alone, as records
// at distinct times do. {-1, -1} when k is -1.
//
// The walk finds one record a frame, so a recorder that logs both kinds
// faster than the pictures come (a position and a G-sensor record every
// 100 ms, 50 ms apart, under ten pictures a second) may see it land on one
// kind frame after frame. Given after, where the walk stood for the frame
// before, the frame also takes the latest record of each kind due by
// frameMs among those past it: those the walk passed over on its way to k,
// and those after k stamped with frameMs itself, which the walk leaves to
// the next frame.
const int32_t kNoRecordsPassed = -2;
SoughtSamples SamplesOfMoment(const TextSampleTable& table, int32_t k, uint32_t frameMs,
                              int32_t after = kNoRecordsPassed);

// The debug line written for a found sample ("" when index is out of range).
void FormatLookupTrace(const TextSampleTable& table, uint32_t frameMs, int32_t index, char* out,
                       size_t outSize);

// G-sensor record: 'M' at byte 0 or 1.
bool IsGSensorRecord(const TextTrackSample& sample);

struct GSensorValues {
    float x, y, z;  // g
    int year, month, day, hour, minute, second;
};

// False when the sample is not a G-sensor record.
bool GSensor_Decode(const TextTrackSample& sample, GSensorValues* out);

// "YYYY/MM/DD hh:mm:ss" of a G-sensor record into the overlay buffer; returns
// the text length (0 when the buffer has no room or the sample is no record).
uint32_t GSensor_FormatOverlay(const TextTrackSample& sample, char* out, uint32_t outSize);

enum : int {
    GPS_FIELD_SLOTS = 12,
    GPS_FIELD_CHARS = 10,
};

struct GpsFields {
    char field[GPS_FIELD_SLOTS][GPS_FIELD_CHARS + 1];
    int count;  // slots filled
};

// Splits the sample's text (up to its NUL or its end) at commas.
// Fields beyond the slots are dropped, longer fields are cut to the slot.
void Gps_SplitFields(const TextTrackSample& sample, GpsFields* out);

// ddmm.mmmm (or dddmm.mmmm), signed, to degrees.
double Gps_ToDegrees(double value);

struct GpsFix {
    double latitude, longitude;  // degrees, S and W negative
    float speedKmh;
    char latitudeText[40];   // "%+011f %s" with the hemisphere field
    char longitudeText[40];  // the same for the longitude
};

// False when the sentence is not usable (status other than 'A', or a
// position that is not a number): nothing should change then.
bool Gps_Decode(const TextTrackSample& sample, GpsFix* out);

// The main dialog's change detection for G-sensor records: which labels to
// rewrite, and their texts. Starts with all values 0.
class GSensorLabels {
public:
    struct Update {
        bool axesChanged;
        char axisText[3][16];  // "%+.3f" of x, y, z
        bool timeChanged;
        char dateText[40];  // "YYYY/MM/DD hh:mm:ss"
    };
    // False when the sample is not a G-sensor record (nothing changes).
    bool Apply(const TextTrackSample& sample, Update* out);

private:
    float m_x = 0, m_y = 0, m_z = 0;
    int m_hour = 0, m_minute = 0, m_second = 0;
};
