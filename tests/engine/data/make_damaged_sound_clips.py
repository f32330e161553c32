#!/usr/bin/env python3
"""Clips whose sound has sector damage, for player_damaged_sound_mt_test.

  make_damaged_sound_clips.py OUTDIR

OUTDIR/intact.3gp   6 s of H.263 pictures (176x144, 15 a second) with FFmpeg's
                    AAC-LC at 48 kHz stereo: the shape of the card's clips
OUTDIR/sound.tsv    one row per damaged copy: file, first and last damaged
                    sound frame (counted from 0)
OUTDIR/<name>.3gp   the copies: zeros, 0xFF, another sector's bytes or
                    flipped bits, over 512 or 4,096 bytes of the sound, at
                    fixed seeds. Keeps what is there.
"""
import fcntl
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from sector_damage import damage, sound_packets  # noqa: E402

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
lock = open(os.path.join(out, ".lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
os.chdir(out)
if os.path.exists("sound.tsv"):
    sys.exit(0)


def run(*cmd):
    r = subprocess.run(list(cmd), capture_output=True)
    if r.returncode:
        sys.exit(f"make_damaged_sound_clips: {' '.join(cmd)} failed\n{r.stderr.decode()}")
    return r.stdout.decode()


ff = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1"]
run(*ff, "-f", "lavfi", "-i", "testsrc=size=176x144:rate=15", "-f", "lavfi", "-i",
    "aevalsrc='0.5*sin(2*PI*(220+300*t)*t)|0.4*sin(2*PI*(660-50*t)*t)':s=48000:d=6",
    "-t", "6", "-c:v", "h263", "-c:a", "aac", "-b:a", "96k", "-f", "3gp", "intact.3gp.tmp")
os.rename("intact.3gp.tmp", "intact.3gp")
pk = sound_packets("intact.3gp")
data = open("intact.3gp", "rb").read()
rows = []
for kind in ("copy", "zeros", "ff", "flips"):
    for size in (512, 4096):
        for seed in (1, 2):
            d, hit = damage(data, pk, seed, size, kind)
            if not hit:
                continue
            name = f"{kind}_{size}_{seed}.3gp"
            open(name, "wb").write(d)
            rows.append(f"{name}\t{hit[0]}\t{hit[-1]}\n")
open("sound.tsv.tmp", "w").write("".join(rows))
os.rename("sound.tsv.tmp", "sound.tsv")
