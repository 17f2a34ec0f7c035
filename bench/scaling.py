#!/usr/bin/env python3
"""The scaling of Quillmark over the cores, case by case, beside its floor.

For each core count N from 1 to the machine's, Quillmark runs on the first
N cores (taskset) beside the floor on the same cores, the two commands
alternated and the ratio taken pair by pair. After each command a `sync`
runs untimed, so that its dirty pages are not flushed in the time of the
next one, and its outputs are removed untimed.

Cases:
  T50  50,000 pictures of 64 x 64 on tmpfs; the floor: safe floor x N
       (N processes side by side on 1/N of the files each, each file
       written as a run must: temporary file, lock, rename).
  T50 rerun  the same over the outputs of an earlier run, which each file
       replaces (the floor's as well).
  D50  the same on the disk.
  R7   seven 12000 x 9000 pictures turned by 90 degrees; the floor: seven
       Quillmark processes side by side, one picture each.

Usage: bench/scaling.py QUILLMARK ENCODE_FLOOR WORK HUGE_BMP [rounds] [core counts...]
SCALING_CASES="T50,R7" runs only the cases named. Prints a Markdown table.
"""
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import time

SMALL_FILES = 50_000


def write_small_pictures(folder, count=SMALL_FILES):
    """`count` pictures of 64 x 64, s0.bmp on, unless they are there."""
    if os.path.exists(os.path.join(folder, f"s{count - 1}.bmp")):
        return
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    r = random.Random(1)
    header = b"BM" + struct.pack("<IHHI", 54 + 64 * 64 * 3, 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, 64, 64, 1, 24, 0, 64 * 64 * 3, 2835, 2835, 0, 0)
    for i in range(count):
        with open(os.path.join(folder, f"s{i}.bmp"), "wb") as out:
            out.write(header + r.randbytes(64 * 64 * 3))


def copy_huge(huge, folder):
    if os.path.exists(os.path.join(folder, "r7.bmp")):
        return
    os.makedirs(folder, exist_ok=True)
    for i in range(1, 8):
        shutil.copyfile(huge, os.path.join(folder, f"r{i}.bmp"))


def fresh(work, name, kept=False):
    """An empty output folder, the last command's outputs removed untimed;
    `kept`: the folder as the last command left it."""
    folder = os.path.join(work, name)
    if not kept:
        shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder, exist_ok=True)
    return folder


def run(command, cores, env):
    pinned = ["taskset", "-c", ",".join(map(str, cores))]
    start = time.monotonic()
    processes = [subprocess.Popen(pinned + c, env=e, stdout=subprocess.DEVNULL) for c, e in command(env)]
    for p in processes:
        p.wait()
    seconds = time.monotonic() - start
    subprocess.run(["sync"])
    return seconds


def small_case(name, work, quillmark, floor, rerun=False):
    inputs = os.path.join(work, "in")
    write_small_pictures(inputs)
    files = sorted(os.path.join(inputs, f) for f in os.listdir(inputs))

    def ours(cores):
        out = fresh(work, "out", rerun)
        return lambda e: [([quillmark, "-q", "-i", inputs, "-o", out], e)]

    def floors(cores):
        out = fresh(work, "floor", rerun)
        n = len(cores)
        # Too many names for one command line: each part's list in a file.
        lists = []
        for i in range(n):
            lists.append(os.path.join(work, f"part{i}.txt"))
            with open(lists[-1], "w") as part:
                part.write("\n".join(files[i::n]) + "\n")
        return lambda e: [(["xargs", "-a", part, floor, "--safe", out], e) for part in lists]

    return name, ours, floors


def rotation_case(work, huge, quillmark):
    inputs = os.path.join(work, "in")
    copy_huge(huge, inputs)
    pictures = sorted(os.path.join(inputs, f) for f in os.listdir(inputs))

    def ours(cores):
        out = fresh(work, "out")
        return lambda e: [([quillmark, "-q", "-i", inputs, "-o", out, "--rotation=90"], e)]

    def floors(cores):
        out = fresh(work, "floor")

        def each(e):
            # Each process has its own runtime folder: one lock a folder.
            commands = []
            for i, picture in enumerate(pictures):
                runtime = os.path.join(work, f"runtime{i}")
                os.makedirs(runtime, exist_ok=True)
                commands.append(([quillmark, "-q", "-i", picture, "-o", out, "--rotation=90"],
                                 dict(e, XDG_RUNTIME_DIR=runtime)))
            return commands
        return each

    return "R7", ours, floors


def main():
    quillmark, floor, work, huge = sys.argv[1:5]
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    available = sorted(os.sched_getaffinity(0))
    counts = [int(n) for n in sys.argv[6:]] or list(range(1, len(available) + 1))
    env = dict(os.environ)
    shm = "/dev/shm/quillmark-bench/scaling"
    cases = [
        small_case("T50", shm, quillmark, floor),
        # The first pair, untold, writes the outputs the others replace.
        small_case("T50 rerun", shm, quillmark, floor, rerun=True),
        small_case("D50", os.path.join(work, "scaling-disk"), quillmark, floor),
        rotation_case(os.path.join(work, "scaling-rotation"), huge, quillmark),
    ]
    chosen = os.environ.get("SCALING_CASES", "").split(",")
    cases = [case for case in cases if chosen == [""] or case[0] in chosen]
    print(f"\nScaling on {len(available)} cores; medians of {rounds} pairs, ratio pair by pair")
    print("| case | cores | Quillmark s | floor s | x floor |")
    print("|---|---|---|---|---|")
    for name, ours, floors in cases:
        for n in counts:
            cores = available[:n]
            pairs = []
            for _ in range(rounds + 1):  # the first pair warms the caches, untold
                pairs.append((run(ours(cores), cores, env), run(floors(cores), cores, env)))
            pairs = pairs[1:]
            q = statistics.median(p[0] for p in pairs)
            f = statistics.median(p[1] for p in pairs)
            ratio = statistics.median(p[0] / p[1] for p in pairs)
            print(f"| {name} | {n} | {q:.2f} | {f:.2f} | {ratio:.2f} |", flush=True)


if __name__ == "__main__":
    main()
