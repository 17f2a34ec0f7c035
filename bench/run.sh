#!/usr/bin/env bash
# Times Quillmark against other converters on the same generated pictures,
# in one run, and prints medians and ratios. Run after the README's set-up:
#   bench/run.sh [rounds]   (SCALING_ROUNDS=N: the scaling table's pairs, 0 for none;
#                            WATCH_ROUNDS=N: the watch's pairs, 0 for none;
#                            HUGE_ROUNDS=N: the huge pictures' pairs, 0 for none)
# It installs the other converters from Debian when they are missing and
# works in bench/work/ (git ignores it). Nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
work=bench/work

missing=()
for package in graphicsmagick imagemagick libvips-tools libjpeg-turbo-progs time; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo_cmd=(); [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
scripts/build.sh >/dev/null
quillmark=$PWD/build/bin/quillmark
floor=$PWD/build/bin/bench_floor
encode=$PWD/build/bin/bench_encode_floor
export XDG_RUNTIME_DIR=$PWD/$work/runtime XDG_CONFIG_HOME=$PWD/$work/config
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"

# Corpus: photo-like pictures (plasma fractals), 24-bit BMP.
corpus=$PWD/$work/corpus
huge=$PWD/$work/huge
if [[ ! -f $corpus/p20.bmp || ! -f $huge/huge.bmp ]]; then
  echo "Generating the corpus..."
  rm -rf "$corpus" "$huge"; mkdir -p "$corpus" "$huge"
  for i in $(seq 1 20); do
    convert -size 1920x1080 -seed "$i" plasma:fractal -type TrueColor "BMP3:$corpus/p$i.bmp"
  done
  # The huge picture tiles the first one, row by row, shifted on each repeat.
  python3 - "$corpus/p1.bmp" "$huge/huge.bmp" <<'PY'
import struct, sys
source = open(sys.argv[1], "rb").read()
offset, width, height = struct.unpack_from("<I", source, 10)[0], *struct.unpack_from("<ii", source, 18)
stride = (width * 3 + 3) & ~3
rows = [source[offset + y * stride: offset + y * stride + width * 3] for y in range(abs(height))]
W, H = 12000, 9000
with open(sys.argv[2], "wb") as out:
    size = W * 3 * H
    out.write(b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54))
    out.write(struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, size, 2835, 2835, 0, 0))
    for y in range(H):
        row = rows[y % len(rows)]
        shift = (y // len(rows)) * 333 * 3 % len(row)
        line = (row[shift:] + row[:shift]) * (W * 3 // len(row) + 1)
        out.write(line[: W * 3])
PY
fi
# Case S: 5,000 small pictures of 64 x 64.
small=$PWD/$work/small
if [[ ! -f $small/s4999.bmp ]]; then
  echo "Generating the small pictures..."
  rm -rf "$small"; mkdir -p "$small"
  python3 - "$small" <<'PY'
import random, struct, sys
r = random.Random(1)
stride = 64 * 3
for i in range(5000):
    rows = bytes(r.getrandbits(8) for _ in range(stride * 64))
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, 64, 64, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    open(f"{sys.argv[1]}/s{i}.bmp", "wb").write(header + rows)
PY
fi

# Case T: the same small pictures on tmpfs, where nothing waits for a disk.
shm=/dev/shm/quillmark-bench
if [[ ! -f $shm/small/s4999.bmp ]]; then
  rm -rf "$shm"; mkdir -p "$shm"; cp -r "$small" "$shm/small"
fi
# The giant picture: 36000 x 36000, 3.9 GB, larger than the memory the
# program is given for it.
giant=$PWD/$work/giant/giant.bmp
if [[ ! -f $giant ]]; then
  echo "Generating the giant picture..."
  mkdir -p "$(dirname "$giant")"
  python3 - "$corpus/p1.bmp" "$giant" <<'PY'
import struct, sys
source = open(sys.argv[1], "rb").read()
offset, width, height = struct.unpack_from("<I", source, 10)[0], *struct.unpack_from("<ii", source, 18)
stride = (width * 3 + 3) & ~3
rows = [source[offset + y * stride: offset + y * stride + width * 3] for y in range(abs(height))]
W = H = 36000
with open(sys.argv[2], "wb") as out:
    size = W * 3 * H
    out.write(b"BM" + struct.pack("<IHHI", (54 + size) & 0xFFFFFFFF, 0, 0, 54))
    out.write(struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, size & 0xFFFFFFFF, 2835, 2835, 0, 0))
    for y in range(H):
        row = rows[y % len(rows)] * (W // width + 2)
        shift = (y // len(rows)) * 333 * 3 % (width * 3)
        out.write(row[shift: shift + W * 3])
PY
fi

out=$PWD/$work/out
# Case S replaces the outputs of an earlier run, as a rerun does: its
# folders are kept from round to round and filled once before the first.
rerun=$PWD/$work/rerun
declare -A commands
order=()
add() { order+=("$1"); commands["$1"]="$2"; }
frame="--fr-solid-left=20 --fr-solid-right=20 --fr-solid-top=20 --fr-solid-bottom=20 --fr-solid-top-color=C02020"
mark="--wm-text=Quillmark --wm-text-position=bottomright"
half="--width=50 --width-unit=percent --height=50 --height-unit=percent --keep-aspect-ratio --resize-algorithm=bicubic"

add "A quillmark 1 thread" "$quillmark -q -i $corpus -o $out/q --threads=1"
add "A quillmark" "$quillmark -q -i $corpus -o $out/q"
# C right after A: the machine is in the same state for the two.
add "C quillmark" "$quillmark -q -i $corpus -o $out/q $frame $mark"
add "A floor" "$floor $out/floor $corpus/*.bmp"
add "A encode floor" "$encode $out/floor $corpus/*.bmp"
# What the two cores give at the moment: two floor programs side by side,
# on half of the files each (on a shared machine this moves from run to run).
add "A floor x 2" "$floor $out/floor $corpus/p?.bmp $corpus/p10.bmp & $floor $out/floor $corpus/p1[1-9].bmp $corpus/p20.bmp; wait"
add "A gm mogrify" "cd $corpus && gm mogrify -output-directory $out/gm -format jpg -quality 95 -sampling-factor 1x1 *.bmp"
add "A magick mogrify" "mogrify -path $out/im -format jpg -quality 95 -sampling-factor 1x1 $corpus/*.bmp"
add "A vips copy" "for f in $corpus/*.bmp; do vips copy \$f $out/vips/\$(basename \$f .bmp).jpg[Q=95,no_subsample]; done"
add "A cjpeg" "for f in $corpus/*.bmp; do cjpeg -quality 95 -sample 1x1 -outfile $out/cj/\$(basename \$f .bmp).jpg \$f; done"
add "B quillmark" "$quillmark -q -i $corpus -o $out/q $half"
add "B gm mogrify" "cd $corpus && gm mogrify -output-directory $out/gm -format jpg -quality 95 -sampling-factor 1x1 -filter Cubic -resize 50% *.bmp"
add "B magick mogrify" "mogrify -path $out/im -format jpg -quality 95 -sampling-factor 1x1 -filter Cubic -resize 50% $corpus/*.bmp"

add "S quillmark 1 thread" "$quillmark -q -i $small -o $rerun/q1 --threads=1"
add "S quillmark" "$quillmark -q -i $small -o $rerun/q"
add "S encode floor" "$encode $rerun/floor $small/*.bmp"
add "S gm mogrify" "cd $small && gm mogrify -output-directory $rerun/gm -format jpg -quality 95 -sampling-factor 1x1 *.bmp"
add "T quillmark 1 thread" "$quillmark -q -i $shm/small -o $shm/rerun/q1 --threads=1"
add "T quillmark" "$quillmark -q -i $shm/small -o $shm/rerun/q"
add "T encode floor" "$encode $shm/rerun/floor $shm/small/*.bmp"
add "T encode floor x 2" "$encode $shm/rerun/floor $shm/small/s[0-2]*.bmp & $encode $shm/rerun/floor2 $shm/small/s[3-9]*.bmp; wait"
# The floor writing each file as a run must: what the promises alone cost.
add "T safe floor" "$encode --safe $shm/rerun/safe $shm/small/*.bmp"
add "T safe floor x 2" "$encode --safe $shm/rerun/safe $shm/small/s[0-2]*.bmp & $encode --safe $shm/rerun/safe2 $shm/small/s[3-9]*.bmp; wait"
rm -rf "$rerun" "$shm/rerun"; mkdir -p "$rerun"/{q1,q,floor,gm} "$shm"/rerun/{q1,q,floor,floor2,safe,safe2}
for name in "${order[@]}"; do
  [[ $name == [ST]* ]] && bash -c "${commands[$name]}" >/dev/null
done

results=$PWD/$work/times.txt
: > "$results"
for round in $(seq 1 "$rounds"); do
  echo "Round $round of $rounds"
  for name in "${order[@]}"; do
    rm -rf "$out"; mkdir -p "$out"/{q,floor,gm,im,vips,cj}
    start=$(date +%s.%N)
    bash -c "${commands[$name]}" >/dev/null
    end=$(date +%s.%N)
    echo "$name|$(echo "$end - $start" | bc)" >> "$results"
  done
done

# Peak memory: the huge picture converted plainly and with C's frame and
# watermark (both in bands), and the giant picture in bands under a limit
# of 1 GiB of address space, a quarter of its size.
peak_of() {
  rm -rf "$out"; mkdir -p "$out/q"
  { bash -c "$1 && exec /usr/bin/time -f %M $quillmark -q -o $out/q $2" >/dev/null; } 2>&1 | tail -1
}
peak_plain=$(peak_of true "-i $huge")
peak=$(peak_of true "-i $huge $frame $mark")
peak_giant=$(peak_of "ulimit -v 1048576" "-i $giant")
[[ -s $out/q/giant.jpg ]] || peak_giant=0
rm -rf "$out"

# The import of 100,000 files in 100 folders, without conversion.
tree=$PWD/$work/tree
if [[ ! -f $tree/f99/p999.bmp ]]; then
  echo "Generating the tree..."
  rm -rf "$tree"
  for f in $(seq 0 99); do mkdir -p "$tree/f$f"; (cd "$tree/f$f" && printf BM | tee $(seq -f "p%g.bmp" 0 999) >/dev/null); done
fi
sync
import=$("$PWD/build/bin/bench_import_time" "$tree")
picture=$(( 12000 * 9000 * 3 / 1024 ))

# The window, on a display of its own: the imports of the same tree, and
# case A converted through the main window's Convert next to the call the
# command line makes, in one program.
on_display=(xvfb-run -a -s "-screen 0 1280x1024x24" env NO_AT_BRIDGE=1)
window_import=$("${on_display[@]}" "$PWD/build/bin/bench_window_time" import "$tree" 2>/dev/null)
rm -rf "$out"; mkdir -p "$out"
window_convert=$("${on_display[@]}" "$PWD/build/bin/bench_window_time" convert "$corpus" "$out" "$rounds" 2>/dev/null)

python3 - "$results" "$peak" "$picture" "$(nproc)" "$import" "$window_import" "$window_convert" \
        "$peak_plain" "$peak_giant" <<'PY'
import collections, re, statistics, sys, platform
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    name, seconds = line.rstrip("\n").split("|")
    rows[name].append(float(seconds))
median = {name: statistics.median(times) for name, times in rows.items()}
peak_kb, picture_kb, cores = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
print(f"\nMachine: {platform.machine()}, {cores} cores; medians of {len(next(iter(rows.values())))} rounds")
print(f"| case | command | median s | x Quillmark | x encode floor |")
print(f"|---|---|---|---|---|")
for name, seconds in sorted(median.items(), key=lambda row: row[0][0]):
    case = name[0]
    reference = median.get(f"{case} quillmark", seconds)
    floor = median.get(f"{case} encode floor", median["A encode floor"])
    print(f"| {case} | {name[2:]} | {seconds:.2f} | {seconds / reference:.2f} | {seconds / floor:.2f} |")
print(f"\nC / A (Quillmark): {median['C quillmark'] / median['A quillmark']:.2f}")
print(f"D: peak memory {peak_kb / 1024:.0f} MiB for a 12000 x 9000 picture of {picture_kb / 1024:.0f} MiB "
      f"with C's frame and watermark (in bands; the limit: 64 MiB whatever the size)")
print(f"D plain: {int(sys.argv[8]) / 1024:.0f} MiB (in bands; the limit: 64 MiB whatever the size)")
giant = int(sys.argv[9])
print(f"D giant, 36000 x 36000 (3.9 GB) under ulimit -v 1 GiB: "
      + (f"{giant / 1024:.0f} MiB" if giant else "failed"))
print(f"T / T encode floor x 2 (the default against the two cores): "
      f"{median['T quillmark'] / median['T encode floor x 2']:.2f}; "
      f"against the safe floor x 2: {median['T quillmark'] / median['T safe floor x 2']:.2f}")
print(f"T 1 thread / T safe floor: {median['T quillmark 1 thread'] / median['T safe floor']:.2f}")
print(f"Import: {sys.argv[5]}")
print(f"Window import: {sys.argv[6]}")
print(f"Window convert, case A: {sys.argv[7]}")
window_ms = float(re.search(r"window (\d+) ms", sys.argv[7]).group(1))
print(f"Window / command-line program (A quillmark): {window_ms / 1000 / median['A quillmark']:.2f}")
PY

# A watched folder: a burst of 10,000 against a run, and memory over 100,000.
if [[ ${WATCH_ROUNDS:-5} -gt 0 ]]; then
  python3 bench/watch.py "$quillmark" "$PWD/$work/watch" "${WATCH_ROUNDS:-5}"
fi

# The small-file and rotation cases on every core count, beside their floors.
if [[ ${SCALING_ROUNDS:-3} -gt 0 ]]; then
  python3 bench/scaling.py "$quillmark" "$encode" "$PWD/$work" "$huge/huge.bmp" "${SCALING_ROUNDS:-3}"
fi

# Huge pictures resized and turned beside libvips, and a job mixing huge
# pictures with photos.
if [[ ${HUGE_ROUNDS:-3} -gt 0 ]]; then
  python3 bench/huge.py "$quillmark" "$PWD/$work" "$huge/huge.bmp" "$corpus" "${HUGE_ROUNDS:-3}"
fi
