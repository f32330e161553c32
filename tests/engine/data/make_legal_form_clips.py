#!/usr/bin/env python3
"""make_legal_form_clips.py OUTDIR BINARY_DIR

Legal clips that other writers make, each beside the plain clip it must
play as. Made by FFmpeg, with sbrsplice (BINARY_DIR/tools/sbrsplice) for
HE-AAC, and by edits of their boxes here.

Lengths not known (10 s of 32x32 pictures at 5 a second over 3 s of AAC at
8 kHz; the same at 320x240; 7 s of pictures over 3 s):
  len_<base>.mp4                 the clip as FFmpeg writes it
  len_<base>_<edit>.mp4          with <edit> one of
    movie_ones, movie_zero       the movie header's duration every bit set, or 0
    movie_ones_v1                a version-1 movie header, duration every bit set
    video_media_ones, video_media_zero, video_media_ones_v1
                                 the same of the video's media header
    video_track_ones             the video's track header every bit set
    movie_and_video_media_ones   both
  for <base> in 10s, 10s_320, 7s.

QuickTime sound entries (4 s of a stereo sweep; ADTS streams copied
without re-encoding):
  snd_<kind>.mp4, snd_<kind>.mov    the stream in MP4 and in MOV (FFmpeg's
                                    version-1 entry, its esds in a wave box)
  snd_<kind>_v0.mov, snd_<kind>_v2.mov  the MOV with a version-0 or a
                                    version-2 sound entry, the same children
  snd_<kind>_video.mp4, snd_<kind>_video.mov  with 4 s of pictures
  snd_<kind>.wav                    FFmpeg's decode of the MOV
  for <kind>: lc (FFmpeg's AAC-LC, 24 kHz stereo), he1 (sbrsplice's SBR on
  it), he2 (sbrsplice --ps on a mono core), main (FFmpeg's AAC Main).

Sound no decoder of the player takes, with 4 s of pictures:
  nosnd_<kind>.<mov|mp4>  sowt, twos, ulaw, ima4 (MOV), mp3 (MOV and MP4)

Made again only when this script changes.
"""

import hashlib
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_damaged_clips import Clip  # noqa: E402  (the damaged set's box walker)

FF = ["ffmpeg", "-nostdin", "-v", "error", "-y", "-threads", "1", "-fflags", "+bitexact"]
BITEXACT = ["-flags:v", "+bitexact", "-flags:a", "+bitexact"]


def ff(*args):
    subprocess.run(FF + list(args), check=True)


def header_box(clip, box):
    """(version, payload position of the duration, its size) of an mvhd,
    tkhd or mdhd."""
    version = clip.data[box.payload]
    if box.kind == b"tkhd":
        at = box.payload + (28 if version == 1 else 20)
    else:
        at = box.payload + (24 if version == 1 else 16)
    return version, at, 8 if version == 1 else 4


def set_duration(clip, box, value):
    _, at, size = header_box(clip, box)
    clip.data[at:at + size] = struct.pack(">Q" if size == 8 else ">I", value)


def to_version1(clip, box):
    """The clip with a version-0 mvhd, tkhd or mdhd written as version 1 (64-bit
    times and duration), every other field kept."""
    p = bytes(clip.data[box.payload:box.end])
    assert p[0] == 0
    if box.kind == b"tkhd":
        created, modified, track, reserved, duration = struct.unpack(">IIIII", p[4:24])
        body = struct.pack(">QQIIQ", created, modified, track, reserved, duration) + p[24:]
    else:
        created, modified, scale, duration = struct.unpack(">IIII", p[4:20])
        body = struct.pack(">QQIQ", created, modified, scale, duration) + p[20:]
    payload = b"\x01" + p[1:4] + body
    return clip.replaced(box, struct.pack(">I4s", 8 + len(payload), box.kind) + payload)


def movie(c):
    return c.moov.find(b"mvhd")


def video_media(c):
    return c.video().find(b"mdia", b"mdhd")


def video_track(c):
    return c.video().find(b"tkhd")


def ones(find, v1=False):
    def edit(c):
        if v1:
            c = to_version1(c, find(c))
            c = Clip(c.data)
        set_duration(c, find(c), 0xFFFFFFFFFFFFFFFF if v1 else 0xFFFFFFFF)
        return c
    return edit


def zero(find):
    def edit(c):
        set_duration(c, find(c), 0)
        return c
    return edit


LENGTH_EDITS = {
    "movie_ones": ones(movie),
    "movie_zero": zero(movie),
    "movie_ones_v1": ones(movie, True),
    "video_media_ones": ones(video_media),
    "video_media_zero": zero(video_media),
    "video_media_ones_v1": ones(video_media, True),
    "video_track_ones": ones(video_track),
    "movie_and_video_media_ones": lambda c: ones(video_media)(ones(movie)(c)),
}

LENGTH_BASES = {"10s": ("32x32", 10), "10s_320": ("320x240", 10), "7s": ("32x32", 7)}


def make_lengths():
    for base, (size, seconds) in LENGTH_BASES.items():
        plain = "len_%s.mp4" % base
        ff("-f", "lavfi", "-i", "testsrc=size=%s:rate=5:duration=%d" % (size, seconds),
           "-f", "lavfi", "-i", "sine=duration=3:sample_rate=8000",
           "-c:v", "mpeg4", "-c:a", "aac", "-b:a", "8k", *BITEXACT, plain)
        with open(plain, "rb") as f:
            data = f.read()
        for name, edit in LENGTH_EDITS.items():
            c = edit(Clip(data))
            with open("len_%s_%s.mp4" % (base, name), "wb") as f:
                f.write(c.data)


# --- QuickTime sound entries ---


def sound_entry(c):
    return c.audio().find(b"mdia", b"minf", b"stbl", b"stsd")


def entry_as(version):
    """The MOV with its version-1 sound entry written as version 0 (the 16
    bytes of version 1 left out) or version 2 (its rate and channels past
    the fields of version 0), its child boxes kept."""
    def edit(c):
        stsd = sound_entry(c)
        at = stsd.payload + 8  # version, flags and entry count
        size, kind = struct.unpack(">I4s", c.data[at:at + 8])
        body = bytes(c.data[at + 8:at + size])
        assert struct.unpack(">H", body[8:10])[0] == 1, "FFmpeg's MOV entry is version 1"
        channels, bits = struct.unpack(">HH", body[16:20])
        rate = struct.unpack(">I", body[24:28])[0] >> 16
        children = body[44:]
        if version == 0:
            fields = body[:8] + b"\x00\x00" + body[10:28]
        else:
            fields = (body[:8] + struct.pack(">HH4s", 2, 0, body[12:16]) +
                      struct.pack(">HHhHI", 3, 16, -2, 0, 0x10000) +
                      struct.pack(">IdIIIIII", 72, float(rate), channels, 0x7F000000, bits, 0, 0,
                                  1024))
        entry = struct.pack(">I4s", 8 + len(fields) + len(children), kind) + fields + children
        payload = bytes(c.data[stsd.payload:stsd.payload + 8]) + entry + bytes(
            c.data[at + size:stsd.end])
        return c.replaced(stsd, struct.pack(">I4s", 8 + len(payload), b"stsd") + payload)
    return edit


def make_sound(bin_dir):
    sbrsplice = os.path.join(bin_dir, "tools", "sbrsplice", "sbrsplice")
    ff("-f", "lavfi", "-i",
       "aevalsrc='0.7*(2*(150*t+294*t*t-floor(150*t+294*t*t+0.5)))|"
       "0.6*sin(2*PI*(400*t+1075*t*t))':s=48000:d=4", "original.wav")
    ff("-i", "original.wav", "-ar", "24000", "-c:a", "aac", "-b:a", "64k", "-aac_pns", "0",
       *BITEXACT, "-f", "adts", "snd_lc.aac")
    subprocess.run([sbrsplice, "snd_lc.aac", "snd_he1.aac", "--seed", "5", "--estimate",
                    "original.wav"], check=True, stdout=subprocess.DEVNULL)
    ff("-i", "original.wav", "-ar", "24000", "-ac", "1", "-c:a", "aac", "-b:a", "32k",
       "-aac_pns", "0", *BITEXACT, "-f", "adts", "mono_core.aac")
    subprocess.run([sbrsplice, "mono_core.aac", "snd_he2.aac", "--ps", "--seed", "5",
                    "--estimate", "original.wav"], check=True, stdout=subprocess.DEVNULL)
    ff("-i", "original.wav", "-ar", "24000", "-c:a", "aac", "-profile:a", "aac_main", "-b:a",
       "64k", *BITEXACT, "-f", "adts", "snd_main.aac")
    ff("-f", "lavfi", "-i", "testsrc=size=176x144:rate=10", "-t", "4", "-c:v", "mpeg4", "-g", "10",
       *BITEXACT, "-f", "m4v", "pictures.m4v")
    for kind in ("lc", "he1", "he2", "main"):
        stream = "snd_%s.aac" % kind
        for fmt in ("mp4", "mov"):
            ff("-i", stream, "-c:a", "copy", "-f", fmt, "snd_%s.%s" % (kind, fmt))
            ff("-r", "10", "-i", "pictures.m4v", "-i", stream, "-c", "copy", "-f", fmt,
               "snd_%s_video.%s" % (kind, fmt))
        with open("snd_%s.mov" % kind, "rb") as f:
            mov = f.read()
        for version in (0, 2):
            with open("snd_%s_v%d.mov" % (kind, version), "wb") as f:
                f.write(entry_as(version)(Clip(mov)).data)
        ff("-i", "snd_%s.mov" % kind, "-f", "wav", "snd_%s.wav" % kind)
    for name, codec, fmt in (("sowt", "pcm_s16le", "mov"), ("twos", "pcm_s16be", "mov"),
                             ("ulaw", "pcm_mulaw", "mov"), ("ima4", "adpcm_ima_qt", "mov"),
                             ("mp3", "libmp3lame", "mov"), ("mp3", "libmp3lame", "mp4")):
        ff("-r", "10", "-i", "pictures.m4v", "-i", "original.wav", "-c:v", "copy", "-c:a", codec,
           "-ar", "24000", "-f", fmt, "nosnd_%s.%s" % (name, fmt))
    for f in ("original.wav", "mono_core.aac", "pictures.m4v"):
        os.remove(f)


def main():
    out, bin_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    with open(__file__, "rb") as f:
        stamp = hashlib.sha256(f.read()).hexdigest()
    stamp_file = os.path.join(out, "made-by")
    if os.path.exists(stamp_file) and open(stamp_file).read() == stamp:
        return
    os.chdir(out)
    make_lengths()
    make_sound(bin_dir)
    with open(stamp_file, "w") as f:
        f.write(stamp)


if __name__ == "__main__":
    main()
