// The media source: one per open clip. It owns the clip's Stream and the
// container reader, and serialises every reader call of the player's threads
// under its lock.
#include "engine/input/source.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/input/codec_names.h"
#include "engine/input/codec_probe.h"
#include "engine/input/mp4_reader.h"
#include "engine/player_result.h"
#include "engine/platform/os.h"

// One per open clip, from Source_Open to Source_Close. It is value-initialised, so every field
// starts at zero, and Source_Close releases the stream, the reader, the lock and the index thread.
struct MediaSource {
    Stream* stream;
    // The opaque reader made by ops.open or ops.openUrl and handed back to every ops call; it
    // stays null until an open succeeds.
    void* reader;
    // The playback range set by Source_SetRange. A bound of 0 leaves that side open, and both
    // bounds are 0 when no range is set.
    uint32_t rangeStart;
    uint32_t rangeEnd;
    // Source_Close sets it to ask IndexTask to stop. The task sets indexEnded as its last act, so
    // Close can poll for it.
    std::atomic<uint32_t> indexStop;
    std::atomic<uint32_t> indexEnded;
    OsHandle indexThread;  // OS_INVALID_HANDLE: none
    // Nonzero only when the thread was really created. It guards against a second start in
    // Source_GetInfo and decides whether Source_Close waits.
    uint32_t indexStarted;
    // Stays 0 until Source_Open has created the lock, so Source_Close on a half-opened source
    // skips deleting it.
    OsLockWord lock;
    // 1 when MediaInfo reported a track of the type. Source_DropTrack clears it, and a read of an
    // absent type gives PLAYER_E_NO_TRACK; index 0 is unused.
    uint32_t present[4];  // by type 1..3
    // The reader's time of the last sample read or of the last seek, before any offset. It feeds
    // the range-end test and gives the time a newly selected track starts from.
    uint32_t lastTime[4];
    // Added to each sample time of the type on its way out; Source_AddTimeOffset changes it.
    uint32_t offset[4];
    // Filled by Source_ProbeContainer. A null entry means the container lacks that call, and each
    // caller checks it first.
    ReaderOps ops;
};

namespace {

// Stores the reader even on failure, so Source_Open nulls src->reader itself before closing.
int32_t Mp4Open(void** reader, Stream* stream) {
    Mp4Reader* r = nullptr;
    int32_t rc = Mp4Reader_Create(&r, stream);
    *reader = r;
    return rc;
}
void Mp4Close(void* r) { Mp4Reader_Destroy(static_cast<Mp4Reader*>(r)); }
// Parses the boxes, then rejects a clip whose tracks all have empty tables: two tracks with 0
// samples each give PLAYER_E_UNSUPPORTED_FILE.
int32_t Mp4GetInfo(void* r, MediaInfo* info) {
    Mp4Reader* reader = static_cast<Mp4Reader*>(r);
    int32_t rc = Mp4Reader_ParseTopLevel(reader, info);
    if (rc < 0) return rc;
    // Tracks whose tables hold no sample (a fragmented file keeps its samples
    // in movie fragments, which the reader does not read) leave nothing to
    // play.
    uint32_t tracks = Mp4Reader_TrackCount(reader), samples = 0;
    for (uint32_t i = 0; i < tracks; ++i) {
        uint32_t n = 0;
        // Each track with a nonzero count adds one, so samples counts tracks that have samples,
        // not samples.
        if (Mp4Reader_TrackAt(reader, i, nullptr, &n, nullptr)) samples += n != 0;
    }
    // A file with no tracks at all is passed on with the parser's own result.
    return tracks && !samples ? PLAYER_E_UNSUPPORTED_FILE : rc;
}
int32_t Mp4Read(void* r, MediaSample* s) {
    return Mp4Reader_ReadSample(static_cast<Mp4Reader*>(r), s);
}
bool Mp4Seek(void* r, uint32_t* p, uint32_t a) {
    return Mp4Reader_Seek(static_cast<Mp4Reader*>(r), p, a);
}
bool Mp4SeekDir(void* r, uint32_t* p, uint32_t a) {
    return Mp4Reader_SeekDirection(static_cast<Mp4Reader*>(r), p, a);
}
bool Mp4SeekText(void* r, uint32_t* p, uint32_t a) {
    return Mp4Reader_SeekByText(static_cast<Mp4Reader*>(r), p, a);
}
bool Mp4SeekTrack(void* r, uint32_t* p, uint32_t t) {
    return Mp4Reader_SeekTrack(static_cast<Mp4Reader*>(r), p, t);
}
bool Mp4Select(void* r, uint32_t i, uint32_t time, uint32_t t) {
    return Mp4Reader_SelectTrack(static_cast<Mp4Reader*>(r), i, time, t);
}
bool Mp4DecoderConfig(void* r, uint32_t t, const uint8_t** data, uint32_t* length) {
    return Mp4Reader_DecoderConfig(static_cast<Mp4Reader*>(r), t, data, length);
}
bool Mp4DropTrack(void* r, uint32_t t) {
    return Mp4Reader_DropTrack(static_cast<Mp4Reader*>(r), t);
}

// Zeroing first leaves null every op the MP4 reader does not set. An MP4 source therefore never
// starts an index thread and takes the generic start-position and progress paths.
void InstallMp4(ReaderOps* ops) {
    std::memset(ops, 0, sizeof *ops);
    ops->open = Mp4Open;
    ops->close = Mp4Close;
    ops->getInfo = Mp4GetInfo;
    ops->readSample = Mp4Read;
    ops->seekTime = Mp4Seek;
    ops->seekFrame = Mp4SeekDir;
    ops->seekText = Mp4SeekText;
    ops->seekTrack = Mp4SeekTrack;
    ops->selectTrack = Mp4Select;
    ops->decoderConfig = Mp4DecoderConfig;
    ops->dropTrack = Mp4DropTrack;
}

// Types 1..3 are the indices of present, lastTime and offset; calls that take any other type
// ignore it.
bool ValidType(uint32_t type) { return type >= TRACK_TYPE_AUDIO && type <= TRACK_TYPE_TEXT; }

int32_t OpenStream(SourceOpenWords* w, Stream** out) {
    // A memory block is only ever given as the URL word with its size; a
    // file name is always opened as a file, whatever the size word holds.
    if (w->url) return Stream_CreateFile(out, w->url, w->size, 0);
    if (!w->name) return PLAYER_E_FILE_NOT_FOUND;
    return Stream_CreateFile(out, w->name, 0, 0);
}

// Runs on its own thread, started by Source_GetInfo. It takes one index step a second until
// stopped, or until a step fails with anything other than PLAYER_E_NOT_YET.
uint32_t IndexTask(void* arg) {
    MediaSource* src = static_cast<MediaSource*>(arg);
    while (!src->indexStop.load()) {
        int32_t rc = src->ops.makeIndexStep(src->reader, 0);
        if (rc < 0 && rc != PLAYER_E_NOT_YET) break;
        OS_Sleep(1000);
    }
    OS_Sleep(10);
    // The flag is raised last, so Source_Close, which polls it, deletes the source only after the
    // task is done with it.
    src->indexEnded.store(1);
    return 0;
}

}  // namespace

namespace {

// A big-endian 32-bit read, the byte order of box headers: bytes 00 00 00 18 give 24.
uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The 16 bytes at pos (zeros past the end of the file): from the head when
// they lie in it, else through a cursor of their own.
bool BytesAt(Stream* stream, const uint8_t* head, uint32_t got, uint64_t pos, uint8_t out[16]) {
    std::memset(out, 0, 16);
    // The head serves only when a full 8-byte header lies in it. Bytes beyond it stay zero, so a
    // header near the head's end reads a zero largesize.
    if (pos < got && got - pos >= 8) {
        std::memcpy(out, head + pos, got - pos < 16 ? got - pos : 16);
        return true;
    }
    const uint64_t size = Stream_GetSize(stream);
    // Needs 8 bytes of file from pos and a position the 32-bit cursor seek can take.
    if (size < 8 || pos > size - 8 || pos > UINT32_MAX) return false;
    uint32_t cursor;
    if (Stream_OpenCursor(stream, &cursor, 0) < 0) return false;
    const bool read = Stream_Seek(stream, cursor, uint32_t(pos)) >= 0 &&
                      Stream_Read(stream, cursor, out, 16) >= 8;
    Stream_CloseCursor(stream, cursor);
    return read;
}

// Boxes that may stand before an MP4 file's first box of substance:
// padding (free, skip), QuickTime's room for a 64-bit size (wide), and a
// writer's own extensions (uuid).
bool Leading(const uint8_t* type) {
    return !std::memcmp(type, "free", 4) || !std::memcmp(type, "skip", 4) ||
           !std::memcmp(type, "wide", 4) || !std::memcmp(type, "uuid", 4);
}

}  // namespace

// Picks the container from its leading boxes and installs the matching ops. Only MP4 is
// recognised, so any other layout is PLAYER_E_UNSUPPORTED_FILE.
PlayerResult Source_ProbeContainer(Stream* stream, ReaderOps* ops) {
    uint8_t head[4096];
    std::memset(head, 0, sizeof head);
    int32_t got = Stream_ReadHead(stream, head, sizeof head);
    // When the head read fails on a file too small for one box header, the file is reported as
    // unsupported rather than with the read's error.
    if (got < 0) return Stream_GetSize(stream) < 8 ? PLAYER_E_UNSUPPORTED_FILE : got;
    if (got < 8) return PLAYER_E_UNSUPPORTED_FILE;
    // The first box of substance is ftyp, mdat or moov; only the boxes
    // that may lead are walked past to it.
    uint64_t pos = 0;
    uint8_t box[16];
    while (BytesAt(stream, head, uint32_t(got), pos, box)) {
        const uint8_t* type = box + 4;
        if (!std::memcmp(type, "ftyp", 4) || !std::memcmp(type, "mdat", 4) ||
            !std::memcmp(type, "moov", 4)) {
            InstallMp4(ops);
            return 0;
        }
        if (!Leading(type)) break;
        // Example: a leading free box of size 8 at 0 moves pos to 8, where an ftyp is then found.
        uint64_t size = Be32(box);
        // A size of 1 means the 64-bit size follows the type, in bytes 8..15.
        if (size == 1) size = uint64_t(Be32(box + 8)) << 32 | Be32(box + 12);
        if (size < 8) break;                 // 0 runs to the end: nothing follows it
        if (size > UINT64_MAX - pos) break;  // a size that would wrap the position
        pos += size;
    }
    return PLAYER_E_UNSUPPORTED_FILE;
}

// Opens the stream, probes the container, opens the reader, then creates the lock. Every failure
// goes through Source_Close, which skips a reader or lock still zero.
PlayerResult Source_Open(MediaSource** out, SourceOpenWords* words) {
    *out = nullptr;
    MediaSource* src = new (std::nothrow) MediaSource();
    if (!src) return PLAYER_E_OUT_OF_MEMORY;
    src->indexThread = OS_INVALID_HANDLE;
    src->lock = 0;
    int32_t rc = OpenStream(words, &src->stream);
    if (rc < 0) {
        Source_Close(src);
        return rc;
    }
    rc = Source_ProbeContainer(src->stream, &src->ops);
    if (rc < 0) {
        Source_Close(src);
        return rc;
    }
    // For files the size word is overwritten with the stream's size, so the caller learns it; a
    // URL keeps the size it was given.
    if (!words->url) words->size = Stream_GetSize(src->stream);
    if (src->ops.open)
        rc = src->ops.open(&src->reader, src->stream);
    else if (src->ops.openUrl)
        rc = src->ops.openUrl(&src->reader, words);
    else
        rc = PLAYER_E_UNSUPPORTED_FUNCTION;
    if (rc < 0) {
        src->reader = nullptr;
        Source_Close(src);
        return rc;
    }
    // The lock comes last, so no earlier failure path has a lock to release.
    src->lock = OS_CreateLock();
    if (src->lock == OS_INVALID_HANDLE) {
        src->lock = 0;
        Source_Close(src);
        return PLAYER_E_OUT_OF_MEMORY;
    }
    *out = src;
    return 0;
}

// Order matters: the index thread calls into the reader, so it stops before the reader closes. The
// reader, made on the stream, closes before the stream.
void Source_Close(MediaSource* src) {
    if (!src) return;
    // Only a thread that was started is waited for.
    if (src->indexStarted) {
        src->indexStop.store(1);
        while (!src->indexEnded.load()) OS_Sleep(10);
        OS_CloseThread(src->indexThread);
        src->indexThread = OS_INVALID_HANDLE;
    }
    if (src->reader && src->ops.close) src->ops.close(src->reader);
    if (src->lock) OS_DeleteLock(src->lock);
    Stream_Close(src->stream);
    delete src;
}

// Must run before any read: it fills present, without which every read gives PLAYER_E_NO_TRACK. It
// also starts the index thread at most once.
PlayerResult Source_GetInfo(MediaSource* src, MediaInfo* info) {
    if (!src->ops.getInfo) return PLAYER_E_UNSUPPORTED_FUNCTION;
    int32_t rc = src->ops.getInfo(src->reader, info);
    if (rc < 0) return rc;
    // Fills in defaults for the values the reader left at 0.
    if (info->bufferingTime == 0) info->bufferingTime = 1000;
    src->present[TRACK_TYPE_AUDIO] = info->audioCount != 0;
    src->present[TRACK_TYPE_VIDEO] = info->videoCount != 0;
    src->present[TRACK_TYPE_TEXT] = info->textCount != 0;
    for (uint32_t i = 0; i < info->audioCount && i < MEDIAINFO_MAX_AUDIO; ++i) {
        AudioTrackInfo& a = info->audio[i];
        if (a.maxSampleSize == 0)
            a.maxSampleSize = a.sampleRate / 4 < 8192 ? a.sampleRate / 4 : 8192;
        if (a.duration == 0) a.duration = info->duration;
    }
    for (uint32_t i = 0; i < info->videoCount && i < MEDIAINFO_MAX_VIDEO; ++i) {
        VideoTrackInfo& v = info->video[i];
        if (v.maxSampleSize == 0) {
            // Half the pixel count, at most 0x28000 (163840), taken in 64 bits: 640x480 gives
            // 153600, and 1280x720 is capped.
            uint64_t s = uint64_t(v.width) * v.height / 2;
            v.maxSampleSize = s < 0x28000 ? uint32_t(s) : 0x28000;
        }
        if (v.duration == 0) v.duration = info->duration;
        v.codec = FourCC_ToUpper(v.codec);
    }
    if (src->ops.makeIndexStep && !src->indexStarted) {
        src->indexStop.store(0);
        src->indexEnded.store(0);
        src->indexThread =
            OS_CreateThread("ReaderMakeIndex", IndexTask, src, OS_PRIORITY_NORMAL, 1024, 0);
        src->indexStarted = src->indexThread != OS_INVALID_HANDLE;
    }
    return 0;
}

// A reader with its own start op decides. Otherwise position 0 needs no seek, and any other
// position is an inexact time seek.
PlayerResult Source_SetStartPosition(MediaSource* src, uint32_t* position) {
    if (src->ops.startPosition) return src->ops.startPosition(src->reader, position);
    if (*position == 0) return 0;
    if (!Source_SeekTime(src, position, 0)) return PLAYER_E_RANDOM_ACCESS;
    return 0;
}

// A type outside 1..3 returns 0 and leaves the sample untouched.
PlayerResult Source_ReadSample(MediaSource* src, MediaSample* sample) {
    uint32_t type = sample->type;
    if (!ValidType(type)) return 0;
    OS_Lock(src->lock);
    int32_t rc;
    if (!src->present[type] || !src->ops.readSample) {
        rc = PLAYER_E_NO_TRACK;
    } else if (src->rangeEnd && src->lastTime[type] > src->rangeEnd) {
        rc = PLAYER_E_END_OF_STREAM;
    } else {
        rc = src->ops.readSample(src->reader, sample);
        if (rc >= 0) {
            // lastTime keeps the reader's time before the offset, so the range test above works in
            // the reader's time.
            src->lastTime[type] = sample->time;
            sample->time += src->offset[type];
        }
    }
    // Copied under the lock, since the range may change once it is released.
    const uint32_t rangeEnd = src->rangeEnd;
    OS_Unlock(src->lock);
    // The sample is tested again with its offset added: with rangeEnd 10000, a time of 9900 and an
    // offset of 200, the read still gives end of stream.
    if (rc >= 0 && rangeEnd && rangeEnd < sample->time) return PLAYER_E_END_OF_STREAM;
    return rc;
}

namespace {

// Range test shared by the seeks, under the source lock (the range is set
// from the application's thread): true when the seek should go ahead.
bool ClampToRange(MediaSource* src, uint32_t* position) {
    // Example: with range 5000..9000, position 3000 becomes 5000 and the seek goes ahead, while
    // 9500 is refused.
    if (src->rangeStart && *position < src->rangeStart) {
        *position = src->rangeStart;
        return true;
    }
    return !(src->rangeEnd && *position > src->rangeEnd);
}

void SetAllLastTimes(MediaSource* src, uint32_t t) {
    for (uint32_t type = 1; type <= 3; ++type) src->lastTime[type] = t;
}

}  // namespace

// exact goes to the reader as given.
bool Source_SeekTime(MediaSource* src, uint32_t* position, uint32_t exact) {
    OsLockGuard g(src->lock);
    if (!ClampToRange(src, position)) return false;
    bool rc = false;
    if (src->ops.seekTime) {
        rc = src->ops.seekTime(src->reader, position, exact);
        // A landing at or past the range end wraps to the range start, and the second seek is
        // exact (1).
        if (src->rangeEnd && *position >= src->rangeEnd) {
            *position = src->rangeStart;
            rc = src->ops.seekTime(src->reader, position, 1);
        }
    }
    // Set even when the reader refused, to the position as it now stands.
    SetAllLastTimes(src, *position);
    return rc;
}

bool Source_SeekFrame(MediaSource* src, uint32_t* position, uint32_t direction) {
    OsLockGuard g(src->lock);
    if (!ClampToRange(src, position)) return false;
    bool rc = src->ops.seekFrame && src->ops.seekFrame(src->reader, position, direction);
    SetAllLastTimes(src, *position);
    return rc;
}

// Unlike the other seeks, applies no range clamp.
bool Source_Reposition(MediaSource* src, uint32_t* position, uint32_t arg) {
    OS_Lock(src->lock);
    bool rc = src->ops.seekText && src->ops.seekText(src->reader, position, arg);
    SetAllLastTimes(src, *position);
    OS_Unlock(src->lock);
    return rc;
}

bool Source_SeekTrack(MediaSource* src, uint32_t* position, uint32_t type) {
    OsLockGuard g(src->lock);
    if (!ClampToRange(src, position)) return false;
    bool rc = src->ops.seekTrack && src->ops.seekTrack(src->reader, position, type);
    // Updates only this type's time.
    if (ValidType(type)) src->lastTime[type] = *position;
    return rc;
}

void Source_DropTrack(MediaSource* src, uint32_t type) {
    if (!src || !ValidType(type)) return;
    OsLockGuard g(src->lock);
    // Cleared first, so reads of the type stop even when the reader has no drop op.
    src->present[type] = 0;
    if (src->ops.dropTrack) src->ops.dropTrack(src->reader, type);
}

// Answers true when the reader has no selection op or the type is invalid. The new track starts at
// the time last read or sought for that type.
bool Source_SelectTrack(MediaSource* src, uint32_t index, uint32_t type) {
    if (!src->ops.selectTrack || !ValidType(type)) return true;
    OS_Lock(src->lock);
    bool rc = src->ops.selectTrack(src->reader, index, src->lastTime[type], type);
    OS_Unlock(src->lock);
    return rc;
}

PlayerResult Source_CanReopenText(MediaSource*, uint32_t, void*) { return 0; }

bool Source_GetDecoderConfig(MediaSource* src, uint32_t type, const uint8_t** data,
                             uint32_t* length) {
    if (!src || !src->ops.decoderConfig || !ValidType(type)) return false;
    OsLockGuard g(src->lock);
    return src->ops.decoderConfig(src->reader, type, data, length);
}

// Uses the reader's own progress when it has one. Otherwise readPercent is the available share of
// the file, and fillPercent is the bytes available past the read head against a tenth of the bytes
// still missing: size 1000, avail 500 and head 450 give 50, r 50 and 100.
PlayerResult Source_GetProgress(MediaSource* src, SourceProgress* p) {
    std::memset(p, 0, sizeof *p);
    if (src->ops.progress) {
        src->ops.progress(src->reader, p);
        return 1;
    }
    uint32_t size = Stream_GetSize(src->stream);
    uint32_t avail = Stream_GetAvailable(src->stream);
    uint32_t head = Stream_TellHead(src->stream);
    p->readPercent = size ? uint32_t(uint64_t(avail) * 100 / size) : 100;
    uint32_t r = uint32_t(double(size - (avail < size ? avail : size)) * 0.1);
    // When nothing is missing, r is 0 and the fill counts as 100.
    p->fillPercent = r ? uint32_t(double(avail > head ? avail - head : 0) * 100 / r) : 100;
    return 1;
}

PlayerResult Source_Control(MediaSource* src, uint32_t code) {
    if (!src->ops.control) return 0;
    OS_Lock(src->lock);
    int32_t rc = src->ops.control(src->reader, code);
    OS_Unlock(src->lock);
    return rc;
}

// set 0 clears the range. Otherwise the new range is stored, and a seek to its start follows only
// when force is given or both audio and video last lay before start.
PlayerResult Source_SetRange(MediaSource* src, uint32_t start, uint32_t end, uint32_t set,
                             uint32_t force) {
    // The player's threads read the range and the offsets under the lock.
    OsLockGuard g(src->lock);
    if (!set) {
        src->rangeStart = src->rangeEnd = 0;
        return 1;
    }
    src->rangeStart = start;
    src->rangeEnd = end;
    uint32_t later = src->lastTime[TRACK_TYPE_AUDIO] > src->lastTime[TRACK_TYPE_VIDEO]
                         ? src->lastTime[TRACK_TYPE_AUDIO]
                         : src->lastTime[TRACK_TYPE_VIDEO];
    // Example: with start 5000 and audio last at 6000, playback goes on where it is.
    if (later >= start && !force) return 1;
    if (src->ops.seekTime) {
        uint32_t pos = start;
        bool moved = src->ops.seekTime(src->reader, &pos, 0);
        if (moved && end && pos >= end) {
            pos = start;
            moved = src->ops.seekTime(src->reader, &pos, 1);
        }
        // A seek the reader refused left it where it was, and so the times.
        if (moved) SetAllLastTimes(src, pos);
    }
    return 1;
}

// ms 0 resets the offset and any other value adds to it, a negative one through unsigned
// wraparound: 5000 plus -2000 gives 3000.
PlayerResult Source_AddTimeOffset(MediaSource* src, int32_t ms, uint32_t type) {
    if (!ValidType(type)) return 1;
    OsLockGuard g(src->lock);
    if (ms == 0)
        src->offset[type] = 0;
    else
        src->offset[type] += uint32_t(ms);
    return 1;
}

// Opens a stream and reader of its own just for the MediaInfo, then closes both. No source is
// made, and the defaults of Source_GetInfo are not applied.
PlayerResult Source_ProbeFileInfo(SourceOpenWords* words, MediaInfo* info) {
    Stream* stream = nullptr;
    int32_t rc = OpenStream(words, &stream);
    if (rc < 0) return rc;
    ReaderOps ops;
    rc = Source_ProbeContainer(stream, &ops);
    if (rc >= 0) {
        if (!ops.open || !ops.getInfo) {
            rc = PLAYER_E_UNSUPPORTED_FUNCTION;
        } else {
            void* reader = nullptr;
            rc = ops.open(&reader, stream);
            if (rc >= 0) {
                rc = ops.getInfo(reader, info);
                if (ops.close) ops.close(reader);
            }
        }
    }
    Stream_Close(stream);
    return rc;
}

// True when text begins with one of the two prefixes; a shorter text fails at its terminator
// before anything past it is read.
bool Source_IsHttpUrl(const char16_t* text) {
    if (!text) return false;
    auto begins = [&](const char* p) {
        for (size_t i = 0; p[i]; ++i)
            if (text[i] != char16_t(p[i])) return false;
        return true;
    };
    return begins("http://") || begins("httpm://");
}

// Returns null for a null source, and takes the reader without the source lock.
void* Source_GetReader(MediaSource* src) { return src ? src->reader : nullptr; }
