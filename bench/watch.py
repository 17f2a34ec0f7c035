#!/usr/bin/env python3
"""The watch of a folder: a burst against a run, and its memory over time.

Burst: 10,000 pictures of 64 x 64 are moved into a watched folder at once;
the time from the first move until the last output is there, against a
plain run (-i IN -o OUT) over the same files, the two alternated round by
round and the ratio taken pair by pair. After each, a `sync` runs untimed
and the outputs are removed untimed.

Memory: one watch takes ten bursts of 10,000 (100,000 files in all), the
inputs and outputs of each removed before the next; its resident memory
(VmRSS) after each burst is printed: it should stay flat.

Usage: bench/watch.py QUILLMARK WORK [rounds]
WORK is a folder on the file system to measure (tmpfs or a disk).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

from scaling import write_small_pictures

BURST = 10_000
RSS_FIELD = os.environ.get("RSS_FIELD", "VmRSS:")


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def environment(work):
    env = dict(os.environ)
    for name in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"):
        env[name] = fresh(os.path.join(work, name.lower()))
    return env


def outputs(folder):
    return sum(1 for name in os.listdir(folder) if name.endswith(".jpg"))


def wait_for(condition, patience=600):
    until = time.monotonic() + patience
    while not condition():
        if time.monotonic() > until:
            raise SystemExit("the watch did not convert the burst in time")
        time.sleep(0.005)


class Watcher:
    def __init__(self, program, work, env):
        self.inbox = fresh(os.path.join(work, "inbox"))
        self.out = fresh(os.path.join(work, "watched"))
        self.log = open(os.path.join(work, "watch.log"), "w+")
        self.process = subprocess.Popen([program, "-q", "-i", self.inbox, "-o", self.out, "--watch"],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=env)
        time.sleep(1)

    def burst(self, pictures):
        """Seconds from the first move until every output is there."""
        start = time.monotonic()
        for name in os.listdir(pictures):
            os.rename(os.path.join(pictures, name), os.path.join(self.inbox, name))
        self.moved = time.monotonic() - start
        wait_for(lambda: outputs(self.out) == BURST)
        return time.monotonic() - start

    def give_back(self, pictures):
        for name in os.listdir(self.inbox):
            os.rename(os.path.join(self.inbox, name), os.path.join(pictures, name))
        fresh(self.out)

    def rss_kib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith(RSS_FIELD):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.process.terminate()
        self.process.wait()


def plain_run(program, pictures, out, env):
    start = time.monotonic()
    subprocess.run([program, "-q", "-i", pictures, "-o", out], env=env, check=True)
    return time.monotonic() - start


def main():
    program, work = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    pictures = os.path.join(work, "pictures")
    write_small_pictures(pictures, BURST)
    env = environment(work)
    watcher = Watcher(program, work, env)
    ratios, watched, plain, moves = [], [], [], []
    for _ in range(rounds):
        watched.append(watcher.burst(pictures))
        moves.append(watcher.moved)
        subprocess.run(["sync"])
        watcher.give_back(pictures)
        out = fresh(os.path.join(work, "plain"))
        plain.append(plain_run(program, pictures, out, env))
        subprocess.run(["sync"])
        fresh(out)
        ratios.append(watched[-1] / plain[-1])
    print(f"burst of {BURST}: watch {BURST / statistics.median(watched):.0f} files/s, "
          f"run {BURST / statistics.median(plain):.0f} files/s, "
          f"watch/run time ratio median {statistics.median(ratios):.2f} "
          f"(min {min(ratios):.2f}, max {max(ratios):.2f}); moving the files in took "
          f"{statistics.median(moves):.3f} s of the watch's {statistics.median(watched):.3f} s")
    print(f"resident memory after each burst (KiB), start {watcher.rss_kib()}:")
    series = []
    for _ in range(10):
        watcher.burst(pictures)
        watcher.give_back(pictures)
        series.append(watcher.rss_kib())
    print(" ".join(str(kib) for kib in series))
    watcher.stop()


if __name__ == "__main__":
    main()
