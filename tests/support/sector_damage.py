"""Sector damage as a failing memory card returns it, for the scripts that
damage a clip's sound: one run of SIZE bytes, on a SIZE boundary, inside a
sound packet drawn at a fixed seed from the middle three fifths of the clip.
"""
import random
import subprocess


def sound_packets(path):
    """(offset, size) of each sound packet of PATH, as FFmpeg reads them."""
    r = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                        "packet=size,pos", "-of", "csv=p=0", path], capture_output=True)
    if r.returncode:
        raise SystemExit(f"ffprobe {path} failed\n{r.stderr.decode(errors='replace')}")
    return [(int(l.split(",")[1]), int(l.split(",")[0])) for l in r.stdout.decode().split() if l]


def damage(data, pk, seed, size, kind):
    """DATA with one run damaged (KIND: zeros, ff, copy of another sector, or
    flips of 1 to 16 bits), and the indices of the packets of PK it changed."""
    r = random.Random(seed * 7919 + size)
    pos, sz = pk[r.randrange(len(pk) // 5, len(pk) * 4 // 5)]
    start = (pos + r.randrange(sz)) // size * size
    d = bytearray(data)
    if kind == "zeros":
        d[start:start + size] = bytes(size)
    elif kind == "ff":
        d[start:start + size] = b"\xff" * size
    elif kind == "copy":
        o = r.randrange(0, len(d) - size) // size * size
        d[start:start + size] = data[o:o + size]
    else:
        for _ in range(1 + r.randrange(16)):
            b = start + r.randrange(size)
            d[b] ^= 1 << r.randrange(8)
    hit = [i for i, (p, s) in enumerate(pk) if p < start + size and p + s > start and
           d[p:p + s] != data[p:p + s]]
    return bytes(d), hit
