// The recorder's data track: the due-sample lookup over frame sequences, and
// the G-sensor and GPS record decoding behind the labels and the overlay.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/recorder_records.h"

namespace {

// Samples at the given times: G-sensor records (a bare 'M') where kinds
// holds 1, empty position samples elsewhere.
std::unique_ptr<TextSampleTable> MakeTable(const std::vector<uint32_t>& times,
                                           const std::vector<int>& kinds = {}) {
    std::unique_ptr<TextSampleTable> t(new TextSampleTable());
    const uint8_t marker = 'M';
    for (size_t i = 0; i < times.size(); ++i)
        t->Append(times[i], &marker, i < kinds.size() && kinds[i] ? 1 : 0);
    return t;
}

// A sample over bytes of its own, exactly as long as they are (no zero byte
// after them), so a read past its end is caught.
struct OwnedSample {
    std::vector<uint8_t> bytes;
    operator TextTrackSample() const { return {0, bytes.data(), uint32_t(bytes.size())}; }
};

OwnedSample Bytes(const std::vector<uint8_t>& bytes) { return {bytes}; }

OwnedSample Text(const std::string& text) {
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

// 'M' at `at`, the axes, three unread bytes, then the date and time.
std::vector<uint8_t> GRecord(int at, uint8_t x, uint8_t y, uint8_t z, uint8_t year) {
    std::vector<uint8_t> b(size_t(at), uint8_t('x'));
    b.insert(b.end(), {'M', x, y, z, 0x55, 0x55, 0x55, year, 3, 9, 14, 5, 59});
    return b;
}

// The records of a recorder that logs a GPS sentence and a G-sensor record
// every 100 ms, 50 ms apart: twenty a second, as mkclip writes them.
std::vector<uint8_t> DriveRecord(uint32_t i) {
    const uint32_t ms = i * 50;
    if (i % 2 == 0) {
        char text[96];
        std::snprintf(
            text, sizeof text,
            "$GPRMC,%02u%02u%02u.%03u,A,3733.9900,N,12658.6800,E,%u.%u,45.0,150324,,*5A\r\n",
            ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60, ms % 1000, 10 + ms / 1852000,
            ms / 100 % 10);
        // Written with its terminating NUL.
        return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
    }
    const uint32_t s = ms / 1000;
    return {'G',
            'M',
            uint8_t(i),
            uint8_t(i >> 8),
            55,
            0,
            0,
            0,
            24,
            3,
            15,
            uint8_t(9 + s / 3600),
            uint8_t(s / 60 % 60),
            uint8_t(s % 60)};
}

}  // namespace

// Every record of a clip is kept, however many: around the 1,024 once kept,
// a minute and an hour at twenty a second. The last ones are found by the
// frames that reach them, after a seek too, and the table holds the
// records' own bytes and three words for each.
TEST(RecorderRecords, EveryRecordOfAClipIsKept) {
    const uint32_t counts[] = {0, 1, 2, 1023, 1024, 1025, 1200, 72000};
    for (uint32_t n : counts) {
        SCOPED_TRACE(std::to_string(n) + " records");
        TextSampleTable table;
        size_t bytes = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const std::vector<uint8_t> r = DriveRecord(i);
            table.Append(i * 50, r.data(), uint32_t(r.size()));
            bytes += r.size();
        }
        table.Trim();
        ASSERT_EQ(table.Count(), n);
        EXPECT_EQ(table.DataBytes(), bytes);
        EXPECT_LE(table.HeldBytes(),
                  sizeof(table) + bytes + size_t(n) * (2 * sizeof(uint32_t) + 1));
        if (n == 72000) {
            std::printf("72,000 records: %zu bytes of records, %zu bytes held\n", bytes,
                        table.HeldBytes());
            ::testing::Test::RecordProperty("held_bytes_72000", std::to_string(table.HeldBytes()));
        }
        // Each record reads back as written, the last ones too.
        for (uint32_t i = n > 4 ? n - 4 : 0; i < n; ++i) {
            const std::vector<uint8_t> r = DriveRecord(i);
            const TextTrackSample s = table.At(i);
            EXPECT_EQ(s.timeMs, i * 50);
            ASSERT_EQ(s.length, r.size());
            EXPECT_EQ(std::vector<uint8_t>(s.data, s.data + s.length), r);
            EXPECT_EQ(s.Byte(s.length), 0);
            EXPECT_EQ(IsGSensorRecord(s), i % 2 == 1);
        }
        if (n == 0) continue;
        // Played at 10 frames a second: each frame takes a record of its
        // moment, and the frames past the last record take the last.
        const uint32_t endMs = n * 50 + 1000;
        SampleCursor cursor;
        int32_t lastDue = -1;
        uint32_t strays = 0;
        for (uint32_t f = 0; f <= endMs; f += 100) {
            const int32_t k = FindDueSample(table, f, &cursor);
            const bool past = f > table.TimeAt(n - 1);
            if (k < 0 || table.TimeAt(k) > f + 50 || (!past && table.TimeAt(k) + 100 < f) ||
                (past && k != int32_t(n - 1)))
                ++strays;
            lastDue = k;
        }
        EXPECT_EQ(strays, 0u);
        EXPECT_EQ(lastDue, int32_t(n - 1));
        // A seek to the last record's time: the last of each kind.
        const SoughtSamples sought = FindSamplesAfterSeek(table, (n - 1) * 50, &cursor);
        const int32_t last = int32_t(n - 1);
        EXPECT_EQ(sought.gps, n % 2 == 1 ? last : last - 1);
        EXPECT_EQ(sought.gsensor, n == 1 ? -1 : n % 2 == 0 ? last : last - 1);
        if (n >= 2) {
            GSensorValues v;
            ASSERT_TRUE(GSensor_Decode(table.At(uint32_t(sought.gsensor)), &v));
            const uint32_t s = uint32_t(sought.gsensor) * 50 / 1000;
            EXPECT_EQ(v.minute * 60 + v.second, int(s % 3600));
        }
    }
}

// A table filled again for the next clip: the last clip's records go.
TEST(RecorderRecords, AClearedTableHoldsNothing) {
    TextSampleTable table;
    const std::vector<uint8_t> r = DriveRecord(1);
    for (int i = 0; i < 5000; ++i) table.Append(uint32_t(i), r.data(), uint32_t(r.size()));
    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.TimeAt(0), 0u);
    EXPECT_LE(table.HeldBytes(), sizeof(table));
    // Longer than any sample may be: cut to the most a sample carries.
    const std::vector<uint8_t> big(TEXT_SAMPLE_BYTES + 100, 'a');
    table.Append(7, big.data(), uint32_t(big.size()));
    EXPECT_EQ(table.At(0).length, uint32_t(TEXT_SAMPLE_BYTES));
}

TEST(RecorderRecords, DueSampleWalk) {
    struct Case {
        const char* name;
        std::vector<uint32_t> times;
        SampleCursor start;
        std::vector<uint32_t> frames;
        std::vector<int32_t> expected;
    };
    std::vector<uint32_t> every33;
    std::vector<int32_t> due33;
    for (uint32_t f = 0; f <= 429; f += 33) {
        every33.push_back(f);
        due33.push_back(f == 0 ? 0 : f <= 198 ? 1 : f <= 297 ? 2 : 3);
    }
    const Case cases[] = {
        {"four samples, a frame every 33 ms", {0, 100, 200, 300}, {}, every33, due33},
        {"jump back from 250 to 50 ms rescans, then walks on",
         {0, 100, 200, 300},
         {},
         {0, 33, 198, 250, 50, 83},
         {0, 1, 1, 2, 0, 1}},
        {"no samples", {}, {}, {0, 100}, {-1, -1}},
        {"the last sample from the frame at its very time to the clip's end",
         {0, 100, 200, 300},
         {1, 150},
         {250, 299, 300, 301, 5000},
         {2, 2, 3, 3, 3}},
        {"a single sample: due from its time on", {100}, {}, {50, 100, 133, 166}, {-1, 0, 0, 0}},
        {"cursor left at 0 by the last clip, frame before the first sample: ends, finds nothing",
         {100, 200, 300},
         {0, 40},
         {50, 60, 100},
         {-1, -1, 0}},
        {"cursor left at 1, frame before the first sample",
         {100, 200, 300},
         {1, 10},
         {20, 150},
         {-1, 0}},
        {"times that do not rise: all zero", {0, 0, 0}, {}, {0, 66, 99}, {0, 2, 2}},
        {"times that fall", {300, 200, 100}, {1, 140}, {150, 160}, {2, 2}},
        {"times that fall, the frame before the last", {300, 200, 100}, {1, 40}, {50}, {-1}},
        {"cursor beyond the count rescans", {0, 100, 200}, {7, 0}, {10}, {0}},
    };
    for (const Case& c : cases) {
        auto table = MakeTable(c.times);
        SampleCursor cursor = c.start;
        ASSERT_EQ(c.frames.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(FindDueSample(*table, c.frames[i], &cursor), c.expected[i])
                << c.name << ", frame " << c.frames[i] << " ms";
    }
}

// The first picture after a seek takes the last position sample and the
// last G-sensor record not after it, where the walk would find one record
// of either kind or start again from the first (a jump back); the walk then
// goes on from the later of the two.
TEST(RecorderRecords, SamplesAfterASeek) {
    struct Case {
        const char* name;
        std::vector<int> kinds;  // 0 position, 1 G-sensor
        std::vector<uint32_t> times;
        SampleCursor start;
        uint32_t frame;
        int32_t gps, gsensor;
        uint32_t next;  // a frame after it, walked from there
        int32_t nextDue;
    };
    const Case cases[] = {
        {"past the last sample", {0, 1, 0, 1}, {0, 500, 1000, 1500}, {1, 400}, 1966, 2, 3, 1999, 3},
        {"back in the middle", {0, 1, 0, 1}, {0, 500, 1000, 1500}, {3, 1966}, 1033, 2, 1, 1066, 2},
        {"on a G-sensor record's time",
         {0, 1, 0, 1},
         {0, 500, 1000, 1500},
         {0, 0},
         500,
         0,
         1,
         533,
         1},
        {"one kind only", {0, 0, 0}, {0, 500, 1000}, {0, 0}, 700, 1, -1, 733, 1},
        {"before the first sample", {0, 1}, {100, 500}, {1, 600}, 50, -1, -1, 66, -1},
        {"no samples", {}, {}, {}, 500, -1, -1, 533, -1},
    };
    for (const Case& c : cases) {
        auto table = MakeTable(c.times, c.kinds);
        SampleCursor cursor = c.start;
        const SoughtSamples due = FindSamplesAfterSeek(*table, c.frame, &cursor);
        EXPECT_EQ(due.gps, c.gps) << c.name;
        EXPECT_EQ(due.gsensor, c.gsensor) << c.name;
        EXPECT_EQ(FindDueSample(*table, c.next, &cursor), c.nextDue) << c.name;
    }
}

// A frame takes the records of the moment the walk finds: the recorder
// may stamp its position and its G-sensor record with one time, and the
// walk stands on one entry of such a run, so the last record of each kind
// at that time comes with it. A record ahead of the frame comes alone, as
// at distinct times.
TEST(RecorderRecords, RecordsOfTheMomentFound) {
    struct Case {
        const char* name;
        std::vector<int> kinds;  // 0 position, 1 G-sensor
        std::vector<uint32_t> times;
        SampleCursor start;
        std::vector<uint32_t> frames;
        std::vector<SoughtSamples> expected;
    };
    const Case cases[] = {
        {"position and G-sensor record at one time, the position first",
         {0, 1, 0, 1, 0, 1},
         {0, 0, 1000, 1000, 2000, 2000},
         {},
         {0, 500, 1000, 1033, 2000, 2033, 5000},
         {{0, 1}, {0, 1}, {0, 1}, {2, 3}, {2, 3}, {4, 5}, {4, 5}}},
        {"position and G-sensor record at one time, the G-sensor record first",
         {1, 0, 1, 0, 1, 0},
         {0, 0, 1000, 1000, 2000, 2000},
         {},
         {0, 500, 1000, 1033, 2000, 2033, 5000},
         {{1, 0}, {1, 0}, {1, 0}, {3, 2}, {3, 2}, {5, 4}, {5, 4}}},
        {"three records at one time, walked into from before",
         {0, 1, 0, 1, 1, 0, 1},
         {0, 0, 1000, 1000, 1000, 2000, 2000},
         {},
         {33, 1033, 1500, 2033},
         {{0, 1}, {2, 4}, {2, 4}, {5, 6}}},
        {"three records at one time, the walk standing in the middle",
         {0, 1, 0, 1, 1, 0, 1},
         {0, 0, 1000, 1000, 1000, 2000, 2000},
         {3, 990},
         {1000},
         {{2, 4}}},
        {"a moment ahead of the frame: the walk's record alone until it comes",
         {0, 0, 1, 0},
         {100, 500, 500, 1000},
         {},
         {50, 100, 133, 533},
         {{-1, -1}, {0, -1}, {1, -1}, {1, 2}}},
        {"distinct times: the walk's record",
         {0, 1, 0, 1},
         {0, 500, 1000, 1500},
         {},
         {0, 66, 600, 1033, 1600},
         {{0, -1}, {-1, 1}, {-1, 1}, {2, -1}, {-1, 3}}},
    };
    for (const Case& c : cases) {
        auto table = MakeTable(c.times, c.kinds);
        SampleCursor cursor = c.start;
        ASSERT_EQ(c.frames.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const int32_t k = FindDueSample(*table, c.frames[i], &cursor);
            const SoughtSamples due = SamplesOfMoment(*table, k, c.frames[i]);
            EXPECT_EQ(due.gps, c.expected[i].gps) << c.name << ", frame " << c.frames[i] << " ms";
            EXPECT_EQ(due.gsensor, c.expected[i].gsensor)
                << c.name << ", frame " << c.frames[i] << " ms";
        }
    }
}

// A clip whose position and G-sensor records share every whole second, in
// either order, played at the recorder's picture rates: within each second
// the pictures bring both records of that second, every picture brings one
// of each kind, and none is ahead of its picture.
TEST(RecorderRecords, RecordsSharingEachSecondAtEveryRate) {
    struct Case {
        const char* name;
        bool gsensorFirst;
        uint32_t fps;
    };
    const Case cases[] = {
        {"position first, 10 fps", false, 10}, {"position first, 15 fps", false, 15},
        {"position first, 30 fps", false, 30}, {"G-sensor first, 10 fps", true, 10},
        {"G-sensor first, 15 fps", true, 15},  {"G-sensor first, 30 fps", true, 30},
    };
    const uint32_t seconds = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> times;
        for (uint32_t s = 0; s < seconds; ++s) times.insert(times.end(), {s * 1000, s * 1000});
        std::vector<int> kinds;
        for (uint32_t i = 0; i < times.size(); ++i) kinds.push_back(int(i % 2) != c.gsensorFirst);
        auto table = MakeTable(times, kinds);
        // Per second, the records its pictures brought.
        std::vector<std::vector<int32_t>> gps(seconds), gsensor(seconds);
        std::vector<uint32_t> halfFrames, earlyFrames;  // a kind missing; a record ahead
        SampleCursor cursor;
        for (uint32_t n = 0; n < seconds * c.fps; ++n) {
            const uint32_t frame = n * 1000 / c.fps;  // the picture's time as the track keeps it
            const SoughtSamples due =
                SamplesOfMoment(*table, FindDueSample(*table, frame, &cursor), frame);
            if (due.gps < 0 || due.gsensor < 0) {
                halfFrames.push_back(frame);
                continue;
            }
            if (table->TimeAt(due.gps) > frame || table->TimeAt(due.gsensor) > frame)
                earlyFrames.push_back(frame);
            gps[frame / 1000].push_back(due.gps);
            gsensor[frame / 1000].push_back(due.gsensor);
        }
        EXPECT_EQ(halfFrames, std::vector<uint32_t>()) << "frames without both kinds";
        EXPECT_EQ(earlyFrames, std::vector<uint32_t>()) << "frames with a record ahead";
        std::vector<uint32_t> missed;  // seconds without both of their records
        for (uint32_t s = 0; s < seconds; ++s) {
            const int32_t p = int32_t(2 * s + (c.gsensorFirst ? 1 : 0));
            const int32_t g = int32_t(2 * s + (c.gsensorFirst ? 0 : 1));
            if (std::find(gps[s].begin(), gps[s].end(), p) == gps[s].end() ||
                std::find(gsensor[s].begin(), gsensor[s].end(), g) == gsensor[s].end())
                missed.push_back(s);
        }
        EXPECT_EQ(missed, std::vector<uint32_t>()) << "seconds whose records were not brought";
    }
}

// A recorder that logs both kinds at distinct times, faster than the
// pictures come: every picture keeps each kind's shown record up to date
// (never behind the latest of its kind due by the picture's time), as the
// speed dial and the date do when they take what the pictures post.
TEST(RecorderRecords, EachKindKeptUpAtRecordRatesAbovePictures) {
    struct Case {
        const char* name;
        uint32_t gpsPeriod, gpsPhase, gsensorPeriod, gsensorPhase, fps;
    };
    const Case cases[] = {
        {"both every 100 ms, 50 ms apart, 10 fps", 100, 0, 100, 50, 10},
        {"both every 100 ms, 50 ms apart, 15 fps", 100, 0, 100, 50, 15},
        {"both every 100 ms, 50 ms apart, 30 fps", 100, 0, 100, 50, 30},
        {"G-sensor first, 25 ms apart, 10 fps", 100, 25, 100, 0, 10},
        {"position each second, G-sensor every 100 ms, 10 fps", 1000, 30, 100, 0, 10},
        {"position every 50 ms, G-sensor every 200 ms, 15 fps", 50, 10, 200, 0, 15},
        {"one record a second each, 500 ms apart, 30 fps", 1000, 0, 1000, 500, 30},
    };
    const uint32_t clipMs = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<uint32_t, int>> records;  // time, kind (1 G-sensor)
        for (uint32_t t = c.gpsPhase; t < clipMs; t += c.gpsPeriod) records.push_back({t, 0});
        for (uint32_t t = c.gsensorPhase; t < clipMs; t += c.gsensorPeriod)
            records.push_back({t, 1});
        std::stable_sort(records.begin(), records.end(),
                         [](const std::pair<uint32_t, int>& a, const std::pair<uint32_t, int>& b) {
                             return a.first < b.first;
                         });
        std::vector<uint32_t> times;
        std::vector<int> kinds;
        for (const auto& r : records) times.push_back(r.first), kinds.push_back(r.second);
        auto table = MakeTable(times, kinds);
        // The latest record of a kind due by a time, or -1.
        auto latest = [&](int kind, uint32_t time) {
            int32_t found = -1;
            for (size_t i = 0; i < times.size() && times[i] <= time; ++i)
                if (kinds[i] == kind) found = int32_t(i);
            return found;
        };
        SampleCursor cursor;
        int32_t shown[2] = {-1, -1};
        std::vector<uint32_t> behind[2];
        for (uint32_t n = 0; n < clipMs * c.fps / 1000; ++n) {
            const uint32_t frame = n * 1000 / c.fps;
            const int32_t k = FindDueSample(*table, frame, &cursor);
            const SoughtSamples due = SamplesOfMoment(*table, k, frame, cursor.previousIndex);
            if (due.gps >= 0) shown[0] = due.gps;
            if (due.gsensor >= 0) shown[1] = due.gsensor;
            for (int kind = 0; kind < 2; ++kind)
                if (shown[kind] < latest(kind, frame) && behind[kind].size() < 5)
                    behind[kind].push_back(frame);
        }
        EXPECT_EQ(behind[0], std::vector<uint32_t>()) << "pictures whose position stood behind";
        EXPECT_EQ(behind[1], std::vector<uint32_t>())
            << "pictures whose G-sensor record stood behind";
    }
}

TEST(RecorderRecords, FullTableOfNonRisingTimesEnds) {
    // A table full of equal times with the frame before them: the walk from
    // every cursor position must end and find nothing.
    auto table = MakeTable(std::vector<uint32_t>(1024, 500));
    for (int32_t k = 0; k < 1024; k += 97) {
        SampleCursor cursor{k, 0};
        EXPECT_EQ(FindDueSample(*table, 100, &cursor), -1) << "cursor " << k;
    }
}

TEST(RecorderRecords, LookupTrace) {
    auto table = MakeTable({0, 100, 200, 300});
    struct Case {
        const char* name;
        uint32_t frame;
        int32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"first", 0, 0, "[0] : [0]-[100]\r\n"},
        {"middle", 150, 1, "[150] : [0]-[100]-[200]\r\n"},
        {"last", 320, 3, "[320] : [200]-[300]\r\n"},
    };
    for (const Case& c : cases) {
        char line[80];
        FormatLookupTrace(*table, c.frame, c.index, line, sizeof(line));
        EXPECT_STREQ(line, c.expected) << c.name;
    }
}

TEST(RecorderRecords, GSensorRecords) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool isRecord;
        const char* axes;     // "x y z" as the labels show them
        const char* overlay;  // date and time text
    };
    const Case cases[] = {
        {"marker at byte 0", GRecord(0, 0x7F, 0x80, 0x00, 24), true, "+2.286 -2.304 +0.000",
         "2024/03/09 14:05:59"},
        {"marker at byte 1 is read from byte 1", GRecord(1, 0x01, 0xFF, 0x10, 24), true,
         "+0.018 -0.018 +0.288", "2024/03/09 14:05:59"},
        {"negative year byte", GRecord(0, 0, 0, 0, 0xF6), true, "+0.000 +0.000 +0.000",
         "1990/03/09 14:05:59"},
        {"marker at byte 2 is no record", GRecord(2, 1, 1, 1, 24), false, "", ""},
        {"a record cut after its axes reads the rest as 0", std::vector<uint8_t>({'M', 1, 2, 3}),
         true, "+0.018 +0.036 +0.054", "2000/00/00 00:00:00"},
        {"a lone marker at byte 1", std::vector<uint8_t>({'G', 'M'}), true, "+0.000 +0.000 +0.000",
         "2000/00/00 00:00:00"},
        {"NMEA text is no record", std::vector<uint8_t>({'$', 'G', 'P', 'R', 'M', 'C'}), false, "",
         ""},
    };
    for (const Case& c : cases) {
        const OwnedSample owned = Bytes(c.bytes);
        const TextTrackSample s = owned;
        EXPECT_EQ(IsGSensorRecord(s), c.isRecord) << c.name;
        char overlay[4096];
        std::memset(overlay, 'z', sizeof(overlay));
        const uint32_t len = GSensor_FormatOverlay(s, overlay, sizeof(overlay));
        EXPECT_STREQ(overlay, c.overlay) << c.name;
        EXPECT_EQ(len, std::strlen(c.overlay)) << c.name;
        GSensorLabels labels;
        GSensorLabels::Update u;
        EXPECT_EQ(labels.Apply(s, &u), c.isRecord) << c.name;
        if (!c.isRecord) continue;
        const std::string axes =
            std::string(u.axisText[0]) + " " + u.axisText[1] + " " + u.axisText[2];
        EXPECT_EQ(axes, c.axes) << c.name;
        EXPECT_STREQ(u.dateText, c.overlay) << c.name;
    }
}

TEST(RecorderRecords, GSensorLabelsChangeOnly) {
    GSensorLabels labels;
    GSensorLabels::Update u;
    struct Step {
        const char* name;
        std::vector<uint8_t> bytes;
        bool axesChanged, timeChanged;
    };
    std::vector<uint8_t> zeroTime = GRecord(0, 0, 0, 0, 24);
    zeroTime[10] = zeroTime[11] = zeroTime[12] = 0;  // 00:00:00
    const Step steps[] = {
        {"all zero like the start values", zeroTime, false, false},
        {"new axes and time", GRecord(0, 5, 0, 0, 24), true, true},
        {"the same again", GRecord(1, 5, 0, 0, 24), false, false},
        {"one axis moves", GRecord(0, 5, 0, 1, 24), true, false},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(labels.Apply(Bytes(s.bytes), &u)) << s.name;
        EXPECT_EQ(u.axesChanged, s.axesChanged) << s.name;
        EXPECT_EQ(u.timeChanged, s.timeChanged) << s.name;
    }
}

TEST(RecorderRecords, GpsSentences) {
    struct Case {
        const char* name;
        std::string text;
        bool used;
        const char* latitude;
        const char* longitude;
        float speedKmh;
    };
    const Case cases[] = {
        {"south and east", "$GPRMC,123519,A,3723.2475,S,12702.1234,E,10.0,084.4,230394,003.1,W*6A",
         true, "-037.387458 S", "+127.035390 E", 18.52f},
        {"north and west", "$GPRMC,123519,A,3723.2475,N,12702.1234,W,0.0,0,230394,,*00", true,
         "+037.387458 N", "-127.035390 W", 0.0f},
        {"status V changes nothing", "$GPRMC,123519,V,3723.2475,N,12702.1234,E,5.0,0,230394,,",
         false, "", "", 0},
        {"empty sentence", "", false, "", "", 0},
        {"NMEA 2.3 mode field: 13 fields",
         "$GPRMC,123519,A,3723.2475,N,12702.1234,E,1.0,084.4,230394,003.1,W,A*6A", true,
         "+037.387458 N", "+127.035390 E", 1.852f},
        {"long fields are cut to ten characters",
         "$GPRMC,123519.000000,A,3723.24750000,N,12702.12340000,E,2.0000000000001", true,
         "+037.387458 N", "+127.035390 E", 3.704f},
    };
    for (const Case& c : cases) {
        GpsFix fix;
        ASSERT_EQ(Gps_Decode(Text(c.text), &fix), c.used) << c.name;
        if (!c.used) continue;
        EXPECT_STREQ(fix.latitudeText, c.latitude) << c.name;
        EXPECT_STREQ(fix.longitudeText, c.longitude) << c.name;
        EXPECT_NEAR(fix.speedKmh, c.speedKmh, 1e-4) << c.name;
    }
    EXPECT_NEAR(Gps_ToDegrees(-3723.2475), -37.387458, 1e-6);
}

TEST(RecorderRecords, GpsFieldSlots) {
    struct Case {
        const char* name;
        std::string text;
        int count;
        const char* last;  // the last slot filled
    };
    std::string many = "$GPRMC";
    for (int i = 1; i < 40; ++i) many += ",F" + std::to_string(i);
    const Case cases[] = {
        {"thirteen fields keep the first twelve", "$GPRMC,1,A,3,N,5,E,7,8,9,10,11,12", 12, "11"},
        {"forty fields", many, 12, "F11"},
        {"empty fields take slots", "$GPRMC,,V,,", 4, ""},
        {"a field of 1000 characters", "$GPRMC," + std::string(1000, '9'), 2, "9999999999"},
    };
    for (const Case& c : cases) {
        GpsFields f;
        Gps_SplitFields(Text(c.text), &f);
        EXPECT_EQ(f.count, c.count) << c.name;
        EXPECT_STREQ(f.field[f.count - 1], c.last) << c.name;
    }
    // A sample of the most bytes, without a NUL, ends at its end.
    OwnedSample full = Text(std::string(TEXT_SAMPLE_BYTES, 'a'));
    full.bytes[3] = ',';
    GpsFields f;
    Gps_SplitFields(full, &f);
    EXPECT_EQ(f.count, 2);
    EXPECT_STREQ(f.field[1], "aaaaaaaaaa");
}
