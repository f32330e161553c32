#!/usr/bin/env python3
"""make_damaged_clips.py OUTDIR [CARD]

Damaged clips as a recorder leaves them on a worn or pulled card, made from
the sample card's clips (CARD, default build/testdata/card, brought up to
date by tools/mkcard first) by box edits, truncations and random bytes
with fixed seeds, alone and combined as a power cut leaves them. Two
sources, one of each box order:

  rec   REC_20240315_093000.mp4   moov before mdat, MPEG-4 640x480, 15 fps
  infi  INFI_20240315_093004.mp4  moov after mdat, MPEG-4 320x240, 15 fps

and a third made here by FFmpeg's own muxer (FF_SOURCE below, under OUTDIR):

  ff    sources/ff_3s.mp4         moov first, MPEG-4 320x240, 15 fps, AAC

(a fourth, sources/ff_other_5s.mp4, lends its tables to one kind of damage).

For each source SRC the clips are OUTDIR/SRC_KIND.mp4; the odd files that
come from no source are OUTDIR/odd_KIND.mp4. OUTDIR/damaged.tsv lists every
clip, a line each, tab-separated:

  name  source  kind  expect  note  length_ms  audio_frames  ffmpeg_audio_frames
  ffmpeg_audio_ms  ffmpeg_video_frames

where source is the clip it was made from (a path on the card, or under
OUTDIR for sources/), and expect is what a player must make of it:
  plays       picture and sound (the damage does not reach what plays)
  whole       picture and sound, every sample of the clip it was made from
              (where FFmpeg loses some of them)
  sound       sound; a picture of its own only where the clip has one
              (the damage takes the video, or part of it)
  picture     picture; the sound may be gone
  either      something of it plays, or it is refused at the open
  refused     nothing of it can play

and the columns after the note are what FFmpeg makes of it, as the
reference player: length_ms the length of the clip it was made from (0 for
the odd files), audio_frames the audio frames its index lists, then the
audio frames FFmpeg decodes and their length, and the pictures it decodes;
"-" in those four where FFmpeg finds no stream in the file at all (ffprobe,
run here so that tests in either tree can read them).

Beside them, legal clips of FFmpeg's muxer whose pictures stand minutes
apart over a few seconds of sound, their headers written from their tables
(LONG_STEPS below, under OUTDIR/sources/), and OUTDIR/long_steps.tsv, a
line each:

  name  length_ms  ffmpeg_audio_ms  picture_ms

with the clip's length as FFmpeg gives it, the length of the sound frames
it decodes, and the time of each picture it decodes (ms, comma-separated).

Made again only when this script or the card changes.
"""

import fcntl
import hashlib
import json
import os
import random
import shutil
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))

SOURCES = [
    ("rec", "RIVAVEZU/REC_20240315_093000.mp4"),
    ("infi", "RIVAVEZU/INFINITE/INFI_20240315_093004.mp4"),
]

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"edts", b"dinf"}

# A clip of FFmpeg's own muxer, made here: 3 s of MPEG-4 at 15 fps and AAC
# at 44.1 kHz, moov first, in chunks of 0.3 s, so that both tracks have
# sample-to-chunk tables of several entries (the card's clips have one).
FF_SOURCE = "sources/ff_3s.mp4"
FF_COMMAND = [
    "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15",
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "3",
    "-c:v", "mpeg4", "-q:v", "5", "-c:a", "aac", "-b:a", "64k", "-threads", "1",
    "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
    "-movflags", "+faststart", "-chunk_duration", "300000"]

# Another clip of FFmpeg's muxer, whose tables stand for the stale ones of an
# earlier recording: 5 s of MPEG-4 at 25 fps and AAC at 32 kHz.
FF_OTHER = "sources/ff_other_5s.mp4"
FF_OTHER_COMMAND = [
    "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
    "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=32000", "-t", "5",
    "-c:v", "mpeg4", "-q:v", "5", "-c:a", "aac", "-b:a", "48k", "-threads", "1",
    "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
    "-movflags", "+faststart"]

# Legal clips whose pictures stand far apart: a slide show (a picture a
# minute for 5 minutes) and a recording paused for 5 minutes (2 s of
# pictures at 10 a second on each side), each over 4 s of AAC.
LONG_STEPS = [
    ("sources/ff_slides.mp4", "testsrc2=size=320x240:rate=1/60", ["-t", "300"]),
    ("sources/ff_pause.mp4", "testsrc2=size=320x240:rate=10",
     ["-frames:v", "40", "-fps_mode", "vfr", "-vf", "setpts='(N+if(gte(N,20),3000,0))/10/TB'"]),
]
LONG_STEPS_SOUND = "sine=frequency=440:sample_rate=44100:duration=4"
LONG_STEPS_CODECS = [
    "-c:v", "mpeg4", "-q:v", "5", "-c:a", "aac", "-b:a", "64k", "-threads", "1",
    "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
    "-movflags", "+faststart"]


class Box:
    def __init__(self, kind, start, size, header, children):
        self.kind = kind
        self.start = start
        self.size = size
        self.header = header
        self.children = children

    @property
    def payload(self):
        return self.start + self.header

    @property
    def end(self):
        return self.start + self.size

    def find(self, *path):
        box = self
        for kind in path:
            box = next((c for c in box.children if c.kind == kind), None)
            if box is None:
                return None
        return box


def parse(data, start=0, end=None):
    """The boxes between start and end, containers with their children."""
    end = len(data) if end is None else end
    boxes = []
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > end:
            break
        children = parse(data, at + 8, at + size) if kind in CONTAINERS else []
        boxes.append(Box(kind, at, size, 8, children))
        at += size
    return boxes


class Clip:
    """One MP4 file in memory, with its boxes found."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.top = parse(self.data)
        self.moov = self.top_box(b"moov")
        self.mdat = self.top_box(b"mdat")

    def top_box(self, kind):
        return next((b for b in self.top if b.kind == kind), None)

    def track(self, handler_kind):
        """The trak whose media header box is of the given kind."""
        for trak in self.moov.children:
            if trak.kind != b"trak":
                continue
            minf = trak.find(b"mdia", b"minf")
            if minf and any(c.kind == handler_kind for c in minf.children):
                return trak
        raise KeyError(handler_kind)

    def video(self):
        return self.track(b"vmhd")

    def audio(self):
        return self.track(b"smhd")

    def u32(self, at):
        return struct.unpack(">I", self.data[at:at + 4])[0]

    def put32(self, at, value):
        self.data[at:at + 4] = struct.pack(">I", value & 0xFFFFFFFF)

    def table(self, trak, kind):
        """(box, entry count) of a sample table of the track."""
        box = trak.find(b"mdia", b"minf", b"stbl", kind)
        return box, self.u32(box.payload + 4 + (4 if kind == b"stsz" else 0))

    def sample_offsets(self, trak):
        """File offset and size of every sample of the track, in order."""
        stsz, count = self.table(trak, b"stsz")
        constant = self.u32(stsz.payload + 4)
        sizes = [constant] * count if constant else [
            self.u32(stsz.payload + 12 + 4 * i) for i in range(count)]
        stsc, runs = self.table(trak, b"stsc")
        stco, chunks = self.table(trak, b"stco")
        entries = [(self.u32(stsc.payload + 8 + 12 * i), self.u32(stsc.payload + 12 + 12 * i))
                   for i in range(runs)]
        out = []
        sample = 0
        for chunk in range(chunks):
            per = next(n for first, n in reversed(entries) if first - 1 <= chunk)
            offset = self.u32(stco.payload + 8 + 4 * chunk)
            for _ in range(per):
                if sample == count:
                    return out
                out.append((offset, sizes[sample]))
                offset += sizes[sample]
                sample += 1
        return out


    def traks(self):
        return [t for t in self.moov.children if t.kind == b"trak"]

    def timescale(self, trak):
        return self.u32(trak.find(b"mdia", b"mdhd").payload + 12)

    def chunk_tables(self):
        """(box, entry size) of every chunk-offset table."""
        out = []
        for trak in self.traks():
            stbl = trak.find(b"mdia", b"minf", b"stbl")
            for c in stbl.children:
                if c.kind in (b"stco", b"co64"):
                    out.append((c, 4 if c.kind == b"stco" else 8))
        return out

    def shift_chunks(self, at, delta):
        """Moves every chunk offset at or past `at` by delta bytes."""
        for box, size in self.chunk_tables():
            n = self.u32(box.payload + 4)
            fmt = ">I" if size == 4 else ">Q"
            for i in range(n):
                pos = box.payload + 8 + size * i
                value = struct.unpack(fmt, self.data[pos:pos + size])[0]
                if value >= at:
                    self.data[pos:pos + size] = struct.pack(fmt, value + delta)

    def replaced(self, box, new):
        """The file with `box` (any box of the tree) replaced by the bytes
        `new`: its parents' sizes follow, and so do the chunk offsets of the
        media data behind it."""
        delta = len(new) - box.size
        data = bytearray(self.data[:box.start]) + bytearray(new) + self.data[box.end:]

        def parents(boxes):
            for b in boxes:
                if b.start < box.start and box.end <= b.end:
                    yield b
                    yield from parents(b.children)
        for p in parents(self.top):
            data[p.start:p.start + 4] = struct.pack(">I", p.size + delta)
        out = Clip(data)
        if delta:
            out.shift_chunks(box.end, delta)
        return out


# --- the kinds of damage ---------------------------------------------------
# Each takes a Clip and returns the new file's bytes (or edits clip.data and
# returns None).


def stts_deltas(value):
    def edit(c):
        stts, n = c.table(c.video(), b"stts")
        for i in range(n):
            c.put32(stts.payload + 12 + 8 * i, value)
    return edit


def video_timescale_zero(c):
    mdhd = c.video().find(b"mdia", b"mdhd")
    c.put32(mdhd.payload + 12, 0)


def movie_timescale_zero(c):
    c.put32(c.moov.find(b"mvhd").payload + 12, 0)


def durations_zero(c):
    c.put32(c.moov.find(b"mvhd").payload + 16, 0)
    for trak in c.moov.children:
        if trak.kind != b"trak":
            continue
        c.put32(trak.find(b"tkhd").payload + 20, 0)
        c.put32(trak.find(b"mdia", b"mdhd").payload + 16, 0)


def first_audio_frames(count):
    # Two bytes of each of the first AAC access units' payloads, past their
    # first element's header.
    def edit(c):
        for offset, size in c.sample_offsets(c.audio())[:count]:
            for k in (2, size // 2):
                c.data[offset + k] ^= 0xA5
    return edit


def random_bytes(permille, seed):
    def edit(c):
        rng = random.Random(seed)
        lo, hi = c.mdat.payload, c.mdat.end
        for _ in range((hi - lo) * permille // 1000):
            c.data[rng.randrange(lo, hi)] = rng.randrange(256)
    return edit


def video_offsets_past_end(c):
    stco, n = c.table(c.video(), b"stco")
    for i in range(n):
        at = stco.payload + 8 + 4 * i
        c.put32(at, c.u32(at) + len(c.data))


def object_type_at(c, stsd):
    """Offset of the objectTypeIndication in the esds of the track's first
    sample entry."""
    at = c.data.index(b"esds", stsd.payload, stsd.end) + 8  # past type, version and flags

    def skip_length(at):
        while c.data[at] & 0x80:
            at += 1
        return at + 1

    if c.data[at] != 3:
        raise ValueError("no ES_Descriptor")
    at = skip_length(at + 1)
    flags = c.data[at + 2]
    at += 3
    if flags & 0x80:
        at += 2
    if flags & 0x40:
        at += 1 + c.data[at]
    if flags & 0x20:
        at += 2
    if c.data[at] != 4:
        raise ValueError("no DecoderConfigDescriptor")
    return skip_length(at + 1)


def video_codec_unknown(c):
    # An entry of a kind no player knows, whose decoder description names
    # no known codec either (a user-private object type).
    stsd = c.video().find(b"mdia", b"minf", b"stbl", b"stsd")
    c.data[stsd.payload + 12:stsd.payload + 16] = b"zz9v"
    c.data[object_type_at(c, stsd)] = 0xC0


def video_no_samples(c):
    trak = c.video()
    for kind, count_at in ((b"stts", 4), (b"stss", 4), (b"stsc", 4), (b"stsz", 8),
                           (b"stco", 4)):
        box = trak.find(b"mdia", b"minf", b"stbl", kind)
        if box:
            c.put32(box.payload + count_at, 0)


def audio_only(c):
    c.data[c.video().start + 4:c.video().start + 8] = b"free"


def video_only(c):
    c.data[c.audio().start + 4:c.audio().start + 8] = b"free"


def stsz_sample_huge(c):
    stsz, n = c.table(c.video(), b"stsz")
    if c.u32(stsz.payload + 4):
        raise ValueError("constant sample size")
    c.put32(stsz.payload + 12 + 4 * (n // 2), 0x7FFFFFF0)


def stsc_zero_per_chunk(c):
    stsc, _ = c.table(c.audio(), b"stsc")
    c.put32(stsc.payload + 12, 0)


def stco_scrambled(c):
    rng = random.Random(11)
    stco, n = c.table(c.audio(), b"stco")
    for i in range(n):
        c.put32(stco.payload + 8 + 4 * i, rng.randrange(len(c.data)))


def stts_count_huge(c):
    stts, _ = c.table(c.video(), b"stts")
    c.put32(stts.payload + 4, 0x0FFFFFFF)


def stss_past_end(c):
    stss, n = c.table(c.video(), b"stss")
    for i in range(n):
        c.put32(stss.payload + 8 + 4 * i, 0x7FFFFFFF - i)


def moov_zeroed(c):
    lo, hi = c.moov.payload, c.moov.end
    c.data[lo:hi] = bytes(hi - lo)


def truncated(percent):
    def edit(c):
        return bytes(c.data[:len(c.data) * percent // 100])
    return edit


def movie_header_short(c):
    # The movie header written at a last update, halfway through.
    at = c.moov.find(b"mvhd").payload + 16
    c.put32(at, c.u32(at) // 2)


def headers_short(c):
    # Every length header written at that update: movie, tracks, media.
    # (An edit list, which recorders do not write, is left: FFmpeg presents
    # only what an edit list says.)
    movie_header_short(c)
    for trak in c.moov.children:
        if trak.kind != b"trak":
            continue
        for at in (trak.find(b"tkhd").payload + 20, trak.find(b"mdia", b"mdhd").payload + 16):
            c.put32(at, c.u32(at) // 2)


def stsc_swapped(track):
    # Two neighbouring sample-to-chunk entries of different chunk sizes
    # swapped, the first such pair from the middle of the table on.
    def edit(c):
        stsc, n = c.table(track(c), b"stsc")
        at = lambda k: stsc.payload + 8 + 12 * k
        pairs = [k for k in range(n // 2, n - 1) if c.u32(at(k) + 4) != c.u32(at(k + 1) + 4)]
        if not pairs:
            raise ValueError("no two sample-to-chunk entries of different sizes to swap")
        a = at(pairs[0])
        c.data[a:a + 24] = c.data[a + 12:a + 24] + c.data[a:a + 12]
    return edit


def combined(*edits):
    # Damages as a power cut leaves them together. An edit that rebuilds the
    # tree hands on its new Clip; only the last edit may make a new file of
    # bytes (a cut).
    def edit(c):
        made = None
        for e in edits:
            made = e(c)
            if isinstance(made, Clip):
                c = made
        return made
    return edit


# --- damage at every magnitude, on FFmpeg's clip --------------------------

def track_of(kind):
    return Clip.video if kind == "video" else Clip.audio


# A time step of every magnitude, from the track's media time scale; None
# is garbage, a random 32-bit number for each sample.
STEPS = [
    ("zero", lambda ts: 0),
    ("tick", lambda ts: 1),
    ("1s", lambda ts: ts),
    ("30s", lambda ts: 30 * ts),
    ("59s", lambda ts: 59 * ts),
    ("61s", lambda ts: 61 * ts),
    ("hour", lambda ts: 3600 * ts),
    ("garbage", None),
]


def steps_of(kind, step, seed):
    # Every time-to-sample step of the track; garbage gives each sample an
    # entry of its own.
    def edit(c):
        trak = track_of(kind)(c)
        ts = c.timescale(trak)
        stts, n = c.table(trak, b"stts")
        if step is not None:
            for i in range(n):
                c.put32(stts.payload + 12 + 8 * i, step(ts))
            return None
        rng = random.Random(seed)
        samples = c.table(trak, b"stsz")[1]
        body = struct.pack(">II", 0, samples) + b"".join(
            struct.pack(">II", 1, rng.getrandbits(32)) for _ in range(samples))
        return c.replaced(stts, struct.pack(">I4s", 8 + len(body), b"stts") + body)
    return edit


def movie_header_huge(c):
    c.put32(c.moov.find(b"mvhd").payload + 16, 0xFFFFFFF0)


def length_fields(c):
    """Offsets of every length header: movie, then each track's track and
    media headers (version 0, as FFmpeg writes them)."""
    out = [(b"movie", c.moov.find(b"mvhd").payload + 16)]
    for trak in c.traks():
        kind = b"video" if trak.find(b"mdia", b"minf", b"vmhd") else b"audio"
        out.append((kind + b" track", trak.find(b"tkhd").payload + 20))
        out.append((kind + b" media", trak.find(b"mdia", b"mdhd").payload + 16))
    return out


def only_length(which):
    # Every length header 0 but one, as a recorder that updates one of them
    # leaves them.
    def edit(c):
        for name, at in length_fields(c):
            if name != which:
                c.put32(at, 0)
    return edit


def stsc_entries(kind, order):
    # The track's sample-to-chunk entries rewritten in place, each entry
    # whole: order maps the list of entries to the list written.
    def edit(c):
        stsc, n = c.table(track_of(kind)(c), b"stsc")
        at = lambda k: stsc.payload + 8 + 12 * k
        entries = [bytes(c.data[at(k):at(k) + 12]) for k in range(n)]
        written = order(entries)
        if written == entries:
            raise ValueError("the entries are written as they were")
        for k, e in enumerate(written):
            c.data[at(k):at(k) + 12] = e
    return edit


def first_chunk_zero(entries):
    return [struct.pack(">I", 0) + entries[0][4:]] + entries[1:]


def two_pairs_swapped(entries):
    # The first two entries and the next two change places, two by two.
    return [entries[2], entries[3], entries[0], entries[1]] + entries[4:]


def shuffled(seed):
    def order(entries):
        rng = random.Random(seed)
        out = list(entries)
        while out == entries:
            rng.shuffle(out)
        return out
    return order


def compact_sizes(*kinds):
    # The sample sizes in a compact table (stz2) of 16-bit fields.
    def edit(c):
        for kind in kinds:
            stsz, n = c.table(track_of(kind)(c), b"stsz")
            if c.u32(stsz.payload + 4):
                raise ValueError("constant sample size")
            sizes = [c.u32(stsz.payload + 12 + 4 * i) for i in range(n)]
            if max(sizes) > 0xFFFF:
                raise ValueError("a sample too large for 16 bits")
            body = bytes(7) + bytes([16]) + struct.pack(">I", n) + b"".join(
                struct.pack(">H", v) for v in sizes)
            c = c.replaced(stsz, struct.pack(">I4s", 8 + len(body), b"stz2") + body)
        return c
    return edit


def leading_box(kind, payload):
    # A box of its own kind before the first: every offset moves behind it.
    def edit(c):
        box = struct.pack(">I4s", 8 + len(payload), kind) + payload
        out = Clip(box + bytes(c.data))
        out.shift_chunks(0, len(box))
        return out
    return edit


def quicktime_layout(c):
    # QuickTime's old layout: no ftyp; a wide box, the media data, the movie.
    mdat = bytes(c.data[c.mdat.start:c.mdat.end])
    moov = bytes(c.data[c.moov.start:c.moov.end])
    out = Clip(struct.pack(">I4s", 8, b"wide") + mdat + moov)
    out.shift_chunks(0, 8 - c.mdat.start)
    return out


def tables_zeroed(*kinds):
    # The movie box written before its tables: every entry of the track's
    # sample tables 0, their counts as they will be.
    def edit(c):
        for kind in kinds:
            stbl = track_of(kind)(c).find(b"mdia", b"minf", b"stbl")
            for box in stbl.children:
                if box.kind in (b"stts", b"stss", b"stsc", b"stco", b"stsz"):
                    entries = box.payload + (12 if box.kind == b"stsz" else 8)
                    c.data[entries:box.end] = bytes(box.end - entries)
                if box.kind == b"stsz":
                    c.put32(box.payload + 4, 0)  # no constant size either
    return edit


OTHER = {}  # the bytes of FF_OTHER, read by make()


def stale_times(c):
    # The time tables and length headers of an earlier recording (FF_OTHER)
    # over this clip's: plausible values, not this clip's.
    other = Clip(OTHER["data"])
    for kind in ("video", "audio"):
        mine = track_of(kind)(c).find(b"mdia", b"minf", b"stbl", b"stts")
        theirs = track_of(kind)(other).find(b"mdia", b"minf", b"stbl", b"stts")
        c = c.replaced(mine, other.data[theirs.start:theirs.end])
    for (_, at), (_, there) in zip(length_fields(c), length_fields(other)):
        c.put32(at, other.u32(there))
    return c


TRUNCATIONS = (1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99)

# (kind, edit, expect when moov comes first, expect when it comes last)
KINDS = [
    ("video_delta_huge", stts_deltas(0xFFFFFFFF), "sound", "sound"),
    ("video_delta_zero", stts_deltas(0), "sound", "sound"),
    ("video_timescale_zero", video_timescale_zero, "sound", "sound"),
    ("movie_timescale_zero", movie_timescale_zero, "plays", "plays"),
    ("durations_zero", durations_zero, "plays", "plays"),
    ("audio_first_frame", first_audio_frames(1), "plays", "plays"),
    ("audio_first_frames", first_audio_frames(5), "plays", "plays"),
    ("random_1pct", random_bytes(10, 52), "either", "either"),
    ("random_01pct", random_bytes(1, 7), "plays", "plays"),
    ("video_offsets_past_end", video_offsets_past_end, "sound", "sound"),
    ("video_codec_unknown", video_codec_unknown, "sound", "sound"),
    ("video_no_samples", video_no_samples, "sound", "sound"),
    ("audio_only", audio_only, "sound", "sound"),
    ("video_only", video_only, "picture", "picture"),
    # The video from its middle on (FFmpeg: half the pictures, all the sound).
    ("stsz_sample_huge", stsz_sample_huge, "sound", "sound"),
    # The sound's chunks (FFmpeg: a few frames or none of it, every picture).
    ("stsc_zero_per_chunk", stsc_zero_per_chunk, "picture", "picture"),
    ("stco_scrambled", stco_scrambled, "picture", "picture"),
    # A count the box cannot hold over intact entries (FFmpeg refuses it).
    ("stts_count_huge", stts_count_huge, "either", "either"),
    # Only the sync table, which plain playing does not need.
    ("stss_past_end", stss_past_end, "plays", "plays"),
    ("moov_zeroed", moov_zeroed, "refused", "refused"),
] + [("cut_%02d" % p, truncated(p), "either", "refused") for p in TRUNCATIONS] + [
    # Damages combined as a power cut leaves them. No lengths yet and a time
    # table of garbage: the pictures end where their steps break, the sound
    # plays on (FFmpeg decodes every picture, with times of no use).
    ("durations_zero_delta_huge", combined(durations_zero, stts_deltas(0xFFFFFFFF)), "sound",
     "sound"),
    # A header of a last update before the cut: every sample up to the cut.
    ("cut_short_header", combined(movie_header_short, truncated(75)), "plays", "refused"),
    # Headers short of the samples: every sample plays (FFmpeg: all of them).
    ("movie_header_short", movie_header_short, "plays", "plays"),
    ("headers_short", headers_short, "plays", "plays"),
]

# The kinds made from FFmpeg's clip (FF_SOURCE).
FF_KINDS = [
    ("movie_header_short", movie_header_short, "plays", "plays"),
    ("headers_short", headers_short, "plays", "plays"),
    ("cut_short_header", combined(movie_header_short, truncated(75)), "plays", "refused"),
    # Two sample-to-chunk entries swapped: the track keeps its samples
    # (FFmpeg loses many of them, or refuses a swap of the last two).
    ("audio_stsc_swapped", stsc_swapped(Clip.audio), "plays", "plays"),
    ("video_stsc_swapped", stsc_swapped(Clip.video), "plays", "plays"),
    # A header far from the others, over a time table of garbage.
    ("movie_header_huge_video_steps_garbage",
     combined(movie_header_huge, steps_of("video", None, 3)), "plays", "plays"),
    # The sample-to-chunk entries out of order, each entry whole, or the
    # first starting at chunk 0: every sample of the intact clip (FFmpeg
    # loses many of them).
    ("video_stsc_first_chunk_zero", stsc_entries("video", first_chunk_zero), "whole", "whole"),
    ("audio_stsc_first_chunk_zero", stsc_entries("audio", first_chunk_zero), "whole", "whole"),
    ("audio_stsc_two_pairs_swapped", stsc_entries("audio", two_pairs_swapped), "whole", "whole"),
] + [("%s_stsc_shuffled_%d" % (kind, seed), stsc_entries(kind, shuffled(seed)), "whole", "whole")
     for kind in ("video", "audio") for seed in (1, 2, 3)] + [
    # Forms of the format that FFmpeg plays: compact sample sizes, a first
    # box other than ftyp, QuickTime's old layout.
    ("audio_stz2", compact_sizes("audio"), "plays", "plays"),
    ("video_stz2", compact_sizes("video"), "plays", "plays"),
    ("both_stz2", compact_sizes("video", "audio"), "plays", "plays"),
    ("first_box_free", leading_box(b"free", bytes(5000)), "plays", "plays"),
    ("first_box_skip", leading_box(b"skip", bytes(16)), "plays", "plays"),
    ("first_box_wide", leading_box(b"wide", b""), "plays", "plays"),
    ("first_box_uuid", leading_box(b"uuid", bytes(range(16)) + bytes(8)), "plays", "plays"),
    ("quicktime_layout", quicktime_layout, "plays", "plays"),
    # The movie box written before its tables.
    ("video_tables_zeroed", tables_zeroed("video"), "sound", "sound"),
    ("audio_tables_zeroed", tables_zeroed("audio"), "picture", "picture"),
    ("tables_zeroed", tables_zeroed("video", "audio"), "either", "either"),
    # The time tables and lengths of an earlier recording.
    ("stale_times", stale_times, "plays", "plays"),
] + [
    # Every step of one track of each magnitude, with its length headers as
    # they are and with none (every one 0).
    ("%s_steps_%s%s" % (kind, name, "_no_lengths" if zero else ""),
     combined(durations_zero, steps_of(kind, step, 5)) if zero else steps_of(kind, step, 5),
     "plays", "plays")
    for kind in ("video", "audio") for name, step in STEPS for zero in (False, True)
] + [
    # Lengths in one header only, over a video time table of garbage.
    ("only_%s_video_steps_garbage" % which.decode().replace(" ", "_"),
     combined(only_length(which), steps_of("video", None, 7)), "plays", "plays")
    for which in (b"movie", b"video media", b"audio track")
]

# Files that come from no clip: (name, bytes, expect).
ODD = [
    ("odd_zeros", bytes(4096), "refused"),
    ("odd_text", b"This is not a clip.\r\n" * 200, "refused"),
    ("odd_ftyp_only", struct.pack(">I4s4sI4s4s", 24, b"ftyp", b"isom", 0, b"isom", b"mp41")
     + bytes(2048), "refused"),
    ("odd_mdat_only", struct.pack(">I4s", 4096, b"mdat") + bytes(4088), "refused"),
    ("odd_box_size_huge", struct.pack(">I4s4sI", 0xFFFFFFF0, b"ftyp", b"isom", 0)
     + bytes(4096), "refused"),
]


def ffprobe(path):
    """What FFmpeg makes of a file: (audio frames listed, audio frames
    decoded, their length in ms, pictures decoded), zeros where it finds no
    such stream; None when it finds no stream at all (it refuses the file).
    Edit lists are not applied, as the player applies none: a frame whose
    broken time lies past an edit is still a frame FFmpeg decodes. The
    length of the sound is that of its decoded frames, whatever their times
    say."""
    out = subprocess.run(
        ["ffprobe", "-v", "quiet", "-ignore_editlist", "1", "-of", "json", "-show_entries",
         "stream=codec_type,nb_frames,sample_rate:frame=media_type", path],
        stdout=subprocess.PIPE, check=False).stdout
    try:
        found = json.loads(out or b"{}")
    except ValueError:
        found = {}
    if not found.get("streams"):
        return None
    audio = [s for s in found["streams"] if s.get("codec_type") == "audio"]
    frames = found.get("frames", [])
    sound = [f for f in frames if f.get("media_type") == "audio"]
    pictures = sum(1 for f in frames if f.get("media_type") == "video")
    listed = int(audio[0].get("nb_frames", 0) or 0) if audio else 0
    # Every clip's sound is AAC: a frame holds 1024 samples at the rate the
    # stream gives (the core rate, where SBR doubles it in the output).
    rate = int(audio[0].get("sample_rate", 0) or 0) if audio else 0
    ms = len(sound) * 1024 * 1000 // rate if rate else 0
    return listed, len(sound), ms, pictures


def length_ms(path):
    out = subprocess.run(
        ["ffprobe", "-v", "quiet", "-of", "csv=p=0", "-show_entries", "format=duration", path],
        stdout=subprocess.PIPE, check=True).stdout
    return int(float(out.decode().strip()) * 1000)


def picture_times(path):
    """The time of each picture FFmpeg decodes, in ms."""
    out = subprocess.run(
        ["ffprobe", "-v", "quiet", "-select_streams", "v", "-of", "csv=p=0", "-show_entries",
         "frame=best_effort_timestamp_time", path], stdout=subprocess.PIPE, check=True).stdout
    return [round(float(t) * 1000) for t in out.decode().split()]


def make_long_steps(out):
    with open(os.path.join(out, "long_steps.tsv"), "w") as f:
        f.write("# name\tlength_ms\tffmpeg_audio_ms\tpicture_ms\n")
        for name, pictures, options in LONG_STEPS:
            path = os.path.join(out, name)
            subprocess.check_call(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", pictures,
                                   "-f", "lavfi", "-i", LONG_STEPS_SOUND] + options
                                  + LONG_STEPS_CODECS + [path])
            f.write("%s\t%d\t%d\t%s\n" % (name, length_ms(path), ffprobe(path)[2],
                                          ",".join("%d" % t for t in picture_times(path))))


def make(out, card):
    rows = []
    ff = os.path.join(out, FF_SOURCE)
    os.makedirs(os.path.dirname(ff), exist_ok=True)
    subprocess.check_call(FF_COMMAND + [ff])
    other = os.path.join(out, FF_OTHER)
    subprocess.check_call(FF_OTHER_COMMAND + [other])
    with open(other, "rb") as f:
        OTHER["data"] = f.read()
    make_long_steps(out)
    sources = [(src, rel, os.path.join(card, rel), KINDS) for src, rel in SOURCES]
    sources.append(("ff", FF_SOURCE, ff, FF_KINDS))
    for src, rel, path, kinds in sources:
        with open(path, "rb") as f:
            original = f.read()
        length = "%d" % length_ms(path)
        moov_first = Clip(original).moov.start < Clip(original).mdat.start
        for kind, edit, first, last in kinds:
            clip = Clip(original)
            made = edit(clip)
            data = bytes(made.data) if isinstance(made, Clip) else \
                made if made is not None else bytes(clip.data)
            if data == original:
                raise SystemExit("make_damaged_clips: %s_%s changed nothing" % (src, kind))
            name = "%s_%s.mp4" % (src, kind)
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
            expect = first if moov_first else last
            rows.append((name, rel, kind, expect, "moov %s" % ("first" if moov_first else "last"),
                         length))
    for name, data, expect in ODD:
        with open(os.path.join(out, name + ".mp4"), "wb") as f:
            f.write(data)
        rows.append((name + ".mp4", "-", name[4:], expect, "not a clip", "0"))
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        probes = list(pool.map(ffprobe, [os.path.join(out, row[0]) for row in rows]))
    with open(os.path.join(out, "damaged.tsv"), "w") as f:
        f.write("# name\tsource\tkind\texpect\tnote\tlength_ms\taudio_frames"
                "\tffmpeg_audio_frames\tffmpeg_audio_ms\tffmpeg_video_frames\n")
        for row, probe in zip(rows, probes):
            f.write("\t".join(row + (tuple("%d" % v for v in probe) if probe else ("-",) * 4))
                    + "\n")
    return len(rows)


def make_on_card(script, make, made_here=lambda name: False):
    """The command line of a script that makes its clips from the card's:
    OUTDIR [CARD]. The card is brought up to date (mkcard makes it again
    only when its inputs changed), then read under mkcard's own lock:
    another test may ask mkcard for it at the same time, and a card made
    again is removed first. The clips are made again only when the script
    or the card changed; the files made_here names are removed first."""
    name = os.path.splitext(os.path.basename(script))[0]
    if len(sys.argv) < 2:
        raise SystemExit("usage: %s.py OUTDIR [CARD]" % name)
    out = os.path.abspath(sys.argv[1])
    card = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                           os.path.join(ROOT, "build", "testdata", "card"))
    if not shutil.which("ffmpeg") or not shutil.which("ffprobe"):
        raise SystemExit("%s: no ffmpeg or ffprobe (scripts/install-deps.sh installs FFmpeg)"
                         % name)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        subprocess.check_call([os.path.join(ROOT, "tools", "mkcard"), card])
        with open(card + ".lock", "w") as card_lock:
            fcntl.flock(card_lock, fcntl.LOCK_EX)
            h = hashlib.sha256()
            for path in (os.path.abspath(script), os.path.join(card, ".mkcard-stamp")):
                with open(path, "rb") as f:
                    h.update(f.read())
            key = h.hexdigest()
            stamp = os.path.join(out, ".stamp")
            if os.path.exists(stamp) and open(stamp).read() == key:
                return
            for old in os.listdir(out):
                if made_here(old):
                    os.remove(os.path.join(out, old))
            n = make(out, card)
        with open(stamp, "w") as f:
            f.write(key)
        print("%s: %d clips in %s" % (name, n, out))


def main():
    make_on_card(__file__, make, lambda name: name.endswith(".mp4") or
                 name in ("damaged.tsv", "long_steps.tsv"))


if __name__ == "__main__":
    main()
