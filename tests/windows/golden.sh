#!/usr/bin/env bash
# The Windows build converts to the Linux build's bytes: the samples and
# one BMP of every layout, through each set of options that draws no frame
# or watermark, by both programs; every output must be equal.
#   golden.sh LINUX_PROGRAM WINDOWS_PROGRAM PICTURE_WRITER SAMPLES
set -euo pipefail
linux=$1 windows=$2 writer=$3 samples=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$work/in/layouts" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cp -r "$samples" "$work/in/samples"
"$writer" "$work/in/layouts"

option_sets=(
  ""
  "--jpg-quality=95 --jpg-chroma=NONE"
  "--jpg-quality=40 --jpg-chroma=HIGH --jpg-save-as=PROGRESSIVE"
  "--jpg-save-as=OPTIMIZED --jpg-bpp=8"
  "--width=50 --height=50 --width-unit=PERCENT --height-unit=PERCENT --resize-algorithm=BICUBIC"
  "--width=61 --height=40 --keep-aspect-ratio --resize-algorithm=LANCZOS"
  "--width=200 --height=90 --resize-algorithm=BOX"
  "--width=30 --height=30 --resize-algorithm=BSPLINE --resize-type=LARGEIMAGES"
  "--rotation=90"
  "--rotation=270 --flip-horizontal"
  "--rotation=33 --rotation-back-color=3366CC"
  "--rotation=17 --rotation-type=ADVANCED"
  "--flip-vertical --invert"
  "--brightness=30 --contrast=-20 --gamma=1.7"
  "--greyscale --contrast=40"
  "--threshold=100"
  "--dither=FS"
  "--dither=BAYER8"
  "--dither=CLUSTER6 --width=80 --height=80 --resize-algorithm=CATMULLROM"
)
for i in "${!option_sets[@]}"; do
  read -ra options <<<"${option_sets[$i]}"
  "$linux" -q -i "$work/in/" -o "$work/linux/$i" "${options[@]}"
  wine "$windows" -q -i "Z:$work/in/" -o "Z:$work/windows/$i" "${options[@]}"
done

linux_count=$(find "$work/linux" -type f | wc -l)
windows_count=$(find "$work/windows" -type f | wc -l)
expected=$(( ${#option_sets[@]} * $(find "$work/in" -type f | wc -l) ))
if [[ $linux_count -ne $expected || $windows_count -ne $expected ]]; then
  echo "outputs: $linux_count on Linux, $windows_count on Windows; $expected expected" >&2
  exit 1
fi
different=0
while IFS= read -r file; do
  if ! cmp -s "$work/linux/$file" "$work/windows/$file"; then
    echo "differs: $file (options: ${option_sets[${file%%/*}]})" >&2
    different=$((different + 1))
  fi
done < <(cd "$work/linux" && find . -type f -printf '%P\n' | sort)
echo "$expected outputs compared, $different different"
[[ $different -eq 0 ]]
