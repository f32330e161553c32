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

For each source SRC the clips are OUTDIR/SRC_KIND.mp4; the odd files that
come from no source are OUTDIR/odd_KIND.mp4. OUTDIR/damaged.tsv lists every
clip, a line each, tab-separated:

  name  source  kind  expect  note  length_ms  audio_frames  ffmpeg_audio_frames
  ffmpeg_audio_ms  ffmpeg_video_frames

where source is the clip it was made from (a path on the card, or under
OUTDIR for sources/), and expect is what a player must make of it:
  plays       picture and sound (the damage does not reach what plays)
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
    # Damages as a power cut leaves them together; only the last edit may
    # make a new file (a cut).
    def edit(c):
        made = None
        for e in edits:
            made = e(c)
        return made
    return edit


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
    such stream; None when it finds no stream at all (it refuses the file)."""
    out = subprocess.run(
        ["ffprobe", "-v", "quiet", "-of", "json", "-show_entries",
         "stream=codec_type,nb_frames:frame=media_type,pkt_duration_time", path],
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
    # The length of each decoded frame as the index times it.
    ms = sum(float(f.get("pkt_duration_time", 0) or 0) for f in sound) * 1000
    return listed, len(sound), int(ms), pictures


def length_ms(path):
    out = subprocess.run(
        ["ffprobe", "-v", "quiet", "-of", "csv=p=0", "-show_entries", "format=duration", path],
        stdout=subprocess.PIPE, check=True).stdout
    return int(float(out.decode().strip()) * 1000)


def stamp_of(card):
    h = hashlib.sha256()
    with open(os.path.abspath(__file__), "rb") as f:
        h.update(f.read())
    with open(os.path.join(card, ".mkcard-stamp"), "rb") as f:
        h.update(f.read())
    return h.hexdigest()


def make(out, card):
    rows = []
    ff = os.path.join(out, FF_SOURCE)
    os.makedirs(os.path.dirname(ff), exist_ok=True)
    subprocess.check_call(FF_COMMAND + [ff])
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
            data = made if made is not None else bytes(clip.data)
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


def main():
    if len(sys.argv) < 2:
        raise SystemExit("usage: make_damaged_clips.py OUTDIR [CARD]")
    out = os.path.abspath(sys.argv[1])
    card = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                           os.path.join(ROOT, "build", "testdata", "card"))
    if not shutil.which("ffprobe"):
        raise SystemExit("make_damaged_clips: no ffprobe (scripts/install-deps.sh installs FFmpeg)")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # The card is brought up to date (mkcard makes it again only when
        # its inputs changed), then read under mkcard's own lock: another
        # test may ask mkcard for it at the same time, and a card made
        # again is removed first.
        subprocess.check_call([os.path.join(ROOT, "tools", "mkcard"), card])
        with open(card + ".lock", "w") as card_lock:
            fcntl.flock(card_lock, fcntl.LOCK_EX)
            key = stamp_of(card)
            stamp = os.path.join(out, ".stamp")
            if os.path.exists(stamp) and open(stamp).read() == key:
                return
            for name in os.listdir(out):
                if name.endswith(".mp4") or name == "damaged.tsv":
                    os.remove(os.path.join(out, name))
            n = make(out, card)
        with open(stamp, "w") as f:
            f.write(key)
        print("make_damaged_clips: %d clips in %s" % (n, out))


if __name__ == "__main__":
    main()
