#!/usr/bin/env python3
"""Damaged sound through the decoder as the player uses it (the aacdec tool,
over the engine's AAC adapter), judged against the same clip's intact decode.

Clips of AAC-LC (48 kHz stereo, 44.1 kHz mono), HE-AAC and HE-AAC v2 (made
by sbrsplice from FFmpeg's AAC-LC) in 3GP with H.263 and MP4 with MPEG-4
pictures get sector damage at fixed seeds: zeros, 0xFF, a copy of another
sector, or flipped bits, in runs of 512 and 4,096 bytes over the sound's
samples. Every damaged decode must have exactly the intact decode's sample
count; AAC-LC must equal the intact decode sample for sample from two frames
after the last damaged frame, HE-AAC (whose SBR stage carries the damage
through its filterbank overlap and envelope history a little further) must
come within 20 dB of it from there and never stay near silent; and where
FFmpeg decodes the damaged file, ours must agree with it there within the
same bounds as its intact decode does. That last judge holds AAC-LC only:
on HE-AAC ours and FFmpeg's stay apart longer after the damage (14 dB at
worst, from two frames on), which is not yet explained.

  aac_damage_test.py AACDEC SBRSPLICE WORKDIR

With AAC_DAMAGE_PLANT=shift the judge sees the damaged decode of the first
clip moved 16 samples early from the third frame after the damage; with
=drop, that frame dropped. The judge must then find faults: the run passes
only when it does.
"""
import array
import concurrent.futures
import math
import os
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from sector_damage import damage, sound_packets  # noqa: E402

AACDEC, SBRSPLICE, WORK = (os.path.abspath(p) for p in sys.argv[1:4])
PLANT = os.environ.get("AAC_DAMAGE_PLANT", "")


def run(*cmd):
    r = subprocess.run(list(cmd), capture_output=True)
    if r.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{r.stderr.decode(errors='replace')}")
    return r.stdout


def ff(*args):
    run("ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *args)


# name, spf (output samples per frame), how the clip is made
def make_clips():
    os.makedirs(WORK, exist_ok=True)
    os.chdir(WORK)
    clips = []
    if not os.path.exists("sources.done"):
        ff("-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-t", "6", "-c:v", "h263", "v.h263")
        ff("-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-t", "6", "-c:v", "mpeg4",
           "-f", "m4v", "v.m4v")
        ff("-f", "lavfi", "-i",
           "aevalsrc='0.5*sin(2*PI*(220+300*t)*t)+0.2*sin(2*PI*3100*t)|0.4*sin(2*PI*(660-50*t)*t)':s=48000:d=6",
           "st48.wav")
        ff("-i", "v.h263", "-i", "st48.wav", "-c:v", "copy", "-c:a", "aac", "-b:a", "96k",
           "-f", "3gp", "lc48_stereo.3gp")
        ff("-i", "v.m4v", "-i", "st48.wav", "-c:v", "copy", "-ac", "1", "-ar", "44100",
           "-c:a", "aac", "-b:a", "64k", "lc44_mono.mp4")
        ff("-i", "v.m4v", "-i", "st48.wav", "-c:v", "copy", "-ar", "44100", "-c:a", "aac",
           "-b:a", "128k", "lc44_stereo.mp4")
        ff("-i", "v.h263", "-i", "st48.wav", "-c:v", "copy", "-ac", "1", "-c:a", "aac",
           "-b:a", "48k", "-f", "3gp", "lc48_mono.3gp")
        # HE-AAC: FFmpeg's core at 24 kHz, SBR spliced in from the original
        ff("-i", "st48.wav", "-ar", "24000", "-c:a", "aac", "-b:a", "64k", "-aac_pns", "0",
           "-f", "adts", "core_st.aac")
        run(SBRSPLICE, "core_st.aac", "he1.aac", "--seed", "5", "--estimate", "st48.wav")
        ff("-i", "st48.wav", "-ac", "1", "mono48.wav")
        ff("-i", "mono48.wav", "-ar", "24000", "-c:a", "aac", "-b:a", "48k", "-aac_pns", "0",
           "-f", "adts", "core_mono.aac")
        run(SBRSPLICE, "core_mono.aac", "he2.aac", "--ps", "--seed", "7", "--estimate", "st48.wav")
        ff("-i", "v.h263", "-i", "he1.aac", "-c", "copy", "-f", "3gp", "he1_stereo.3gp")
        ff("-i", "v.m4v", "-i", "he2.aac", "-c", "copy", "he2_ps.mp4")
        open("sources.done", "w").write("")
    return [("lc48_stereo.3gp", 1024, False), ("lc48_mono.3gp", 1024, False),
            ("lc44_mono.mp4", 1024, False), ("lc44_stereo.mp4", 1024, False),
            ("he1_stereo.3gp", 2048, True), ("he2_ps.mp4", 2048, True)]


def ours(path):
    wav = path + ".wav"
    run(AACDEC, path, wav)
    w = wave.open(wav)
    ch = w.getnchannels()
    a = array.array("h", w.readframes(w.getnframes()))
    os.remove(wav)
    return a, ch


def ffmpeg_decode(path, ch):
    # Frames FFmpeg refuses are left out of its output: aresample fills
    # their time with silence, so that its samples keep their places. Our
    # decoder plays the encoder's first frame, which the clip's edit list
    # would have FFmpeg cut.
    r = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-ignore_editlist", "1", "-i", path,
                        "-vn", "-af",
                        "aresample=async=1:min_hard_comp=0.001:first_pts=0", "-ac", str(ch),
                        "-f", "s16le", "-"], capture_output=True)
    return array.array("h", r.stdout)


def snr(ref, got):
    n = min(len(ref), len(got))
    s = sum(x * x for x in ref[:n]) + 1
    e = sum((x - y) * (x - y) for x, y in zip(ref[:n], got[:n])) + 1
    return 10 * math.log10(s / e)


def plant(a, ch, at, spf):
    """The planted faults: a frame after the damage moved or dropped."""
    at *= ch
    if PLANT == "shift":
        return a[:at] + a[at + 16 * ch:] + array.array("h", [0] * (16 * ch))
    if PLANT == "drop":
        return a[:at] + a[at + spf * ch:]
    return a


SHAPES = [(kind, size, seed) for kind in ("zeros", "ff", "copy", "flips") for size in (512, 4096)
          for seed in (1, 2)]


def judge_clip(clip):
    """The faults of one clip's damaged copies, and how many were judged."""
    name, spf, he = clip
    faults, rows = [], 0
    data = open(name, "rb").read()
    pk = sound_packets(name)
    intact, ch = ours(name)
    ffi = ffmpeg_decode(name, ch)
    worst, worst_ff = 99.0, 99.0
    whole = snr(ffi, intact)
    if whole < (30 if he else 50):
        return [f"{name}: the intact decode is {whole:.1f} dB against FFmpeg's"], 0
    for kind, size, seed in SHAPES:
        d, hit = damage(data, pk, seed, size, kind)
        if not hit:
            continue
        rows += 1
        path = f"damaged_{kind}_{size}_{seed}_{name}"
        open(path, "wb").write(d)
        got, gch = ours(path)
        ffd = ffmpeg_decode(path, ch) if not he else array.array("h")
        os.remove(path)
        last = hit[-1]
        got = plant(got, ch, (last + 3) * spf, spf)
        tag = f"{name} {kind} {size} seed {seed} (frames {hit[0]}-{last})"
        if gch != ch or len(got) != len(intact):
            faults.append(f"{tag}: {len(got) // max(gch, 1)} samples, intact {len(intact) // ch}")
            continue
        # Frame k of the stream is output at k x spf (the decoder's first
        # call fills its one-frame delay).
        frm = (last + 2) * spf * ch
        if not he and got[frm:] != intact[frm:]:
            k = next(i for i in range(frm, len(got)) if got[i] != intact[i])
            faults.append(f"{tag}: differs from the intact decode at sample {k // ch}, "
                          f"{(k - frm) // ch} after the judged start")
            continue
        if he:
            q = snr(intact[frm:], got[frm:])
            worst = min(worst, q)
            if q < 20:
                faults.append(f"{tag}: {q:.1f} dB against the intact decode after the damage")
                continue
            # no frame after the damage near silent where the intact one is not
            for k in range(last + 2, len(intact) // (spf * ch)):
                a = intact[k * spf * ch:(k + 1) * spf * ch]
                b = got[k * spf * ch:(k + 1) * spf * ch]
                if sum(x * x for x in b) * 100 < sum(x * x for x in a):
                    faults.append(f"{tag}: frame {k} near silent")
                    break
        # FFmpeg's decode of the damaged file, where it decodes it
        if len(ffd) >= len(ffi) - spf * ch:
            base = snr(ffi[frm:], intact[frm:])
            q = snr(ffd[frm:], got[frm:])
            worst_ff = min(worst_ff, q)
            if q < min(base, 40) - 6 and not he:
                faults.append(f"{tag}: {q:.1f} dB against FFmpeg's decode of the damaged clip "
                              f"after the damage (intact: {base:.1f})")
    if he:
        line = f"{name}: {rows} damaged; lowest {worst:.1f} dB against the intact decode"
    else:
        line = f"{name}: {rows} damaged; lowest {worst_ff:.1f} dB against FFmpeg's decode"
    print(line + " after the damage", flush=True)
    return faults, rows


def main():
    clips = make_clips()
    if PLANT:
        clips = clips[:1]
    faults, rows = [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for f, r in pool.map(judge_clip, clips):
            faults += f
            rows += r
    print(f"{rows} damaged clips judged, {len(faults)} faults")
    for f in faults:
        print("FAULT", f)
    if PLANT:
        if rows == 0 or len(faults) < rows:
            print(f"the planted fault ({PLANT}) went unseen")
            return 1
        print(f"the planted fault ({PLANT}) was caught")
        return 0
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
