#!/usr/bin/env python3
"""make_end_clips.py OUTDIR [CARD]

Clips whose end is hard to reach, for the tests that play a clip, or seek in
it, and wait for its end. Made by FFmpeg, and from the sample card's
recorder clip (CARD, default build/testdata/card, brought up to date by
tools/mkcard first; RIVAVEZU/REC_20240315_093000.mp4: MPEG-4 640x480 at 15
pictures a second for 4 s, HE-AAC, 541,920 bytes) by edits of its boxes.

Sound of one output block or less (the clock cannot wait for it to play):
  short_sound.mp4          4 s of FFmpeg's MPEG-4 pictures, 30 ms of AAC
  short_sound_h263.mp4     4 s of H.263 pictures, 20 ms of mono AAC at 16 kHz, in
                           FFmpeg's 3GP layout
  rec_sound_<N>_frames.mp4 the recorder clip with N = 1, 2, 3 of its sound
                           frames left in the index
Sound that ends before the pictures, for seeks to where one block of it or
less is left:
  sound_1900ms.mp4         4 s of MPEG-4 pictures, 1.9 s of AAC
  sound_1900ms_xvid.mp4    the same with libxvid's pictures (B-frames) and
                           mono sound at 22,050 Hz
  rec_cut_288586.mp4       the recorder clip cut at 288,586 bytes, as a power
                           cut leaves it
  rec_cut_<N>.mp4          the recorder clip cut at N bytes, N in CUTS, from
                           30,000 to 530,000: its index still says 4,086 ms
  cut_src_<form>.<ext>     4 s of FFmpeg's MPEG-4 pictures (a key frame a
                           second), with AAC or without sound, as QuickTime
                           (.mov) or MP4 with the index first (+faststart);
                           <form> is <mov|mp4>_fast_<sound|mute>
  cut_<form>_<P>.<ext>     the same cut at P per mille of its media data, P
                           in CUT_PER_MILLE (one cut falls inside a key
                           frame, whose first bytes are left)
Slide shows, whose last picture stays on the screen for a whole step:
  slides.mp4               MPEG-4 pictures alone, one every 2 s, 6 s long
  slides_short_sound.mp4   one picture a second for 5 s over 2 s of AAC
Sound to the clip's very end (no edit list: the clip lasts to the end of its
last sound frame), for seeks to the end and past it:
  sound_alone.mp4          4 s of AAC alone
  sound_h264.mp4           4 s of H.264 pictures (libx264), which the player
                           does not decode, beside 4 s of AAC: it plays the
                           sound alone
  sound_mpeg4.mp4          4 s of MPEG-4 pictures beside 4 s of AAC
Pictures a seek may not reach, the recorder clip with its video track's
sample-entry size (153) set to
  rec_entry_size_zero.mp4        0
  rec_entry_size_header.mp4      8, its header alone
  rec_entry_size_short.mp4       a size in 9..152 (seed 61)
  rec_entry_size_one_more.mp4    154
  rec_entry_size_long.mp4        a size in 155..65535 (seed 61)
  rec_entry_size_all_ones.mp4    0xFFFFFFFF
or its video's one sample-to-chunk run (15 samples a chunk) set to
  rec_video_run_1.mp4            1
  rec_video_run_2.mp4            2
  rec_video_run_long.mp4         a run in 16..1000 (seed 61)

Made again only when this script or the card changes.
"""

import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
from make_damaged_clips import Clip, make_on_card  # noqa: E402  (the damaged set's box walker and command line)

REC = "RIVAVEZU/REC_20240315_093000.mp4"
FF = ["ffmpeg", "-nostdin", "-v", "error", "-y", "-threads", "1"]


def clip(size, video, rate, seconds, channels, audio_bitrate):
    """4 s of FFmpeg's test pictures at 15 a second and a tone of the given
    length, each with the given encoder's options."""
    return (["-f", "lavfi", "-t", "4", "-i", "testsrc=size=%s:rate=15" % size,
             "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=%d:duration=%s" % (rate, seconds)]
            + video + ["-ac", str(channels), "-c:a", "aac", "-b:a", audio_bitrate])


def slides(rate, seconds, sound=None):
    """FFmpeg's test pictures, `rate` a second for `seconds`, each as long as
    the step to the next, over `sound` seconds of a tone."""
    pictures = ["-f", "lavfi", "-t", str(seconds), "-i", "testsrc=size=320x240:rate=%s" % rate]
    tone = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=%s" % sound,
            "-c:a", "aac", "-b:a", "64k"] if sound else []
    return pictures + tone + ["-c:v", "mpeg4", "-q:v", "5", "-r", str(rate)]


# As the recorders lay their sound out: no edit list, so the clip lasts to
# the end of its last sound frame, which starts short of it.
AS_RECORDED = ["-use_editlist", "0"]


FFMPEG_CLIPS = [
    ("short_sound.mp4", clip("320x240", ["-c:v", "mpeg4", "-q:v", "5"], 44100, "0.03", 2, "64k")),
    ("short_sound_h263.mp4", clip("352x288", ["-c:v", "h263", "-q:v", "5", "-f", "3gp"], 16000, "0.02", 1, "32k")),
    ("sound_1900ms.mp4", clip("320x240", ["-c:v", "mpeg4", "-q:v", "5"], 44100, "1.9", 2, "64k")),
    ("sound_1900ms_xvid.mp4",
     clip("320x240", ["-c:v", "libxvid", "-bf", "2", "-g", "15", "-q:v", "5"], 22050, "1.9", 1,
          "48k")),
    ("slides.mp4", slides(0.5, 6)),
    ("slides_short_sound.mp4", slides(1, 5, 2)),
    ("sound_alone.mp4", ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=4",
                         "-ac", "2", "-c:a", "aac", "-b:a", "64k"] + AS_RECORDED),
    ("sound_h264.mp4",
     clip("320x240", ["-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "15"], 44100, "4", 2, "64k")
     + AS_RECORDED),
    ("sound_mpeg4.mp4",
     clip("320x240", ["-c:v", "mpeg4", "-q:v", "5"], 44100, "4", 2, "64k") + AS_RECORDED),
]


# Clips cut short of what their index holds, in the layouts FFmpeg writes
# with the index first: QuickTime and MP4, with and without sound.
CUT_FORMS = [(container, "fast", sound) for container in ("mov", "mp4")
             for sound in ("sound", "mute")]
CUT_PER_MILLE = [200, 550, 880]


def cut_source(container, index, sound):
    pictures = ["-f", "lavfi", "-t", "4", "-i", "testsrc=size=320x240:rate=15"]
    tone = (["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=4",
             "-ac", "2", "-c:a", "aac", "-b:a", "64k"] if sound == "sound" else [])
    return (pictures + tone + ["-c:v", "mpeg4", "-q:v", "5", "-g", "15"]
            + (["-movflags", "+faststart"] if index == "fast" else []) + ["-f", container])


def cut_media(data, per_mille):
    """The clip, its index first, cut at per_mille of its media data."""
    at = 0
    while at + 8 <= len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] == b"mdat" and size >= 8:
            return bytes(data[:at + 8 + (size - 8) * per_mille // 1000])
        if size < 8:
            break
        at += size
    raise ValueError("no media data box with a 32-bit size")


def make_cut_clips(out):
    count = 0
    for form in CUT_FORMS:
        name = "_".join(form)
        ext = form[0]
        src = os.path.join(out, "cut_src_%s.%s" % (name, ext))
        subprocess.check_call(FF + cut_source(*form) + [src + ".tmp"])
        os.replace(src + ".tmp", src)
        with open(src, "rb") as f:
            data = f.read()
        for per_mille in CUT_PER_MILLE:
            with open(os.path.join(out, "cut_%s_%d.%s" % (name, per_mille, ext)), "wb") as f:
                f.write(cut_media(data, per_mille))
        count += 1 + len(CUT_PER_MILLE)
    return count


def sound_frames(count):
    def edit(c):
        trak = c.audio()
        stsz, _ = c.table(trak, b"stsz")
        c.put32(stsz.payload + 8, count)
        stts, entries = c.table(trak, b"stts")
        if entries != 1:
            raise ValueError("the recorder's sound has one time-to-sample entry")
        c.put32(stts.payload + 8, count)
    return edit


def cut(size):
    def edit(c):
        return bytes(c.data[:size])
    return edit


def entry_size(value):
    def edit(c):
        stsd = c.video().find(b"mdia", b"minf", b"stbl", b"stsd")
        c.put32(stsd.payload + 8, value)
    return edit


def video_run(value):
    def edit(c):
        stsc, entries = c.table(c.video(), b"stsc")
        if entries != 1:
            raise ValueError("the recorder's video has one sample-to-chunk run")
        c.put32(stsc.payload + 12, value)
    return edit


# Cuts from just past the first pictures to just short of the end, for
# seeks to the end of what is left (the index still holds the whole clip).
CUTS = [30000, 60000, 100000, 150000, 200000, 250000, 350000, 420000, 480000, 530000]


def card_clips():
    rng = random.Random(61)
    short, long_entry, long_run = rng.randint(9, 152), rng.randint(155, 65535), rng.randint(16, 1000)
    return [
        ("rec_sound_1_frames.mp4", sound_frames(1)),
        ("rec_sound_2_frames.mp4", sound_frames(2)),
        ("rec_sound_3_frames.mp4", sound_frames(3)),
        ("rec_cut_288586.mp4", cut(288586)),
        *[("rec_cut_%d.mp4" % size, cut(size)) for size in CUTS],
        ("rec_entry_size_zero.mp4", entry_size(0)),
        ("rec_entry_size_header.mp4", entry_size(8)),
        ("rec_entry_size_short.mp4", entry_size(short)),
        ("rec_entry_size_one_more.mp4", entry_size(154)),
        ("rec_entry_size_long.mp4", entry_size(long_entry)),
        ("rec_entry_size_all_ones.mp4", entry_size(0xFFFFFFFF)),
        ("rec_video_run_1.mp4", video_run(1)),
        ("rec_video_run_2.mp4", video_run(2)),
        ("rec_video_run_long.mp4", video_run(long_run)),
    ]


def make(out, card):
    for name, args in FFMPEG_CLIPS:
        tmp = os.path.join(out, "tmp." + name)
        subprocess.check_call(FF + args + [tmp])
        os.replace(tmp, os.path.join(out, name))
    cut_count = make_cut_clips(out)
    with open(os.path.join(card, REC), "rb") as f:
        original = f.read()
    if len(original) != 541920:
        raise SystemExit("make_end_clips: %s is %d bytes, not the 541,920 the cut is placed in"
                         % (REC, len(original)))
    for name, edit in card_clips():
        clip = Clip(original)
        made = edit(clip)
        with open(os.path.join(out, name), "wb") as f:
            f.write(made if made is not None else bytes(clip.data))
    return len(FFMPEG_CLIPS) + cut_count + len(card_clips())


def main():
    make_on_card(__file__, make)


if __name__ == "__main__":
    main()
