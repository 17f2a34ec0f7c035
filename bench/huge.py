#!/usr/bin/env python3
"""Huge pictures with a resize or a turn, beside libvips, and a job that
mixes huge pictures with photos.

On the first 7 cores (taskset), each command alternated with its yardstick
and the ratio taken pair by pair; the peak memory is the process's own
(ru_maxrss). Outputs go to tmpfs, where neither program waits for a disk.

Cases:
  H50 bicubic / H50 lanczos  24000 x 18000 at 50 %, beside `vips resize`
                             (cubic, lanczos3) reading its own format.
  H90                        24000 x 18000 turned by 90 degrees, beside
                             `vips rot d90`.
  B50 bicubic                12000 x 9000 at 50 %, beside `vips resize`.
  Mixed                      10 pictures of 12000 x 9000 and 2,000 photos of
                             1920 x 1080 in one job, beside the sum of the
                             two converted apart.
The H cases also run once in a memory cgroup of 1 GiB, their outputs on the
disk: converted or not.

Usage: bench/huge.py QUILLMARK WORK HUGE_BMP CORPUS_FOLDER [rounds]
Prints a Markdown table.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time

CORES = [str(c) for c in sorted(os.sched_getaffinity(0))[:7]]
OUT = "/dev/shm/quillmark-bench/huge-out"
HALF = ["--width=50", "--width-unit=percent", "--height=50", "--height-unit=percent", "--keep-aspect-ratio"]
JPEG = "[Q=95,no_subsample]"


def tiled(source, target, factor):
    """A 24-bit BMP `factor` times as wide and high as `source`, tiled."""
    if os.path.exists(target):
        return
    with open(source, "rb") as f:
        header = f.read(54)
        offset = struct.unpack_from("<I", header, 10)[0]
        width, height = struct.unpack_from("<ii", header, 18)
        stride = (width * 3 + 3) & ~3
        f.seek(offset)
        rows = [f.read(stride)[: width * 3] for _ in range(height)]
    wide, high = width * factor, height * factor
    size = wide * 3 * high
    with open(target + ".part", "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", (54 + size) & 0xFFFFFFFF, 0, 0, 54))
        out.write(struct.pack("<IiiHHIIiiII", 40, wide, high, 1, 24, 0, size & 0xFFFFFFFF, 2835, 2835, 0, 0))
        for y in range(high):
            out.write(rows[y % height] * factor)
    os.rename(target + ".part", target)


def vips_copy(bmp, target):
    """The BMP's pixels in libvips' own format (upside down and BGR: the
    same work for it)."""
    if os.path.exists(target):
        return
    with open(bmp, "rb") as f:
        width, height = struct.unpack_from("<ii", f.read(54), 18)
    subprocess.run(["vips", "rawload", bmp, target, str(width), str(height), "3", "--offset", "54"], check=True)


def run(command, env, cgroup=None, out=OUT):
    """Seconds, peak MiB and exit status of one run. The peak is read by
    /usr/bin/time, a small process: a child forked from this one would
    carry this one's peak."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    peak = os.path.join(os.path.dirname(out), "peak.txt")
    timed = ["/usr/bin/time", "-f", "%M", "-o", peak, "taskset", "-c", ",".join(CORES)]
    start = time.monotonic()
    code = subprocess.run(timed + [out if part == OUT else part for part in command], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          preexec_fn=(lambda: join_cgroup(cgroup)) if cgroup else None).returncode
    seconds = time.monotonic() - start
    with open(peak) as f:
        kilobytes = int(f.read().split()[-1])
    return seconds, kilobytes / 1024, code


def memory_cgroup(limit):
    """A memory cgroup of `limit` bytes (v2 or v1), or None."""
    for root, limit_file in (("/sys/fs/cgroup", "memory.max"), ("/sys/fs/cgroup/memory", "memory.limit_in_bytes")):
        if root == "/sys/fs/cgroup" and not os.path.exists(os.path.join(root, "cgroup.controllers")):
            continue
        folder = os.path.join(root, "quillmark-bench")
        try:
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, limit_file), "w") as f:
                f.write(str(limit))
            return folder
        except OSError:
            continue
    return None


def join_cgroup(folder):
    with open(os.path.join(folder, "cgroup.procs"), "w") as f:
        f.write(str(os.getpid()))


def paired(ours, theirs, env, rounds):
    pairs = [(run(ours, env), run(theirs, env)) for _ in range(rounds + 1)][1:]  # the first warms up
    return (statistics.median(a[0] for a, _ in pairs), statistics.median(b[0] for _, b in pairs),
            statistics.median(a[0] / b[0] for a, b in pairs),
            max(a[1] for a, _ in pairs), max(b[1] for _, b in pairs))


def mixed_folders(work, huge, corpus):
    """Folders of hard links: the huge pictures, the photos, and both."""
    folders = {name: os.path.join(work, "mixed", name) for name in ("huge", "photos", "both")}
    if os.path.exists(os.path.join(folders["both"], "s1999.bmp")):
        return folders
    photos = sorted(os.path.join(corpus, f) for f in os.listdir(corpus) if f.endswith(".bmp"))
    for folder in folders.values():
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    for i in range(10):
        for name in ("huge", "both"):
            os.link(huge, os.path.join(folders[name], f"h{i}.bmp"))
    for i in range(2000):
        for name in ("photos", "both"):
            os.link(photos[i % len(photos)], os.path.join(folders[name], f"s{i}.bmp"))
    return folders


def main():
    quillmark, work, huge, corpus = sys.argv[1:5]
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    env = dict(os.environ)
    giant = os.path.join(work, "huge", "huge24k.bmp")
    tiled(huge, giant, 2)
    vips_giant, vips_huge = giant[:-4] + ".v", huge[:-4] + ".v"
    vips_copy(giant, vips_giant)
    vips_copy(huge, vips_huge)
    ours = [quillmark, "-q", "-o", OUT, "-i"]
    cases = [
        ("H50 bicubic", ours + [giant] + HALF + ["--resize-algorithm=bicubic"],
         ["vips", "resize", vips_giant, f"{OUT}/v.jpg{JPEG}", "0.5", "--kernel", "cubic"]),
        ("H50 lanczos", ours + [giant] + HALF + ["--resize-algorithm=lanczos"],
         ["vips", "resize", vips_giant, f"{OUT}/v.jpg{JPEG}", "0.5", "--kernel", "lanczos3"]),
        ("H90", ours + [giant, "--rotation=90"], ["vips", "rot", vips_giant, f"{OUT}/v.jpg{JPEG}", "d90"]),
        ("B50 bicubic", ours + [huge] + HALF + ["--resize-algorithm=bicubic"],
         ["vips", "resize", vips_huge, f"{OUT}/v.jpg{JPEG}", "0.5", "--kernel", "cubic"]),
    ]
    print(f"\nHuge pictures on {len(CORES)} cores; medians of {rounds} pairs, ratio pair by pair")
    print("| case | Quillmark s | vips s | x vips | Quillmark peak MiB | vips peak MiB |")
    print("|---|---|---|---|---|---|")
    for name, command, yardstick in cases:
        q, v, ratio, q_peak, v_peak = paired(command, yardstick, env, rounds)
        print(f"| {name} | {q:.2f} | {v:.2f} | {ratio:.2f} | {q_peak:.0f} | {v_peak:.0f} |", flush=True)

    # The outputs on the disk: a memory cgroup counts a file on tmpfs as
    # its memory.
    cgroup, on_disk = memory_cgroup(1 << 30), os.path.join(work, "huge-out")
    for name, command, _ in cases[:3]:
        if not cgroup:
            print(f"{name} in 1 GiB: no memory cgroup could be made")
            continue
        seconds, peak, code = run(command, env, cgroup, on_disk)
        converted = code == 0 and any(f.endswith(".jpg") for f in os.listdir(on_disk))
        print(f"{name} in a 1 GiB memory cgroup: {'converted' if converted else 'not converted'} "
              f"in {seconds:.2f} s, peak {peak:.0f} MiB")

    folders = mixed_folders(work, huge, corpus)
    times = []
    for _ in range(rounds + 1):
        times.append([run(ours + [folders[name]], env)[0] for name in ("both", "huge", "photos")])
    times = times[1:]
    ratio = statistics.median(both / (alone + photos) for both, alone, photos in times)
    both, alone, photos = (statistics.median(t[i] for t in times) for i in range(3))
    print(f"Mixed: 10 x 12000 x 9000 and 2,000 x 1920 x 1080 in one job {both:.2f} s; apart "
          f"{alone:.2f} s + {photos:.2f} s; x the sum: {ratio:.2f}")


if __name__ == "__main__":
    main()
