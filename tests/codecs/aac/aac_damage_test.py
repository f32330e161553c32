#!/usr/bin/env python3
"""Damaged sound through the decoder as the player uses it (the aacdec tool,
over the engine's AAC adapter), judged against the same clip's intact decode.

Clips of AAC-LC (48 kHz stereo, 44.1 kHz mono), HE-AAC and HE-AAC v2 (made
by sbrsplice from FFmpeg's AAC-LC) in 3GP with H.263 and MP4 with MPEG-4
pictures get sector damage at fixed seeds: zeros, 0xFF, a copy of another
sector, or flipped bits, in runs of 512 and 4,096 bytes over the sound's
samples. Every damaged decode must have exactly the intact decode's sample
count; AAC-LC must equal the intact decode sample for sample from two frames
after the last damaged frame. HE-AAC must come within 20 dB of it from
there, never stay near silent, and come back to it as soon as the stream
lets it: sbrsplice lists the frames whose SBR data (and stereo parameters)
owe nothing to an earlier frame, and from the first of them after the
damage, two frames on (the frame before it still shapes the overlap slots
and the filterbanks' delay lines), HE-AAC equals the intact decode sample
for sample; HE-AAC v2 comes as near as RESIDUE_STEPS and RESIDUE_SHARE
below allow, for the reason given there. Where FFmpeg decodes the
damaged file, AAC-LC must agree with it after the damage within the bounds
its intact decode does; HE-AAC must come back to our intact decode no later
than FFmpeg's damaged decode comes back to FFmpeg's intact one (one frame of
slack: FFmpeg's floating-point output hides a last-bit difference in its
rounding to 16 bits), where FFmpeg comes back at all.

  aac_damage_test.py AACDEC SBRSPLICE WORKDIR

With AAC_DAMAGE_PLANT=shift the judge sees the damaged decode of the first
clip moved 16 samples early from the third frame after the damage; with
=drop, that frame dropped; with =lsb, the HE-AAC clips' damaged decodes
one step off in one sample of every 16 from where they must be back (a
state that kept the damage leaves most samples off). The judge must then find faults: the run passes only when it does.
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
    if not os.path.exists("sources2.done"):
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
        run(SBRSPLICE, "core_st.aac", "he1.aac", "--seed", "5", "--estimate", "st48.wav",
            "--frames", "he1_stereo.3gp.frames")
        ff("-i", "st48.wav", "-ac", "1", "mono48.wav")
        ff("-i", "mono48.wav", "-ar", "24000", "-c:a", "aac", "-b:a", "48k", "-aac_pns", "0",
           "-f", "adts", "core_mono.aac")
        run(SBRSPLICE, "core_mono.aac", "he2.aac", "--ps", "--seed", "7", "--estimate", "st48.wav",
            "--frames", "he2_ps.mp4.frames")
        ff("-i", "v.h263", "-i", "he1.aac", "-c", "copy", "-f", "3gp", "he1_stereo.3gp")
        ff("-i", "v.m4v", "-i", "he2.aac", "-c", "copy", "he2_ps.mp4")
        open("sources2.done", "w").write("")
    # he: 0 AAC-LC, 1 HE-AAC, 2 HE-AAC v2
    return [("lc48_stereo.3gp", 1024, 0), ("lc48_mono.3gp", 1024, 0),
            ("lc44_mono.mp4", 1024, 0), ("lc44_stereo.mp4", 1024, 0),
            ("he1_stereo.3gp", 2048, 1), ("he2_ps.mp4", 2048, 2)]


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


def back_from(ref, got, blk, tol):
    """The first block from which got stays within tol of ref (the block
    count when it never does)."""
    k = min(len(ref), len(got))
    while k > 0 and abs(ref[k - 1] - got[k - 1]) <= tol:
        k -= 1
    return (k + blk - 1) // blk


def plant(a, ch, at, spf):
    """The planted faults: a frame after the damage moved or dropped, or
    (lsb) a sample of every frame from `at` on two steps off."""
    at *= ch
    if PLANT == "lsb":
        a = array.array("h", a)
        for i in range(at, len(a), 16):
            a[i] = a[i] - 1 if a[i] > 0 else a[i] + 1
        return a
    if PLANT == "shift":
        return a[:at] + a[at + 16 * ch:] + array.array("h", [0] * (16 * ch))
    if PLANT == "drop":
        return a[:at] + a[at + spf * ch:]
    return a


# HE-AAC v2 back at the intact decode: no sample more than this many steps
# off, and no more than one in this many samples off at all. The
# decorrelator's all-pass feedback and the transient reduction's smoothing
# hold, after damage, a difference of a few last bits that fixed-point
# rounding need not ever clear; now and then it moves a rounding of the
# synthesis (here at worst 92 of 122,880 samples, none by more than 2; on
# the card's clips, after a mute of seven frames, 0.3 %, by up to 3).
RESIDUE_STEPS = 3
RESIDUE_SHARE = 100

SHAPES = [(kind, size, seed) for kind in ("zeros", "ff", "copy", "flips") for size in (512, 4096)
          for seed in (1, 2)]


def judge_clip(clip):
    """The faults of one clip's damaged copies, how many were judged, and
    per damaged copy the frames after the damage to where the stream allows
    exactness, to ours back and to FFmpeg's back (None: never)."""
    name, spf, he = clip
    faults, rows, lags = [], 0, []
    data = open(name, "rb").read()
    pk = sound_packets(name)
    intact, ch = ours(name)
    ffi = ffmpeg_decode(name, ch)
    alone = open(name + ".frames").read() if he else ""
    worst, worst_ff = 99.0, 99.0
    whole = snr(ffi, intact)
    if whole < (30 if he else 50):
        return [f"{name}: the intact decode is {whole:.1f} dB against FFmpeg's"], 0, lags
    blocks = (len(intact) + spf * ch - 1) // (spf * ch)
    for kind, size, seed in SHAPES:
        d, hit = damage(data, pk, seed, size, kind)
        if not hit:
            continue
        last = hit[-1]
        # The first frame after the damage that owes nothing to earlier ones.
        alone_at = next((k for k in range(last + 1, len(alone)) if alone[k] == "1"), None)
        if PLANT == "lsb" and alone_at is None:
            continue
        rows += 1
        path = f"damaged_{kind}_{size}_{seed}_{name}"
        open(path, "wb").write(d)
        got, gch = ours(path)
        ffd = ffmpeg_decode(path, ch)
        os.remove(path)
        if PLANT == "lsb":
            got = plant(got, ch, (alone_at + 2) * spf, spf)
        else:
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
            back = back_from(intact, got, spf * ch, RESIDUE_STEPS if he == 2 else 0)
            ff_back = None
            if len(ffd) == len(ffi):
                ff_back = back_from(ffi, ffd, spf * ch, 0)
                ff_back = ff_back if ff_back < blocks else None
            lags.append((None if alone_at is None else alone_at - last, back - last,
                         None if ff_back is None else ff_back - last))
            if alone_at is not None and back > alone_at + 2:
                faults.append(f"{tag}: back to the intact decode at frame {back}, the stream "
                              f"allows it from frame {alone_at} (two frames on)")
            elif alone_at is not None and he == 2:
                at = (alone_at + 2) * spf * ch
                off = sum(1 for x, y in zip(intact[at:], got[at:]) if x != y)
                if off * RESIDUE_SHARE > len(intact) - at:
                    faults.append(f"{tag}: {off} of the {len(intact) - at} samples from frame "
                                  f"{alone_at + 2} differ from the intact decode")
            elif ff_back is not None and back > ff_back + 1:
                faults.append(f"{tag}: back to the intact decode at frame {back}; FFmpeg's "
                              f"damaged decode is back to its intact one at frame {ff_back}")
            continue
        # FFmpeg's decode of the damaged file, where it decodes it
        if len(ffd) >= len(ffi) - spf * ch:
            base = snr(ffi[frm:], intact[frm:])
            q = snr(ffd[frm:], got[frm:])
            worst_ff = min(worst_ff, q)
            if q < min(base, 40) - 6:
                faults.append(f"{tag}: {q:.1f} dB against FFmpeg's decode of the damaged clip "
                              f"after the damage (intact: {base:.1f})")
    if he:
        line = f"{name}: {rows} damaged; lowest {worst:.1f} dB against the intact decode"
        fmt = lambda v: "-" if v is None else str(v)  # noqa: E731
        line += " after the damage; frames after it to stream-exact/ours back/FFmpeg back: "
        line += " ".join("/".join(fmt(v) for v in lag) for lag in lags)
    else:
        line = f"{name}: {rows} damaged; lowest {worst_ff:.1f} dB against FFmpeg's decode"
        line += " after the damage"
    print(line, flush=True)
    return faults, rows, lags


def main():
    clips = make_clips()
    if PLANT == "lsb":
        clips = [c for c in clips if c[2]]
    elif PLANT:
        clips = clips[:1]
    faults, rows = [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for f, r, _ in pool.map(judge_clip, clips):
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
