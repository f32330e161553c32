#!/usr/bin/env python3
"""label_still_bench.py: how long the time label stands still while a clip
plays and the user acts, measured from outside the program.

Quorvel.exe runs from the card drive R:, laid out with a card of two
clips: the numbered MPEG-4 clip of 20 s (tests/engine/data/
make_numbered_clips.sh) and its H.264 copy, whose pictures the player does
not decode (its sound plays). One uidrive session reads the time label
("mm:ss/mm:ss") as fast as it answers while another acts:

  keys    the H.264 clip plays; 10 Right keys 33 ms apart
  hold    the MPEG-4 clip plays; Right held for 25 repeats 33 ms apart
          (uidrive hold, posted to the seek slider)
  speed   the MPEG-4 clip plays; the speed buttons clicked six times, 1.5 s
          apart (1x, 1.5x, 2x, 1.5x, 1x, 0.5x, 1x)
  plain   the MPEG-4 clip plays at 1x as long as the speed part, with no
          act: what the machine's load alone costs the label, to set the
          other figures against

For each it prints the longest time the label stood still from the first
act until it has moved twice after the last, the longest a read of the
label waited for the window's thread (which answers it), and the most a
still stretch lasted beyond the label's own period (the wall time the clip
takes to play a second at the speeds in force: 1 s at 1x, 0.5 s at 2x; a
new speed counts from when the half second of sound queued before it has
played out), over RUNS runs (default 3): each run's and their median. A
measurement, not a test: the figures depend on the machine and its load.

Needs the Windows build that ./test uses (build/win64 where 32-bit code
cannot run, else build/win32) with Quorvel and uidrive, and the numbered
clips (build/testdata/numbered, made by tests/engine/data/
make_numbered_clips.sh).
  PROGRAM=DIR   another build's program folder in place of the build's
  PARTS="keys hold speed plain"   the measures to take (default all)
  SHOW=1        also each run's label changes (seconds from the first read)
                and when the acts began and ended
"""

import os
import shutil
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE = "--title Trellmar"
TIME_LABEL = 1003
SEEK_SLIDER = 1000
PLAYLIST = 1035
FASTER, SLOWER = 1011, 1010


def wine_env():
    out = subprocess.run(
        ["bash", "-c", ". scripts/win-env.sh vars && env -0"],
        cwd=ROOT, check=True, capture_output=True).stdout
    env = dict(kv.split("=", 1) for kv in out.decode().split("\0") if "=" in kv)
    return env


def windows_build(env):
    """The Windows tree ./test runs its tests from under that Wine."""
    return "build/win32" if env["DC_WINE_BIN"] == "wine" else "build/win64"


class Session:
    """One `uidrive session`: a command a line, answered by lines and end=CODE."""

    def __init__(self, uidrive, env):
        self.p = subprocess.Popen([env["DC_WINE_BIN"], uidrive, "session"], env=env, cwd=ROOT,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def run(self, command):
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()
        lines = []
        for line in self.p.stdout:
            line = line.rstrip("\r\n")
            if line.startswith("end="):
                return int(line[4:]), lines
            lines.append(line)
        raise RuntimeError("uidrive session ended")

    def value(self, command, key):
        code, lines = self.run(command)
        for line in lines:
            if line.startswith(key + "="):
                return line[len(key) + 1:]
        return None

    def close(self):
        try:
            self.p.stdin.write("quit\n")
            self.p.stdin.close()
            self.p.wait(10)
        except Exception:
            self.p.kill()


def label(session):
    return session.value(f"text {TITLE} --id {TIME_LABEL} --control-class ClassLibWnd", "text")


def seconds(text):
    try:
        m, s = text.split("/")[0].split(":")[-2:]
        return int(m) * 60 + int(s)
    except (AttributeError, ValueError):
        return -1


class Reader(threading.Thread):
    """Reads the label until stopped: (time, text) at each change, and how
    long each read took (the window's thread answers it: a read waits while
    that thread does something else)."""

    def __init__(self, session):
        super().__init__()
        self.session, self.changes, self.reads, self.stop = session, [], [], False

    def run(self):
        last = None
        while not self.stop:
            asked = time.monotonic()
            text = label(self.session)
            now = time.monotonic()
            self.reads.append((asked, now - asked))
            if text != last:
                self.changes.append((now, text))
                last = text


def period_from(at, speeds):
    """The label's own period from `at`: the wall time the clip takes to play
    a second at the speeds in force ((time, percent) from the first)."""
    left, t = 1.0, at
    for i, (since, speed) in enumerate(speeds):
        until = speeds[i + 1][0] if i + 1 < len(speeds) else float("inf")
        if until <= t:
            continue
        need = left * 100.0 / speed
        if t + need <= until:
            return t + need - at
        left -= (until - t) * speed / 100.0
        t = until
    return t - at


def longest_still(changes, start, end, speeds):
    """The stretches between two label changes that overlap [start, end]:
    the longest, and the most one lasted beyond the label's own period."""
    worst = over = 0.0
    times = [t for t, _ in changes] + [end]
    for a, b in zip(times, times[1:]):
        if b < start or a > end:
            continue
        worst = max(worst, b - a)
        over = max(over, (b - a) - period_from(a, speeds))
    return worst, over


def lay_card(program, numbered):
    card = os.path.join(ROOT, "build/testdata/stillcard")
    folder = os.path.join(card, "RIVAVEZU")
    shutil.rmtree(card, ignore_errors=True)
    os.makedirs(folder)
    # Rows by date: the MPEG-4 clip first, then the H.264 one.
    t0 = time.mktime((2024, 3, 15, 0, 40, 0, 0, 0, -1))
    for i, clip in enumerate(["numbered_mpeg4_bvop.mp4", "numbered_h264.mp4"]):
        dst = os.path.join(folder, "REC_2024031509%02d00.mp4" % (40 + i))
        shutil.copy(os.path.join(numbered, clip), dst)
        os.utime(dst, (t0 + 60 * i + 20, t0 + 60 * i + 20))
    subprocess.run([os.path.join(ROOT, "scripts/card-drive.sh"), card, program,
                    os.path.join(ROOT, "build/winenv/cards/r")], check=True,
                   stdout=subprocess.DEVNULL)


def play_row(act, row):
    """Plays the row from its start until it has played two seconds."""
    act.run(f"dblclick-row {TITLE} --id {PLAYLIST} --row {row}")
    start, begun = time.monotonic(), False
    while time.monotonic() - start < 30:
        at = seconds(label(act))
        begun = begun or 0 <= at < 2
        if begun and at >= 2:
            return True
        time.sleep(0.05)
    return False


def measure(part, act, reader_session):
    """One act on a playing clip: (longest still, its start, speed then)."""
    row = 1 if part == "keys" else 0
    if not play_row(act, row):
        raise RuntimeError(f"{part}: the clip does not play")
    reader = Reader(reader_session)
    reader.start()
    time.sleep(1.5)
    speeds = [(time.monotonic(), 100)]
    start = time.monotonic()
    if part == "keys":
        for _ in range(10):
            act.run(f"key {TITLE} --id {SEEK_SLIDER} RIGHT")
            time.sleep(0.033)
    elif part == "hold":
        act.run(f"hold {TITLE} --id {SEEK_SLIDER} RIGHT --count 25 --every 33")
    elif part == "plain":
        time.sleep(6 * 1.5)
    else:
        speed = 100
        for button in [FASTER, FASTER, SLOWER, SLOWER, SLOWER, FASTER]:
            act.run(f"click {TITLE} --id {button}")
            # The sound already queued, half a second of it, plays out at
            # the old speed before the output reopens at the new one.
            speeds.append((time.monotonic() + 0.5 * 100 / speed, 0))
            speed = min(200, speed + 50) if button == FASTER else max(50, speed - 50)
            speeds[-1] = (speeds[-1][0], speed)
            time.sleep(1.5)
    # On until the label has moved twice since the last act (or for long):
    # a window still busy with the acts holds the label that long.
    acted = time.monotonic()
    while time.monotonic() - acted < 30:
        if sum(1 for t, _ in reader.changes if t > acted) >= 2:
            break
        time.sleep(0.05)
    reader.stop = True
    reader.join()
    end = max([acted] + [t for t, _ in reader.changes])
    speeds[0] = (0.0, 100)
    worst, over = longest_still(reader.changes, start, end, speeds)
    answer = max([took for at, took in reader.reads if start <= at <= end] + [0.0])
    return worst, over, answer, reader.changes, (start, acted)


def main():
    env = wine_env()
    build = windows_build(env)
    uidrive = os.path.join(ROOT, build, "tools/uidrive/uidrive.exe")
    program = os.environ.get("PROGRAM", os.path.join(ROOT, build, "app"))
    numbered = os.path.join(ROOT, "build/testdata/numbered")
    for need in [uidrive, os.path.join(program, "Quorvel.exe"),
                 os.path.join(numbered, "numbered_h264.mp4")]:
        if not os.path.exists(need):
            sys.exit(f"label_still_bench: no {need} (build it, or make the numbered clips)")
    parts = os.environ.get("PARTS", "keys hold speed plain").split()
    runs = int(os.environ.get("RUNS", "3"))
    lay_card(program, numbered)
    subprocess.run([os.path.join(ROOT, "scripts/win-env.sh"), "start"], check=True,
                   stdout=subprocess.DEVNULL)
    results = {p: [] for p in parts}
    for run in range(runs):
        act, reader = Session(uidrive, env), Session(uidrive, env)
        try:
            # A run before that did not end (one program at a time).
            act.run(f"command {TITLE} --id 1037 --timeout 100")
            act.run(f"wait {TITLE} --gone --timeout 20000")
            code, lines = act.run(f"start {TITLE} --exe \"R:\\Player\\Quorvel.exe\" --id {PLAYLIST} "
                              "--min-rows 2 --timeout 30000")
            if code:
                sys.exit("label_still_bench: the program did not start: " + " ".join(lines))
            for part in parts:
                worst, over, answer, changes, acts = measure(part, act, reader)
                results[part].append((worst, over, answer))
                print(f"run {run + 1} {part}: label still {worst:.2f} s at most, "
                      f"{over:+.2f} s beyond its own period ({len(changes)} changes); "
                      f"the window answered within {answer:.3f} s", flush=True)
                if os.environ.get("SHOW"):
                    t0 = changes[0][0] if changes else 0
                    print("  " + " ".join(f"{t - t0:.2f}:{x.split('/')[0]}" for t, x in changes))
                    print(f"  acts from {acts[0] - t0:.2f} to {acts[1] - t0:.2f}")
            act.run(f"command {TITLE} --id 1037")
            act.run(f"wait {TITLE} --gone --timeout 20000")
        finally:
            act.close()
            reader.close()
    for part in parts:
        worst = [r[0] for r in results[part]]
        over = [r[1] for r in results[part]]
        answer = [r[2] for r in results[part]]
        print(f"{part}: longest still {statistics.median(worst):.2f} s (median of {runs}), "
              f"{max(worst):.2f} s at most; beyond the label's own period by "
              f"{statistics.median(over):+.2f} s (median), {max(over):+.2f} s at most; "
              f"the window answered a read within {max(answer):.3f} s")


if __name__ == "__main__":
    main()
