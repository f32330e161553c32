#!/usr/bin/env python3
"""make_unsupported_clips.py OUTDIR

Clips in forms the player does not play, as other recorders and tools
write them, made with FFmpeg (MPEG-4 320x240 at 15 fps with AAC sound, 3 s,
moov after mdat) and, where no FFmpeg option gives the form, by box edits
of such a clip:

  fragmented          every sample in movie fragments; the movie box
                      lists none (-movflags frag_keyframe+empty_moov)
  fragmented_indexed  fragments after a movie box that lists the first
                      second (-movflags frag_keyframe, a key picture a
                      second)
  co64                the chunk offsets in 64-bit entries (co64 for stco)
  past_4gib           co64 offsets past 4 GiB: the movie box first, then a
                      free box of 4 GiB (a hole of a sparse file) before
                      the media data; 4.3 GB on the file's length, a few
                      hundred kB on the disk
  index_past_4gib     the movie box itself past 4 GiB, behind such a hole;
                      the samples below it, with 32-bit offsets
  edit_start          a copy of a 4-s clip from 1.5 s on without
                      re-encoding (-ss 1.5 -c copy): every sample is kept
                      and the edit lists of both tracks start at 1.5 s
  aac_51              5.1 sound (AAC-LC, six channels)
  aac_main            AAC Main sound (prediction)
  aac_7350            AAC-LC sound at 7,350 Hz
  h263p_obmc          H.263+ pictures (CIF, 15 fps) and AAC sound in a 3GP
                      file (FFmpeg's MP4 muxer takes no H.263) with
                      advanced prediction in PLUSPTYPE (h263p -obmc 1)
  h263p_aiv           the same with the alternative inter VLC (-aiv 1)
  h263p_aic           the same with advanced intra coding and modified
                      quantisation (-flags +aic)
  h263p_loop          the same with the deblocking filter (-flags +loop)
  h263p_slices        the same with slices (-structured_slices 1; FFmpeg
                      makes them as well when it encodes on several threads)

For each a line of OUTDIR/unsupported.tsv: name, then what FFmpeg decodes
of it (ffprobe -count_frames): pictures, audio frames, the length.
Clips already there are kept.
"""

import os
import shutil
import struct
import subprocess
import sys

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl"}
HOLE = (1 << 32) + (1 << 20)  # a free box just past 4 GiB


def ffmpeg(*args):
    subprocess.check_call(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"]
                          + list(args))


def encode(path, seconds=3, rate=48000, audio=()):
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-f", "lavfi", "-i",
           "sine=frequency=440:sample_rate=%d" % rate, "-t", str(seconds), "-c:v", "mpeg4",
           "-g", "15", "-c:a", "aac", *audio, path)


H263P = {
    "h263p_obmc": ["-obmc", "1"],
    "h263p_aiv": ["-aiv", "1"],
    "h263p_aic": ["-flags", "+aic"],
    "h263p_loop": ["-flags", "+loop"],
    "h263p_slices": ["-structured_slices", "1"],
}


def encode_h263p(path, work, options):
    """H.263+ pictures with the given encoder options and AAC sound, 3 s."""
    video = os.path.join(work, "video.h263")
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=352x288:rate=15", "-t", "3", "-c:v", "h263p",
           "-threads", "1", "-g", "15", *options, "-f", "h263", video)
    ffmpeg("-f", "h263", "-r", "15", "-i", video, "-f", "lavfi", "-i",
           "sine=frequency=440:sample_rate=48000", "-t", "3", "-c:v", "copy", "-c:a", "aac",
           "-f", "3gp", path)


def boxes(data, start, end):
    """(kind, start, size, header) of each box between start and end,
    with the boxes of the containers after their own."""
    out = []
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        if size < header or at + size > end:
            break
        out.append((kind, at, size, header))
        if kind in CONTAINERS:
            out += boxes(data, at + header, at + size)
        at += size
    return out


def top(data, kind):
    return next(b for b in boxes(data, 0, len(data)) if b[0] == kind)


def with_co64(moov, shift):
    """The movie box with each stco made a co64, every offset moved by
    shift; the sizes of the boxes around each table grown to match."""
    moov = bytearray(moov)
    while True:
        found = [b for b in boxes(moov, 0, len(moov)) if b[0] == b"stco"]
        if not found:
            break
        _, at, size, _ = found[0]
        count = struct.unpack(">I", moov[at + 12:at + 16])[0]
        offsets = struct.unpack(">%dI" % count, moov[at + 16:at + 16 + 4 * count])
        table = struct.pack(">I4sII", 16 + 8 * count, b"co64", 0, count)
        table += b"".join(struct.pack(">Q", o + shift) for o in offsets)
        grow = len(table) - size
        for kind, start, bsize, _ in boxes(moov, 0, len(moov)):
            if kind in CONTAINERS and start < at < start + bsize:
                struct.pack_into(">I", moov, start, bsize + grow)
        moov[at:at + size] = table
    return bytes(moov)


def with_stco_shift(moov, shift):
    moov = bytearray(moov)
    for kind, at, _, _ in boxes(moov, 0, len(moov)):
        if kind == b"stco":
            count = struct.unpack(">I", moov[at + 12:at + 16])[0]
            for i in range(count):
                p = at + 16 + 4 * i
                struct.pack_into(">I", moov, p, struct.unpack(">I", moov[p:p + 4])[0] + shift)
    return bytes(moov)


def hole_box(size):
    """A free box of the given size with a 64-bit size field."""
    return struct.pack(">I4sQ", 1, b"free", size)


def write_sparse(path, parts):
    """Writes (bytes, or a count of zero bytes to skip) in order."""
    with open(path + ".tmp", "wb") as f:
        for part in parts:
            if isinstance(part, int):
                f.seek(part, os.SEEK_CUR)
            else:
                f.write(part)
        f.truncate()
    os.replace(path + ".tmp", path)


def make(out, name, work):
    path = os.path.join(out, name + ".mp4")
    if os.path.exists(path):
        return
    base = os.path.join(work, "base.mp4")
    if name == "fragmented":
        encode(path, audio=("-movflags", "frag_keyframe+empty_moov"))
    elif name == "fragmented_indexed":
        encode(path, audio=("-movflags", "frag_keyframe"))
    elif name == "edit_start":
        whole = os.path.join(work, "four.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=48000", "-t", "4", "-c:v", "mpeg4", "-g", "30",
               "-c:a", "aac", whole)
        ffmpeg("-ss", "1.5", "-i", whole, "-c", "copy", path)
    elif name == "aac_51":
        encode(path, audio=("-ac", "6"))
    elif name == "aac_main":
        encode(path, audio=("-profile:a", "aac_main"))
    elif name == "aac_7350":
        encode(path, rate=7350, audio=("-ar", "7350"))
    elif name in H263P:
        encode_h263p(path, work, H263P[name])
    else:
        with open(base, "rb") as f:
            data = f.read()
        ftyp = top(data, b"ftyp")
        mdat = top(data, b"mdat")
        moov = top(data, b"moov")
        head = data[:ftyp[2]]
        mdat_box = data[mdat[1]:mdat[1] + mdat[2]]
        moov_box = data[moov[1]:moov[1] + moov[2]]
        if name == "co64":
            # The samples stay where they are: the movie box is the last.
            write_sparse(path, [data[:moov[1]], with_co64(moov_box, 0)])
        elif name == "past_4gib":
            grown = len(with_co64(moov_box, 0))
            mdat_at = len(head) + grown + HOLE
            shift = mdat_at - mdat[1]
            write_sparse(path, [head, with_co64(moov_box, shift), hole_box(HOLE), HOLE - 16,
                                mdat_box])
        elif name == "index_past_4gib":
            shift = len(head) - mdat[1]
            write_sparse(path, [head, mdat_box, hole_box(HOLE), HOLE - 16,
                                with_stco_shift(moov_box, shift)])
        else:
            raise SystemExit("make_unsupported_clips: no recipe for " + name)


NAMES = ["fragmented", "fragmented_indexed", "co64", "past_4gib", "index_past_4gib",
         "edit_start", "aac_51", "aac_main", "aac_7350"] + list(H263P)


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "quiet", "-count_frames", "-of", "csv=p=0", "-show_entries",
         "stream=codec_type,nb_read_frames:format=duration", path],
        stdout=subprocess.PIPE, check=False).stdout.decode().split()
    pictures = frames = 0
    length = "-"
    for line in out:
        cells = line.split(",")
        if cells[0] == "video":
            pictures = int(cells[1] or 0)
        elif cells[0] == "audio":
            frames = int(cells[1] or 0)
        elif len(cells) == 1:
            length = "%d" % (float(cells[0]) * 1000)
    return pictures, frames, length


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: make_unsupported_clips.py OUTDIR")
    if not shutil.which("ffmpeg"):
        raise SystemExit("make_unsupported_clips: no ffmpeg (scripts/install-deps.sh installs it)")
    out = os.path.abspath(sys.argv[1])
    work = os.path.join(out, ".work")
    os.makedirs(work, exist_ok=True)
    if not os.path.exists(os.path.join(work, "base.mp4")):
        encode(os.path.join(work, "base.mp4"))
    for name in NAMES:
        make(out, name, work)
    with open(os.path.join(out, "unsupported.tsv"), "w") as f:
        f.write("# name\tffmpeg_video_frames\tffmpeg_audio_frames\tffmpeg_length_ms\n")
        for name in NAMES:
            pictures, frames, length = probe(os.path.join(out, name + ".mp4"))
            f.write("%s\t%d\t%d\t%s\n" % (name, pictures, frames, length))
    print(out)


if __name__ == "__main__":
    main()
