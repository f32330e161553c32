#!/usr/bin/env python3
"""speed_clock_bench.py: what the engine's clock does across speed changes
while a clip plays through the wave output, measured from the pictures the
DirectDraw output draws (playclip --trace).

The numbered MPEG-4 clip of 20 s (build/testdata/numbered, made by
tests/engine/data/make_numbered_clips.sh) plays through playclip, whose
speed goes 1x, 1.5x, 2x, 1.5x, 1x, 0.5x, 1x, a change every 2.5 s. For each
run it prints:
  - at each change, the longest wall time between two drawn pictures in the
    two seconds after it, and what those pictures' times would take at the
    speeds in force (a clock that stands while the output changes speed
    shows as a gap well beyond that);
  - the same longest gap over the stretches away from the changes;
  - for each speed, the media time the clock ran per wall second, against
    the speed: the wave output plays in real time only where the machine
    keeps up (on a loaded machine Wine's sound runs slower, and the clock
    follows the sound, as it must).
A measurement, not a test: the figures depend on the machine and its load.
RUNS=N runs (default 3). Needs the Windows build that ./test uses
(build/win64 where 32-bit code cannot run, else build/win32).
"""

import os
import re
import subprocess
import sys

from label_still_bench import windows_build, wine_env

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAN = [(2500, 150), (5000, 200), (7500, 150), (10000, 100), (12500, 50), (15000, 100)]


def one_run(wine, playclip, clip, env):
    speeds = ",".join(f"{ms}:{p}" for ms, p in PLAN)
    p = subprocess.run([wine, playclip, clip, "--seconds", "25", "--trace", "--speeds", speeds],
                       env=env, cwd=ROOT, capture_output=True, text=True, timeout=120)
    draws, changes = [], []
    for line in p.stderr.splitlines():
        m = re.match(r"draw t=(\d+) clock=(\d+) tick=(\d+)", line)
        if m:
            draws.append((int(m.group(3)), int(m.group(1))))
        m = re.match(r"speed (\d+) tick=(\d+)", line)
        if m:
            changes.append((int(m.group(2)), int(m.group(1))))
    if len(draws) < 100 or len(changes) < len(PLAN):
        sys.exit("speed_clock_bench: playclip drew %d pictures and made %d changes:\n%s"
                 % (len(draws), len(changes), p.stdout + p.stderr[-2000:]))
    return draws, changes


def speed_at(tick, changes):
    s = 100
    for at, p in changes:
        if at <= tick:
            s = p
    return s


def report(draws, changes):
    near, away = [], []
    for (a, ta), (b, tb) in zip(draws, draws[1:]):
        wall, media = b - a, tb - ta
        expect = media * 100 / speed_at(a, changes)
        after = [c for c in changes if c[0] <= a < c[0] + 2000]
        (near if after else away).append((wall, expect, a, after[0] if after else None))
    lines = []
    for at, p in changes:
        gaps = [g for g in near if g[3] == (at, p)]
        if gaps:
            w = max(gaps)
            lines.append(f"  to {p}%: longest gap {w[0]} ms for pictures of {w[1]:.0f} ms")
    w = max(away) if away else (0, 0)
    lines.append(f"  away from the changes: longest gap {w[0]} ms for pictures of {w[1]:.0f} ms")
    rates = {}
    for (a, ta), (b, tb) in zip(draws, draws[1:]):
        s = speed_at(a, changes)
        if speed_at(b, changes) == s and not any(c[0] <= a < c[0] + 1500 for c in changes):
            r = rates.setdefault(s, [0, 0])
            r[0] += tb - ta
            r[1] += b - a
    lines.append("  clock per wall second: " + ", ".join(
        f"{s}%: {1000 * m / w:.0f} ms" for s, (m, w) in sorted(rates.items()) if w))
    return lines


def main():
    env = wine_env()
    build = windows_build(env)
    playclip = os.path.join(ROOT, build, "tools/playclip.exe")
    clip = os.path.join(ROOT, "build/testdata/numbered/numbered_mpeg4_bvop.mp4")
    for need in [playclip, clip]:
        if not os.path.exists(need):
            sys.exit(f"speed_clock_bench: no {need} (build it, or make the numbered clips)")
    subprocess.run([os.path.join(ROOT, "scripts/win-env.sh"), "start"], check=True,
                   stdout=subprocess.DEVNULL)
    for run in range(int(os.environ.get("RUNS", "3"))):
        draws, changes = one_run(env["DC_WINE_BIN"], playclip, clip, env)
        print(f"run {run + 1}:")
        print("\n".join(report(draws, changes)), flush=True)


if __name__ == "__main__":
    main()
