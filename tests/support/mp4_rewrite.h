// Legal rewrites of an intact MP4 or QuickTime clip, for tests that hold a
// rewrite against the clip it came from. The clip is read into a model (each
// track's samples with their place, size, times and sync flags, its sample
// description, edit list and headers), and written out again in a form
// drawn from a seed: other header versions, durations and time scales,
// other chunking, interleaving and box order, padding boxes, other sample
// size and chunk offset tables, QuickTime sound entries of version 0, 1 or
// 2, an edit list, a zero-length last sample, or a track's last samples
// dropped with every table made to agree. The same seed and clip give the
// same rewrite, and its description names each form it took.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/mp4_boxes.h"
#include "tests/support/mp4_mutator.h"

namespace mp4rewrite {

using Bytes = std::vector<uint8_t>;
using mp4box::Box;

// One sample as read from the source tables: offset and size locate its bytes in Clip::file, dts
// is the running sum of the earlier samples' durations, and sync stays true for every sample when
// the track has no stss.
struct Sample {
    size_t offset = 0;
    uint32_t size = 0;
    uint64_t dts = 0;       // media time scale
    uint32_t duration = 0;  // media time scale
    int64_t cts = 0;        // composition offset, media time scale
    bool sync = true;
};

// Only duration and media time are kept; Moov writes every entry back with a rate of 1.0.
struct EditEntry {
    uint64_t duration;  // movie time scale
    int64_t mediaTime;  // media time scale; -1: an empty edit
};

// One trak of the model; the three *Rest fields are copied byte for byte and Moov appends each
// after the boxes it rebuilds, so their content survives every rewrite.
struct Track {
    uint32_t id = 0;
    std::string handler;    // "vide", "soun", ...
    Bytes tkhd;             // the track header's payload, as found
    Bytes mdiaRest;         // the media's boxes but its header and its minf, whole
    Bytes minfRest;         // the minf's boxes but its sample tables, whole
    Bytes trakRest;         // the track's boxes but its header, edits and media, whole
    Bytes stsd;             // the sample descriptions' payload
    uint16_t language = 0;  // the media header's packed language
    uint32_t timescale = 0;
    bool hasStss = false, hasCtts = false;
    std::vector<EditEntry> edits;
    std::vector<Sample> samples;
    uint32_t chunkSize = 1;  // samples per chunk as written (the first run)

    // Where the table writes the last sample as lasting 0, how long it
    // lasts: the headers still give the track's whole length.
    uint32_t unwrittenLast = 0;

    // Adds unwrittenLast so a track whose last sample is written as lasting 0 keeps its length:
    // durations 1024, 1024, 0 with unwrittenLast 1024 give 3072.
    uint64_t MediaDuration() const {
        uint64_t d = unwrittenLast;
        for (const Sample& s : samples) d += s.duration;
        return d;
    }
};

// The whole file is kept because Write copies each sample's bytes out of it by Sample::offset.
struct Clip {
    Bytes file;
    Bytes ftyp;      // whole, or empty
    Bytes moovRest;  // the movie's boxes but its header and tracks, whole
    uint32_t movieTimescale = 0;
    std::vector<Track> tracks;
};

namespace detail {

// Big-endian, high word first, from two 32-bit reads.
inline uint64_t Get64(const Bytes& f, size_t at) {
    return uint64_t(mp4box::Get32(f, at)) << 32 | mp4box::Get32(f, at + 4);
}

// Big-endian; only the low 16 bits of v are written.
inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// No bounds check: callers pass ranges taken from parsed boxes.
inline Bytes Slice(const Bytes& f, size_t from, size_t end) {
    return Bytes(f.begin() + long(from), f.begin() + long(end));
}

inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// The whole boxes of `parent` but those of the types named.
inline Bytes ChildrenBut(const Bytes& f, const Box& parent, std::vector<const char*> leave) {
    // Each kept child is copied whole, header included, in its original order.
    Bytes out;
    for (const Box& c : parent.children) {
        bool skip = false;
        for (const char* t : leave) skip = skip || c.Is(t);
        if (!skip) Append(out, Slice(f, c.at, c.End()));
    }
    return out;
}

// A table's entries: count at payload + 4, entries after it.
inline uint32_t Count(const Bytes& f, const Box* b) {
    // A missing table, or one too short to hold version, flags and count, reads as having no
    // entries.
    return b && b->Payload() + 8 <= b->End() ? mp4box::Get32(f, b->Payload() + 4) : 0;
}

// Fills t from one trak in a fixed order: headers, kept boxes, edits, sizes, chunk offsets,
// placement of samples in chunks, then times, composition offsets and sync flags; false when a
// required box is missing or the tables do not place and time every sample.
inline bool ReadTrack(const Bytes& f, const Box& trak, Track* t) {
    const Box* tkhd = trak.Child("tkhd");
    const Box* mdia = trak.Child("mdia");
    const Box* mdhd = mdia ? mdia->Child("mdhd") : nullptr;
    const Box* hdlr = mdia ? mdia->Child("hdlr") : nullptr;
    const Box* minf = mdia ? mdia->Child("minf") : nullptr;
    const Box* stbl = minf ? minf->Child("stbl") : nullptr;
    if (!tkhd || !mdhd || !hdlr || !stbl) return false;
    t->tkhd = Slice(f, tkhd->Payload(), tkhd->End());
    // The first payload byte is the version; version 1 has 64-bit creation and modification times,
    // which moves the track id from 12 to 20.
    const bool tv1 = f[tkhd->Payload()] == 1;
    t->id = mp4box::Get32(f, tkhd->Payload() + (tv1 ? 20 : 12));
    // The hdlr payload holds version and flags, four pre-defined bytes, then the four-byte handler
    // type.
    t->handler =
        std::string(f.begin() + long(hdlr->Payload() + 8), f.begin() + long(hdlr->Payload() + 12));
    const bool mv1 = f[mdhd->Payload()] == 1;
    t->timescale = mp4box::Get32(f, mdhd->Payload() + (mv1 ? 20 : 12));
    // The packed language is the top 16 bits of the word after the duration: at 20 in version 0
    // and 32 in version 1, where times and duration are 64-bit.
    t->language = uint16_t(mp4box::Get32(f, mdhd->Payload() + (mv1 ? 32 : 20)) >> 16);
    t->mdiaRest = ChildrenBut(f, *mdia, {"mdhd", "minf"});
    t->minfRest = ChildrenBut(f, *minf, {"stbl"});
    // Edits are left out here because Moov writes them again from t->edits.
    t->trakRest = ChildrenBut(f, trak, {"tkhd", "edts", "mdia"});
    const Box* stsd = stbl->Child("stsd");
    if (!stsd) return false;
    t->stsd = Slice(f, stsd->Payload(), stsd->End());
    if (const Box* elst = trak.Find("edts", "elst")) {
        const bool v1 = f[elst->Payload()] == 1;
        for (uint32_t i = 0, n = Count(f, elst); i < n; ++i) {
            // Version 1 entries are 20 bytes (64-bit duration and media time, then the rate),
            // version 0 entries 12; the 32-bit media time is sign-extended so an empty edit of -1
            // stays -1.
            const size_t at = elst->Payload() + 8 + i * (v1 ? 20 : 12);
            if (v1)
                t->edits.push_back({Get64(f, at), int64_t(Get64(f, at + 8))});
            else
                t->edits.push_back({mp4box::Get32(f, at), int32_t(mp4box::Get32(f, at + 4))});
        }
    }
    // Sizes.
    std::vector<uint32_t> sizes;
    if (const Box* stsz = stbl->Child("stsz")) {
        // A nonzero constant size gives every sample that size and no table follows; otherwise the
        // per-sample sizes start at payload + 12.
        const uint32_t constant = mp4box::Get32(f, stsz->Payload() + 4);
        const uint32_t n = mp4box::Get32(f, stsz->Payload() + 8);
        for (uint32_t i = 0; i < n; ++i)
            sizes.push_back(constant ? constant : mp4box::Get32(f, stsz->Payload() + 12 + 4 * i));
    } else if (const Box* stz2 = stbl->Child("stz2")) {
        // The field size sits in the last byte of the word at payload + 4; any value other than 4
        // or 8 is read as 16.
        const uint32_t bits = f[stz2->Payload() + 7];
        const uint32_t n = mp4box::Get32(f, stz2->Payload() + 8);
        for (uint32_t i = 0; i < n; ++i) {
            const size_t at = stz2->Payload() + 12;
            if (bits == 4)
                sizes.push_back(i % 2 ? f[at + i / 2] & 15 : f[at + i / 2] >> 4);
            else if (bits == 8)
                sizes.push_back(f[at + i]);
            else
                sizes.push_back(uint32_t(f[at + 2 * i]) << 8 | f[at + 2 * i + 1]);
        }
    } else {
        return false;
    }
    // Chunk offsets.
    std::vector<uint64_t> chunks;
    // When both tables are present, stco is used.
    if (const Box* stco = stbl->Child("stco")) {
        for (uint32_t i = 0, n = Count(f, stco); i < n; ++i)
            chunks.push_back(mp4box::Get32(f, stco->Payload() + 8 + 4 * i));
    } else if (const Box* co64 = stbl->Child("co64")) {
        for (uint32_t i = 0, n = Count(f, co64); i < n; ++i)
            chunks.push_back(Get64(f, co64->Payload() + 8 + 8 * i));
    } else {
        return false;
    }
    // Samples of each chunk.
    const Box* stsc = stbl->Child("stsc");
    // Each 12-byte stsc entry gives a 1-based first chunk and its samples per chunk; a run lasts
    // up to the next entry's first chunk, and the last one up to the final chunk.
    const uint32_t runs = Count(f, stsc);
    t->samples.resize(sizes.size());
    size_t s = 0;
    for (uint32_t r = 0; r < runs; ++r) {
        const size_t at = stsc->Payload() + 8 + 12 * r;
        const uint32_t first = mp4box::Get32(f, at), per = mp4box::Get32(f, at + 4);
        const uint32_t last =
            r + 1 < runs ? mp4box::Get32(f, at + 12) : uint32_t(chunks.size()) + 1;
        if (r == 0) t->chunkSize = per;
        // With runs (1, 3) and (3, 1) over four chunks, chunks 1 and 2 hold three samples each and
        // chunks 3 and 4 one each; a chunk number past the offset table ends the run.
        for (uint32_t c = first; c < last && c <= chunks.size(); ++c) {
            uint64_t off = chunks[c - 1];
            // Samples in a chunk lie back to back, so each one's offset is the chunk's offset plus
            // the sizes before it.
            for (uint32_t k = 0; k < per && s < sizes.size(); ++k, ++s) {
                t->samples[s].offset = size_t(off);
                t->samples[s].size = sizes[s];
                off += sizes[s];
            }
        }
    }
    // The model is refused when the chunk tables place fewer samples than the size table lists;
    // extra slots are ignored.
    if (s != sizes.size()) return false;
    // Times.
    const Box* stts = stbl->Child("stts");
    uint64_t dts = 0;
    s = 0;
    // stts holds count and delta pairs; a missing stts counts as empty, so any track with samples
    // fails the check below.
    for (uint32_t i = 0, n = Count(f, stts); i < n; ++i) {
        const uint32_t count = mp4box::Get32(f, stts->Payload() + 8 + 8 * i);
        const uint32_t delta = mp4box::Get32(f, stts->Payload() + 12 + 8 * i);
        for (uint32_t k = 0; k < count && s < t->samples.size(); ++k, ++s) {
            t->samples[s].dts = dts;
            t->samples[s].duration = delta;
            dts += delta;
        }
    }
    if (s != t->samples.size()) return false;
    // Version 1 offsets are read as signed, version 0 offsets as unsigned; samples past the table
    // keep an offset of 0.
    if (const Box* ctts = stbl->Child("ctts")) {
        t->hasCtts = true;
        const bool v1 = f[ctts->Payload()] == 1;
        s = 0;
        for (uint32_t i = 0, n = Count(f, ctts); i < n; ++i) {
            const uint32_t count = mp4box::Get32(f, ctts->Payload() + 8 + 8 * i);
            const uint32_t off = mp4box::Get32(f, ctts->Payload() + 12 + 8 * i);
            for (uint32_t k = 0; k < count && s < t->samples.size(); ++k, ++s)
                t->samples[s].cts = v1 ? int64_t(int32_t(off)) : int64_t(off);
        }
    }
    // With an stss, only the 1-based sample numbers it lists are sync; numbers out of range are
    // skipped.
    if (const Box* stss = stbl->Child("stss")) {
        t->hasStss = true;
        for (Sample& x : t->samples) x.sync = false;
        for (uint32_t i = 0, n = Count(f, stss); i < n; ++i) {
            const uint32_t k = mp4box::Get32(f, stss->Payload() + 8 + 4 * i);
            if (k >= 1 && k <= t->samples.size()) t->samples[k - 1].sync = true;
        }
    }
    return true;
}

}  // namespace detail

// The model of an intact clip; false when its boxes are not those of one.
inline bool Read(const Bytes& file, Clip* clip) {
    // False when there is no moov with an mvhd, when any trak cannot be read, or when there is no
    // trak at all.
    clip->file = file;
    const std::vector<Box> top = mp4box::Parse(file);
    const Box* moov = mp4box::Top(top, "moov");
    const Box* mvhd = moov ? moov->Child("mvhd") : nullptr;
    if (!mvhd) return false;
    if (const Box* ftyp = mp4box::Top(top, "ftyp"))
        clip->ftyp = detail::Slice(file, ftyp->at, ftyp->End());
    clip->movieTimescale =
        mp4box::Get32(file, mvhd->Payload() + (file[mvhd->Payload()] == 1 ? 20 : 12));
    // Other movie-level boxes, such as user data, are kept and written after the tracks.
    clip->moovRest = detail::ChildrenBut(file, *moov, {"mvhd", "trak"});
    for (const Box& b : moov->children) {
        if (!b.Is("trak")) continue;
        Track t;
        if (!detail::ReadTrack(file, b, &t)) return false;
        clip->tracks.push_back(std::move(t));
    }
    return !clip->tracks.empty();
}

// ---- the forms of a rewrite

enum class HeaderDuration { kAsIs, kZero, kAllOnes };
// kInterleaved orders chunks by start time, kTrackByTrack keeps the tracks in file order, and
// kTracksReversed puts the last track's chunks first.
enum class Layout { kInterleaved, kTrackByTrack, kTracksReversed };
enum class SizeTable { kStsz, kStz2_4, kStz2_8, kStz2_16 };

// One rewrite's choices, made by Draw and carried out by Write; every per-track vector is indexed
// like Clip::tracks.
struct Form {
    bool moovFirst = true;
    bool version1 = false;  // 64-bit movie, track and media headers
    HeaderDuration movieDuration = HeaderDuration::kAsIs;
    HeaderDuration trackDuration = HeaderDuration::kAsIs;  // every tkhd
    HeaderDuration mediaDuration = HeaderDuration::kAsIs;  // every mdhd
    uint32_t movieTimescale = 0;                           // 0: as found
    std::vector<uint32_t> timescales;                      // per track; 0: as found
    std::vector<uint32_t> chunkSizes;                      // per track: samples a chunk
    Layout layout = Layout::kInterleaved;
    bool gaps = false;                 // bytes of no sample between the chunks
    // Each entry is "kind@place"; top0 follows the ftyp, top1 always lies between the moov and the
    // mdat, whichever comes first, and top2 ends the file.
    std::vector<std::string> padding;  // "free@top0" and so on, as placed
    std::vector<SizeTable> sizes;      // per track
    bool co64 = false;
    int soundEntryVersion = -1;  // -1: as found; 0, 1, 2: QuickTime's
    bool identityEdit = false;   // an edit list over the whole track, where none is
    int zeroLastTrack = -1;      // the track whose last sample lasts 0
    int dropTrack = -1;          // the track whose last samples are dropped
    uint32_t dropCount = 0;

    std::string Describe() const;
};

inline const char* Name(HeaderDuration d) {
    return d == HeaderDuration::kZero ? "0" : d == HeaderDuration::kAllOnes ? "all ones" : "as is";
}

// Meant for a test's log, so the chunk sizes and size tables are always named, one per track.
inline std::string Form::Describe() const {
    std::string s = moovFirst ? "moov first" : "moov last";
    if (version1) s += "; version-1 headers";
    if (movieDuration != HeaderDuration::kAsIs)
        s += std::string("; movie duration ") + Name(movieDuration);
    if (trackDuration != HeaderDuration::kAsIs)
        s += std::string("; track durations ") + Name(trackDuration);
    if (mediaDuration != HeaderDuration::kAsIs)
        s += std::string("; media durations ") + Name(mediaDuration);
    if (movieTimescale) s += "; movie time scale " + std::to_string(movieTimescale);
    for (size_t i = 0; i < timescales.size(); ++i)
        if (timescales[i])
            s += "; trak " + std::to_string(i + 1) + " time scale " + std::to_string(timescales[i]);
    s += "; chunks of";
    for (uint32_t c : chunkSizes) s += " " + std::to_string(c);
    s += layout == Layout::kInterleaved    ? ", interleaved"
         : layout == Layout::kTrackByTrack ? ", track by track"
                                           : ", tracks reversed";
    if (gaps) s += ", with gaps";
    for (const std::string& p : padding) s += "; " + p;
    const char* sz[] = {"stsz", "stz2 4-bit", "stz2 8-bit", "stz2 16-bit"};
    s += ";";
    for (SizeTable t : sizes) s += std::string(" ") + sz[int(t)];
    if (co64) s += "; co64";
    if (soundEntryVersion >= 0)
        s += "; QuickTime sound entry v" + std::to_string(soundEntryVersion);
    if (identityEdit) s += "; edit list over the whole track";
    if (zeroLastTrack >= 0)
        s += "; trak " + std::to_string(zeroLastTrack + 1) + " last sample lasts 0";
    if (dropTrack >= 0)
        s += "; trak " + std::to_string(dropTrack + 1) + " less its last " +
             std::to_string(dropCount);
    return s;
}

// The names of the forms a rewrite took, for counting.
inline std::vector<std::string> FormNames(const Form& f) {
    // One name per form, with no track numbers, so that counts over many seeds show which forms
    // were covered; padding is named by its kind alone and each size table only once.
    std::vector<std::string> n;
    n.push_back(f.moovFirst ? "moov first" : "moov last");
    if (f.version1) n.push_back("version-1 headers");
    if (f.movieDuration != HeaderDuration::kAsIs)
        n.push_back(std::string("movie duration ") + Name(f.movieDuration));
    if (f.trackDuration != HeaderDuration::kAsIs)
        n.push_back(std::string("track duration ") + Name(f.trackDuration));
    if (f.mediaDuration != HeaderDuration::kAsIs)
        n.push_back(std::string("media duration ") + Name(f.mediaDuration));
    if (f.movieTimescale) n.push_back("movie time scale " + std::to_string(f.movieTimescale));
    for (uint32_t t : f.timescales)
        if (t) n.push_back("media time scale " + std::to_string(t));
    n.push_back(f.layout == Layout::kInterleaved    ? "interleaved"
                : f.layout == Layout::kTrackByTrack ? "track by track"
                                                    : "tracks reversed");
    if (f.gaps) n.push_back("gaps between chunks");
    for (const std::string& p : f.padding) n.push_back(p.substr(0, p.find('@')) + " box");
    const char* sz[] = {"stsz", "stz2 4-bit", "stz2 8-bit", "stz2 16-bit"};
    for (SizeTable t : f.sizes)
        if (std::find(n.begin(), n.end(), sz[int(t)]) == n.end()) n.push_back(sz[int(t)]);
    n.push_back(f.co64 ? "co64" : "stco");
    if (f.soundEntryVersion >= 0)
        n.push_back("QuickTime sound entry v" + std::to_string(f.soundEntryVersion));
    if (f.identityEdit) n.push_back("edit list added");
    if (f.zeroLastTrack >= 0) n.push_back("zero-length last sample");
    if (f.dropTrack >= 0) n.push_back("last samples dropped");
    return n;
}

namespace detail {

// v * to / from when it is whole; false when it is not.
inline bool Rescale(uint64_t v, uint32_t from, uint32_t to, uint64_t* out) {
    // The product is taken in 128 bits so that a 64-bit time times a 32-bit scale cannot overflow;
    // 1001 from 30000 to 60000 gives 2002, while 1024 from 44100 to 48000 is not whole and is
    // refused.
    const unsigned __int128 x = (unsigned __int128)v * to;
    if (x % from) return false;
    *out = uint64_t(x / from);
    return true;
}

// Every time of the track whole in the new scale.
inline bool FitsScale(const Track& t, uint32_t to) {
    // Decode times need no check, being sums of durations that fit; the same holds for
    // unwrittenLast, which is a sample's duration.
    uint64_t dummy;
    for (const Sample& s : t.samples)
        if (!Rescale(s.duration, t.timescale, to, &dummy) ||
            !Rescale(uint64_t(s.cts < 0 ? -s.cts : s.cts), t.timescale, to, &dummy))
            return false;
    // Media times of 0 and -1 stay as they are under any scale.
    for (const EditEntry& e : t.edits)
        if (e.mediaTime > 0 && !Rescale(uint64_t(e.mediaTime), t.timescale, to, &dummy))
            return false;
    return true;
}

// Edit durations are the only movie-scale times the model keeps; header durations are computed
// again with rounding, so they need not be whole.
inline bool FitsMovieScale(const Clip& c, uint32_t to) {
    uint64_t dummy;
    for (const Track& t : c.tracks)
        for (const EditEntry& e : t.edits)
            if (!Rescale(e.duration, c.movieTimescale, to, &dummy)) return false;
    return true;
}

// An MPEG-4 sound entry of any QuickTime version: its fields, and its esds
// wherever it lies (among its boxes, or inside its wave box).
struct SoundFields {
    // version stays -1 unless the first entry is an mp4a with an esds; IsMp4a depends on that.
    int version = -1;
    uint32_t channels = 0, rate = 0;  // rate in Hz
    Bytes esds;                       // whole
    Bytes others;                     // its other boxes but wave, whole
};

inline SoundFields ReadSoundEntry(const Track& t) {
    SoundFields s;
    const Bytes& d = t.stsd;
    // The stsd payload opens with version, flags and entry count, so the first entry starts at
    // byte 8 and only that entry is read.
    const size_t e = 8;
    if (t.handler != "soun" || d.size() < e + 36 || std::memcmp(&d[e + 4], "mp4a", 4) != 0)
        return s;
    const size_t end = e + mp4box::Get32(d, e);
    // The version is the 16-bit field 16 bytes into the entry; the entry's own fields end 36, 52
    // or 72 bytes from its start for versions 0, 1 and 2.
    const int version = int(mp4box::Get32(d, e + 16) >> 16);
    const size_t own = version == 0 ? e + 36 : version == 1 ? e + 52 : e + 72;
    if (version > 2 || end > d.size() || own > end) return s;
    s.channels = mp4box::Get32(d, e + 24) >> 16;
    // The rate is stored in 16.16 fixed point; only its whole part is kept.
    s.rate = mp4box::Get32(d, e + 32) >> 16;
    if (version == 2) {
        // Version 2 stores the rate as a 64-bit float and the channels as 32 bits, at 40 and 48.
        uint64_t bits = Get64(d, e + 40);
        double hz;
        std::memcpy(&hz, &bits, 8);
        s.rate = uint32_t(hz);
        s.channels = mp4box::Get32(d, e + 48);
    }
    // An esds found directly or inside a wave box is kept; every other box is gathered into
    // others, and the wave box's other contents are not kept.
    for (const Box& b : mp4box::Parse(d, own, end, false)) {
        if (b.Is("esds")) {
            s.esds = Slice(d, b.at, b.End());
        } else if (b.Is("wave")) {
            for (const Box& w : mp4box::Parse(d, b.Payload(), b.End(), false))
                if (w.Is("esds")) s.esds = Slice(d, w.at, w.End());
        } else {
            Append(s.others, Slice(d, b.at, b.End()));
        }
    }
    if (!s.esds.empty()) s.version = version;
    return s;
}

inline uint32_t SoundRate(const Track& t) { return ReadSoundEntry(t).rate; }

inline bool IsMp4a(const Track& t) { return ReadSoundEntry(t).version >= 0; }

}  // namespace detail

// The seed of a clip's n-th rewrite, the same in every test.
inline uint64_t SeedOf(uint32_t n) { return 0x5EED0000ull + n; }

// The track type each track of the clip is read as (1 sound, 2 video, 3
// data; the readers pick the first track of a type), 0 for others.
inline std::vector<uint32_t> TypesOf(const Clip& c) {
    // Handlers soun, vide, soun and text give 1, 2, 0 and 3: any handler but sound or video counts
    // as data, and only the first track of each type gets it.
    std::vector<uint32_t> types;
    bool seen[4] = {};
    for (const Track& t : c.tracks) {
        uint32_t type = t.handler == "soun" ? 1u : t.handler == "vide" ? 2u : 3u;
        if (seen[type]) type = 0;
        if (type) seen[type] = true;
        types.push_back(type);
    }
    return types;
}

// A form drawn from the seed, for the clip.
inline Form Draw(const Clip& clip, uint64_t seed) {
    // Every choice comes from one sequence in a fixed order, so adding, removing or reordering a
    // draw changes every later choice for every seed.
    mp4mutate::Random r(seed);
    Form f;
    f.moovFirst = r.Below(2);
    f.version1 = r.Below(3) == 0;
    // kAsIs is listed twice, so half the draws keep a header's duration.
    const HeaderDuration d[] = {HeaderDuration::kAsIs, HeaderDuration::kAsIs, HeaderDuration::kZero,
                                HeaderDuration::kAllOnes};
    f.movieDuration = d[r.Below(4)];
    f.trackDuration = d[r.Below(4)];
    f.mediaDuration = d[r.Below(4)];
    if (r.Below(2)) {
        const uint32_t scales[] = {1, 600, 1000, 90000, 30001};
        const uint32_t pick = scales[r.Below(5)];
        // A scale is taken only where every edit duration stays whole; the draw is spent either
        // way.
        if (detail::FitsMovieScale(clip, pick)) f.movieTimescale = pick;
    }
    f.timescales.assign(clip.tracks.size(), 0);
    f.chunkSizes.assign(clip.tracks.size(), 0);
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const Track& t = clip.tracks[i];
        if (r.Below(2)) {
            // Twice the track's own scale is always whole; a pick equal to the current scale
            // counts as no change.
            std::vector<uint32_t> scales = {1, 600, 90000, 30001, 48000, t.timescale * 2};
            if (uint32_t rate = detail::SoundRate(t); t.handler == "soun" && rate)
                scales.push_back(rate);
            const uint32_t pick = scales[r.Below(scales.size())];
            if (pick != t.timescale && detail::FitsScale(t, pick)) f.timescales[i] = pick;
        }
        const uint32_t n = uint32_t(t.samples.size());
        // Both random entries are drawn before the pick, whichever is chosen; the choices are one
        // per chunk, two, 1 to 16, 1 to n, or the whole track in one chunk.
        const uint32_t choices[] = {1, 2, 1 + r.Below(16), 1 + r.Below(n ? n : 1), n ? n : 1};
        f.chunkSizes[i] = choices[r.Below(5)];
    }
    f.layout = Layout(r.Below(3));
    f.gaps = r.Below(4) == 0;
    const char* kinds[] = {"free", "skip", "wide", "uuid"};
    const char* places[] = {"top0", "top1", "top2", "moov", "trak", "mdia", "minf", "stbl"};
    // Up to three padding boxes, each with a random kind and place.
    for (uint32_t n = r.Below(4); n > 0; --n)
        f.padding.push_back(std::string(kinds[r.Below(4)]) + "@" + places[r.Below(8)]);
    f.co64 = r.Below(3) == 0;
    bool mp4a = false;
    for (const Track& t : clip.tracks) mp4a = mp4a || detail::IsMp4a(t);
    if (mp4a && r.Below(3) == 0) f.soundEntryVersion = int(r.Below(3));
    bool edits = false;
    for (const Track& t : clip.tracks) edits = edits || !t.edits.empty();
    // An identity edit is drawn only when no track already has an edit list.
    f.identityEdit = !edits && r.Below(5) == 0;
    // A zero-length last sample where no edit list says how long the track
    // is (GStreamer writes one so).
    if (r.Below(6) == 0 && !f.identityEdit) {
        // The track picked must have no edit list, or no track is changed.
        const int k = int(r.Below(clip.tracks.size()));
        if (clip.tracks[k].edits.empty()) f.zeroLastTrack = k;
    }
    // A 10-sample video track has keepMin 5 and drops 1 to 4; a 9-sample sound track has keepMin 3
    // and drops 1 to 5, so the track always keeps more than keepMin samples.
    if (r.Below(4) == 0) {
        // A sound track keeps from a third of its samples up; others, half.
        const int k = int(r.Below(clip.tracks.size()));
        const uint32_t n = uint32_t(clip.tracks[k].samples.size());
        const uint32_t keepMin = clip.tracks[k].handler == "soun" ? n / 3 : n / 2;
        if (n > keepMin + 1) {
            f.dropTrack = k;
            f.dropCount = 1 + r.Below(n - keepMin - 1);
        }
    }
    // Each track's sizes as stsz or stz2, in a wider field than the draw
    // asks for where they do not fit it.
    for (const Track& t : clip.tracks) {
        uint32_t largest = 0;
        for (const Sample& s : t.samples) largest = std::max(largest, s.size);
        const uint32_t pick = r.Below(5);
        // Picks 0 and 1 give stsz, and 2, 3 and 4 give the 4-, 8- and 16-bit stz2.
        SizeTable table = pick < 2 ? SizeTable::kStsz : SizeTable(pick - 1);
        const uint32_t limit[] = {0xFFFFFFFFu, 15, 255, 65535};
        // The field widens until the largest size fits: 300 drawn as 4-bit becomes 16-bit, and
        // 70000 falls back to stsz.
        while (table != SizeTable::kStsz && largest > limit[int(table)])
            table = table == SizeTable::kStz2_16 ? SizeTable::kStsz : SizeTable(int(table) + 1);
        f.sizes.push_back(table);
    }
    return f;
}

namespace detail {

inline Bytes MakeBox(const char* type, const Bytes& payload) {
    Bytes b;
    // The 32-bit size counts the 8-byte header.
    mp4box::Put32(b, uint32_t(payload.size() + 8));
    b.insert(b.end(), type, type + 4);
    Append(b, payload);
    return b;
}

inline Bytes FullBox(const char* type, uint8_t version, uint32_t flags, const Bytes& rest) {
    Bytes p;
    // The version goes in the top byte and the flags in the low 24 bits.
    mp4box::Put32(p, uint32_t(version) << 24 | flags);
    Append(p, rest);
    return MakeBox(type, p);
}

// A uuid box gets a 16-byte extended type, a wide box has no payload, and the others get 4 to 32
// filler bytes from seedish: index 1 placed in "moov" gives 17, hence 21 bytes.
inline Bytes Padding(const std::string& kind, uint32_t seedish) {
    Bytes p;
    if (kind == "uuid") {
        for (int i = 0; i < 16; ++i) p.push_back(uint8_t(0xA0 + i));
    }
    if (kind != "wide")
        for (uint32_t i = 0; i < 4 + seedish % 29; ++i) p.push_back(uint8_t(i * 7));
    return MakeBox(kind.c_str(), p);
}

inline void PadAt(const Form& f, const std::string& place, Bytes& to) {
    // Every entry for the place is appended, in the order the form lists them.
    for (size_t i = 0; i < f.padding.size(); ++i) {
        const std::string& p = f.padding[i];
        const size_t at = p.find('@');
        if (p.substr(at + 1) != place) continue;
        std::string kind = p.substr(0, at);
        // QuickTime's wide box belongs before the media data; inside the
        // movie a free box stands in for it.
        if (kind == "wide" && place.rfind("top", 0) != 0) kind = "free";
        Append(to, Padding(kind, uint32_t(i * 13 + place.size())));
    }
}

inline uint64_t HeaderValue(HeaderDuration d, uint64_t real, bool v1) {
    if (d == HeaderDuration::kZero) return 0;
    // All ones fills the field's full width: 64 bits in version 1 headers, 32 otherwise.
    if (d == HeaderDuration::kAllOnes) return v1 ? ~uint64_t(0) : 0xFFFFFFFFu;
    return real;
}

inline void PutTime(Bytes& b, uint64_t v, bool v1) {
    // In version 0 the value is cut to 32 bits.
    if (v1)
        mp4box::Put64(b, v);
    else
        mp4box::Put32(b, uint32_t(v));
}

inline void PutMatrix(Bytes& b) {
    // The unity matrix in 16.16 and 2.30 fixed point.
    const uint32_t m[] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (uint32_t v : m) mp4box::Put32(b, v);
}

// The sound entry rewritten as QuickTime's of `version`, the esds inside a
// wave box for versions 1 and 2.
inline Bytes SoundEntry(const Track& t, int version) {
    // Returns a whole stsd payload with one mp4a entry, laid out so ReadSoundEntry finds its own
    // fields ending at 36, 52 or 72 bytes and its rate at the same offsets.
    const SoundFields f = ReadSoundEntry(t);
    const uint32_t channels = f.channels;
    const uint32_t rate = f.rate << 16;
    Bytes children = f.esds;
    Append(children, f.others);
    Bytes body;
    // Six reserved bytes, then the data reference index, version, revision and vendor.
    for (int i = 0; i < 6; ++i) body.push_back(0);
    Put16(body, 1);  // data reference
    Put16(body, uint32_t(version));
    Put16(body, 0);
    mp4box::Put32(body, 0);
    if (version == 2) {
        // Version 2's own fields come to 72 bytes from the entry's start, which the 72 written
        // here records; the rate goes in as a 64-bit float at 40 and the channels at 48.
        Put16(body, 3);
        Put16(body, 16);
        Put16(body, 0xFFFE);
        Put16(body, 0);
        mp4box::Put32(body, 0x00010000);
        mp4box::Put32(body, 72);
        double hz = double(rate >> 16);
        uint64_t bits;
        std::memcpy(&bits, &hz, 8);
        mp4box::Put64(body, bits);
        mp4box::Put32(body, channels);
        mp4box::Put32(body, 0x7F000000);
        mp4box::Put32(body, 0);
        mp4box::Put32(body, 0);
        mp4box::Put32(body, 0);
        mp4box::Put32(body, 1024);
    } else {
        // Versions 0 and 1 keep 16-bit channels and a 16.16 rate; version 1 adds four 32-bit
        // fields, making 52 bytes.
        Put16(body, channels);
        Put16(body, 16);
        Put16(body, version == 1 ? 0xFFFE : 0);
        Put16(body, 0);
        mp4box::Put32(body, rate);
        if (version == 1) {
            mp4box::Put32(body, 1024);
            mp4box::Put32(body, 0);
            mp4box::Put32(body, 2 * channels);
            mp4box::Put32(body, 2);
        }
    }
    if (version == 0) {
        Append(body, children);
    } else {
        // For versions 1 and 2, the wave box holds an frma naming mp4a, a small mp4a box, the esds
        // and an 8-byte zero terminator; the other boxes follow the wave box.
        Bytes wave;
        Append(wave, MakeBox("frma", Bytes{'m', 'p', '4', 'a'}));
        Append(wave, MakeBox("mp4a", Bytes{0, 0, 0, 0}));
        Append(wave, f.esds);
        Append(wave, Bytes(8, 0));  // the terminator
        Append(body, MakeBox("wave", wave));
        Append(body, f.others);
    }
    Bytes out;
    // Version and flags 0 and an entry count of 1.
    mp4box::Put32(out, 0);
    mp4box::Put32(out, 1);
    Append(out, MakeBox("mp4a", body));
    return out;
}

// A track after its drop, zero-length last sample, rescaling and edit changes; chunk offsets are
// counted from the start of the mdat payload, and Stbl adds the base.
struct Written {
    Track track;                              // as written: scale, samples, edits
    std::vector<std::vector<size_t>> chunks;  // sample indices of each chunk
    std::vector<uint64_t> chunkOffsets;
};

// Writes the sample tables of ws[index]; every chunk offset gets base added, and a track with no
// size-table choice gets stsz.
inline Bytes Stbl(const Form& f, size_t index, const Written& w, const Bytes& stsd, uint64_t base) {
    const Track& t = w.track;
    const SizeTable sizes = index < f.sizes.size() ? f.sizes[index] : SizeTable::kStsz;
    Bytes out;
    Bytes sd = stsd;
    out = MakeBox("stsd", sd);
    PadAt(f, "stbl", out);
    // stts
    Bytes p;
    // Equal durations in a row share one run: 1024, 1024, 0 give (2, 1024) and (1, 0).
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (const Sample& s : t.samples) {
        if (!runs.empty() && runs.back().second == s.duration)
            runs.back().first++;
        else
            runs.push_back({1, s.duration});
    }
    mp4box::Put32(p, uint32_t(runs.size()));
    for (auto& r : runs) {
        mp4box::Put32(p, r.first);
        mp4box::Put32(p, r.second);
    }
    Append(out, FullBox("stts", 0, 0, p));
    // Version 1 is used only when some offset is negative; each offset is written as 32-bit two's
    // complement.
    if (t.hasCtts) {
        bool negative = false;
        std::vector<std::pair<uint32_t, int64_t>> cr;
        for (const Sample& s : t.samples) {
            negative = negative || s.cts < 0;
            if (!cr.empty() && cr.back().second == s.cts)
                cr.back().first++;
            else
                cr.push_back({1, s.cts});
        }
        p.clear();
        mp4box::Put32(p, uint32_t(cr.size()));
        for (auto& r : cr) {
            mp4box::Put32(p, r.first);
            mp4box::Put32(p, uint32_t(r.second));
        }
        Append(out, FullBox("ctts", negative ? 1 : 0, 0, p));
    }
    // Written only where the source had an stss; it lists the 1-based numbers of the kept samples
    // that are sync.
    if (t.hasStss) {
        p.clear();
        uint32_t n = 0;
        Bytes list;
        for (size_t i = 0; i < t.samples.size(); ++i)
            if (t.samples[i].sync) {
                mp4box::Put32(list, uint32_t(i + 1));
                ++n;
            }
        mp4box::Put32(p, n);
        Append(p, list);
        Append(out, FullBox("stss", 0, 0, p));
    }
    // stsc
    p.clear();
    // A new entry starts only where the chunk size changes: 10 samples in chunks of 4 give (1, 4)
    // and (3, 2), each with description 1.
    std::vector<std::pair<uint32_t, uint32_t>> sc;  // first chunk, samples
    for (size_t c = 0; c < w.chunks.size(); ++c)
        if (sc.empty() || sc.back().second != w.chunks[c].size())
            sc.push_back({uint32_t(c + 1), uint32_t(w.chunks[c].size())});
    mp4box::Put32(p, uint32_t(sc.size()));
    for (auto& r : sc) {
        mp4box::Put32(p, r.first);
        mp4box::Put32(p, r.second);
        mp4box::Put32(p, 1);
    }
    Append(out, FullBox("stsc", 0, 0, p));
    // sizes
    p.clear();
    if (sizes == SizeTable::kStsz) {
        // A track of equal sizes gets one constant and no table; an empty track gets constant 0
        // and count 0.
        bool same = !t.samples.empty();
        for (const Sample& s : t.samples) same = same && s.size == t.samples[0].size;
        mp4box::Put32(p, same ? t.samples[0].size : 0);
        mp4box::Put32(p, uint32_t(t.samples.size()));
        if (!same)
            for (const Sample& s : t.samples) mp4box::Put32(p, s.size);
        Append(out, FullBox("stsz", 0, 0, p));
    } else {
        const uint32_t bits = sizes == SizeTable::kStz2_4   ? 4
                              : sizes == SizeTable::kStz2_8 ? 8
                                                            : 16;
        // The reserved bytes are zero and the field size fills the low byte.
        mp4box::Put32(p, bits);  // 24 reserved bits, the field size
        mp4box::Put32(p, uint32_t(t.samples.size()));
        for (size_t i = 0; i < t.samples.size(); ++i) {
            const uint32_t v = t.samples[i].size;
            // Even samples start a new byte in its high nibble and odd ones fill the low nibble;
            // an odd count leaves the last low nibble 0, matching ReadTrack.
            if (bits == 4) {
                if (i % 2 == 0)
                    p.push_back(uint8_t(v << 4));
                else
                    p.back() |= uint8_t(v);
            } else if (bits == 8) {
                p.push_back(uint8_t(v));
            } else {
                Put16(p, v);
            }
        }
        Append(out, FullBox("stz2", 0, 0, p));
    }
    p.clear();
    mp4box::Put32(p, uint32_t(w.chunkOffsets.size()));
    // stco keeps only the low 32 bits of each offset.
    for (uint64_t o : w.chunkOffsets) {
        if (f.co64)
            mp4box::Put64(p, o + base);
        else
            mp4box::Put32(p, uint32_t(o + base));
    }
    Append(out, FullBox(f.co64 ? "co64" : "stco", 0, 0, p));
    return MakeBox("stbl", out);
}

// With edits, the track's length is their summed duration; without, the media length is converted
// and rounded half up: 1001 at 30000 in a 600 scale gives 20.
inline uint64_t TrackMovieDuration(const Track& t, uint32_t movieScale) {
    if (!t.edits.empty()) {
        uint64_t d = 0;
        for (const EditEntry& e : t.edits) d += e.duration;
        return d;
    }
    // Rounded to the nearest tick, as writers do.
    return t.timescale ? (t.MediaDuration() * movieScale + t.timescale / 2) / t.timescale : 0;
}

inline Bytes Moov(const Clip& c, const Form& f, const std::vector<Written>& ws, uint32_t movieScale,
                  uint64_t base) {
    const bool v1 = f.version1;
    Bytes out;
    uint64_t movieDur = 0;
    // The movie lasts as long as its longest track, and the next track id is one past the highest
    // written.
    uint32_t nextId = 1;
    for (const Written& w : ws) {
        movieDur = std::max(movieDur, TrackMovieDuration(w.track, movieScale));
        nextId = std::max(nextId, w.track.id + 1);
    }
    Bytes p;
    // The movie header: zero creation and modification times, scale, duration, rate and volume of
    // 1.0, reserved bytes, the matrix, pre-defined bytes, then the next track id.
    PutTime(p, 0, v1);
    PutTime(p, 0, v1);
    mp4box::Put32(p, movieScale);
    PutTime(p, HeaderValue(f.movieDuration, movieDur, v1), v1);
    mp4box::Put32(p, 0x00010000);
    Put16(p, 0x0100);
    for (int i = 0; i < 10; ++i) p.push_back(0);
    PutMatrix(p);
    for (int i = 0; i < 24; ++i) p.push_back(0);
    mp4box::Put32(p, nextId);
    Append(out, FullBox("mvhd", v1, 0, p));
    PadAt(f, "moov", out);
    for (size_t i = 0; i < ws.size(); ++i) {
        const Track& t = ws[i].track;
        const Track& orig = c.tracks[i];
        Bytes trak;
        // tkhd: flags, width and height as found.
        const bool ov1 = orig.tkhd[0] == 1;
        // The source header's fields after its duration begin 36 bytes in for version 1 and 24 for
        // version 0; layer, volume, matrix and size are copied from there whatever version is
        // written.
        const size_t tail = ov1 ? 4 + 8 + 8 + 4 + 4 + 8 : 4 + 4 + 4 + 4 + 4 + 4;
        p.clear();
        PutTime(p, 0, v1);
        PutTime(p, 0, v1);
        mp4box::Put32(p, t.id);
        mp4box::Put32(p, 0);
        PutTime(p, HeaderValue(f.trackDuration, TrackMovieDuration(t, movieScale), v1), v1);
        p.insert(p.end(), orig.tkhd.begin() + long(tail), orig.tkhd.end());
        const uint32_t flags = mp4box::Get32(orig.tkhd, 0) & 0xFFFFFF;
        Append(trak, FullBox("tkhd", v1, flags, p));
        PadAt(f, "trak", trak);
        if (!t.edits.empty()) {
            p.clear();
            mp4box::Put32(p, uint32_t(t.edits.size()));
            for (const EditEntry& e : t.edits) {
                PutTime(p, e.duration, v1);
                // Version 0 keeps the low 32 bits of the media time, so -1 stays all ones.
                PutTime(p, v1 ? uint64_t(e.mediaTime) : uint64_t(uint32_t(e.mediaTime)), v1);
                mp4box::Put32(p, 0x00010000);
            }
            Append(trak, MakeBox("edts", FullBox("elst", v1, 0, p)));
        }
        Bytes mdia;
        p.clear();
        PutTime(p, 0, v1);
        PutTime(p, 0, v1);
        mp4box::Put32(p, t.timescale);
        PutTime(p, HeaderValue(f.mediaDuration, t.MediaDuration(), v1), v1);
        Put16(p, t.language);
        Put16(p, 0);
        Append(mdia, FullBox("mdhd", v1, 0, p));
        // The media's other boxes, such as its handler, follow the rebuilt header.
        Append(mdia, orig.mdiaRest);
        PadAt(f, "mdia", mdia);
        // The minf's kept boxes come first, then padding, then the new sample tables.
        Bytes minf = orig.minfRest;
        PadAt(f, "minf", minf);
        // Only an mp4a entry with an esds is rewritten; other descriptions go out as found.
        const Bytes stsd = f.soundEntryVersion >= 0 && IsMp4a(orig)
                               ? SoundEntry(orig, f.soundEntryVersion)
                               : orig.stsd;
        Append(minf, Stbl(f, i, ws[i], stsd, base));
        Append(mdia, MakeBox("minf", minf));
        Append(trak, MakeBox("mdia", mdia));
        Append(trak, orig.trakRest);
        Append(out, MakeBox("trak", trak));
    }
    Append(out, c.moovRest);
    return MakeBox("moov", out);
}

}  // namespace detail

// What a rewrite holds: the file, and the samples each track keeps (the
// first `kept[i]` of track i).
struct Rewrite {
    // Tests compare only the first kept[i] samples of track i against the source.
    Bytes file;
    Form form;
    std::vector<size_t> kept;
};

// The clip written out in the form.
inline Rewrite Write(const Clip& c, const Form& f) {
    // Changes each track's model, cuts it into chunks, lays the chunks out into an mdat, then
    // writes the moov with offsets that point into it.
    Rewrite out;
    out.form = f;
    const uint32_t movieScale = f.movieTimescale ? f.movieTimescale : c.movieTimescale;
    std::vector<detail::Written> ws(c.tracks.size());
    for (size_t i = 0; i < c.tracks.size(); ++i) {
        Track t = c.tracks[i];
        uint64_t editEnd = 0;  // the dropped track's edit, cut: in the movie's new time scale
        if (int(i) == f.dropTrack) {
            // Draw keeps dropCount below the sample count.
            t.samples.resize(t.samples.size() - f.dropCount);
            // An edit that reached past the samples kept ends with them
            // (rounded up to the movie's time scale as written); others stay.
            if (t.edits.size() == 1 && t.edits[0].mediaTime >= 0 && t.timescale) {
                const uint64_t left = t.MediaDuration() - uint64_t(t.edits[0].mediaTime);
                editEnd = (left * movieScale + t.timescale - 1) / t.timescale;
            }
        }
        // The duration moves into unwrittenLast, so MediaDuration and the headers still give the
        // full length.
        if (int(i) == f.zeroLastTrack && !t.samples.empty()) {
            t.unwrittenLast = t.samples.back().duration;
            t.samples.back().duration = 0;
        }
        // Rescaled times.
        const uint32_t to =
            i < f.timescales.size() && f.timescales[i] ? f.timescales[i] : t.timescale;
        // Rescale's results go unchecked, since Draw only picks scales that FitsScale accepts;
        // decode times are sums of whole durations and so are whole too.
        if (to != t.timescale) {
            for (Sample& s : t.samples) {
                uint64_t v = 0;
                detail::Rescale(s.dts, t.timescale, to, &v);
                s.dts = v;
                detail::Rescale(s.duration, t.timescale, to, &v);
                s.duration = uint32_t(v);
                detail::Rescale(uint64_t(s.cts < 0 ? -s.cts : s.cts), t.timescale, to, &v);
                s.cts = s.cts < 0 ? -int64_t(v) : int64_t(v);
            }
            for (EditEntry& e : t.edits)
                if (e.mediaTime > 0) {
                    uint64_t v = 0;
                    detail::Rescale(uint64_t(e.mediaTime), t.timescale, to, &v);
                    e.mediaTime = int64_t(v);
                }
            // last starts at the old value, so it stays unchanged if the new one is not whole.
            uint64_t last = t.unwrittenLast;
            detail::Rescale(t.unwrittenLast, t.timescale, to, &last);
            t.unwrittenLast = uint32_t(last);
            t.timescale = to;
        }
        // Draw only picks a movie scale that FitsMovieScale accepts; v starts at the old duration.
        for (EditEntry& e : t.edits) {
            uint64_t v = e.duration;
            detail::Rescale(e.duration, c.movieTimescale, movieScale, &v);
            e.duration = v;
        }
        // Only shortens the edit, never lengthens it.
        if (editEnd) t.edits[0].duration = std::min(t.edits[0].duration, editEnd);
        // An edit over the whole track, where its length is whole in the
        // movie's time scale.
        uint64_t whole = 0;
        // Where a track's length is not whole in the movie's scale, it gets no edit and the
        // description's flag is turned off.
        if (f.identityEdit && t.edits.empty() && t.timescale &&
            detail::Rescale(t.MediaDuration(), t.timescale, movieScale, &whole))
            t.edits.push_back({whole, 0});
        else if (f.identityEdit && t.edits.empty())
            out.form.identityEdit = false;
        // The last chunk may be short: 10 samples at 4 a chunk give {0..3}, {4..7}, {8, 9}.
        const uint32_t per = std::max<uint32_t>(1, f.chunkSizes[i]);
        for (size_t s = 0; s < t.samples.size(); s += per) {
            std::vector<size_t> chunk;
            for (size_t k = s; k < std::min(t.samples.size(), s + per); ++k) chunk.push_back(k);
            ws[i].chunks.push_back(chunk);
        }
        out.kept.push_back(t.samples.size());
        ws[i].track = std::move(t);
    }
    // The order of the chunks in the media data.
    struct Ref {
        size_t track, chunk;
        // Seconds as a double, so chunks of tracks with different scales compare.
        double start;
    };
    std::vector<Ref> order;
    for (size_t i = 0; i < ws.size(); ++i)
        for (size_t k = 0; k < ws[i].chunks.size(); ++k) {
            const Track& t = ws[i].track;
            // An empty track has no chunks, so every chunk here has a first sample.
            const double start =
                t.timescale ? double(t.samples[ws[i].chunks[k][0]].dts) / t.timescale : 0;
            order.push_back({i, k, start});
        }
    // The sort is stable, so ties keep track order and each track's chunks stay in time order;
    // kTrackByTrack needs no sort, since order was built track by track.
    if (f.layout == Layout::kInterleaved)
        std::stable_sort(order.begin(), order.end(),
                         [](const Ref& a, const Ref& b) { return a.start < b.start; });
    else if (f.layout == Layout::kTracksReversed)
        std::stable_sort(order.begin(), order.end(),
                         [](const Ref& a, const Ref& b) { return a.track > b.track; });
    Bytes mdat;
    for (size_t i = 0; i < ws.size(); ++i) ws[i].chunkOffsets.assign(ws[i].chunks.size(), 0);
    uint32_t gap = 0;
    for (const Ref& r : order) {
        // Before each chunk, 1 to 23 bytes of 0xEE: 1, then 15, then 6.
        if (f.gaps) mdat.insert(mdat.end(), 1 + (gap++ * 37) % 23, uint8_t(0xEE));
        ws[r.track].chunkOffsets[r.chunk] = mdat.size();
        // A chunk's samples go back to back, as the offset and size tables assume.
        for (size_t s : ws[r.track].chunks[r.chunk]) {
            const Sample& x = ws[r.track].track.samples[s];
            mdat.insert(mdat.end(), c.file.begin() + long(x.offset),
                        c.file.begin() + long(x.offset + x.size));
        }
    }
    Bytes head = c.ftyp;
    // The major brand sits at bytes 8 to 11 of the ftyp box; the compatible brands are left as
    // they were.
    if (f.soundEntryVersion >= 0 && head.size() >= 12) {
        // QuickTime's own brand.
        std::memcpy(&head[8], "qt  ", 4);
    }
    detail::PadAt(f, "top0", head);
    // mdat as a whole box with a 64-bit size when its offsets are 64-bit.
    const size_t mdatHeader = f.co64 ? 16 : 8;
    if (f.moovFirst) {
        // The moov's size does not depend on base, since every offset field has a fixed width, so
        // this probe gives the final size.
        const Bytes probe = detail::Moov(c, f, ws, movieScale, 0);
        Bytes mid;
        detail::PadAt(f, "top1", mid);
        // Where the mdat payload will begin.
        const uint64_t base = head.size() + probe.size() + mid.size() + mdatHeader;
        out.file = head;
        detail::Append(out.file, detail::Moov(c, f, ws, movieScale, base));
        detail::Append(out.file, mid);
    } else {
        out.file = head;
    }
    // Used only when the moov comes last.
    const uint64_t base = out.file.size() + mdatHeader;
    if (f.co64) {
        mp4box::Put32(out.file, 1);
        out.file.insert(out.file.end(), {'m', 'd', 'a', 't'});
        // The size counts the 16-byte header.
        mp4box::Put64(out.file, mdat.size() + 16);
    } else {
        mp4box::Put32(out.file, uint32_t(mdat.size() + 8));
        out.file.insert(out.file.end(), {'m', 'd', 'a', 't'});
    }
    detail::Append(out.file, mdat);
    if (!f.moovFirst) {
        detail::PadAt(f, "top1", out.file);
        detail::Append(out.file, detail::Moov(c, f, ws, movieScale, base));
    }
    // top2 padding always ends the file.
    detail::PadAt(f, "top2", out.file);
    return out;
}

}  // namespace mp4rewrite
