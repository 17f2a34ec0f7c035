#!/usr/bin/env bash
# The screenshot command of the Windows program under Wine on Xvfb, in the
# Wine prefix it is given, whose screen has DPI dots per inch: the window,
# its frame included and laid out for the screen, and its thumbnail 180
# pixels wide, as JPEG files. They are kept in the folder given, for people
# to look at.
#   screenshot.sh WINDOWS_PROGRAM FOLDER DPI
set -euo pipefail
program=$1 kept=$2 dpi=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" wine "$program" -t "Z:${work//\//\\}" >/dev/null 2>&1
mkdir -p "$kept"
failures=0
# Width and height of a baseline JPEG, from its first frame header.
jpeg_size() {
  local header
  read -ra header < <(od -An -v -tx1 "$1" | tr -s ' \n' ' ' | grep -o 'ff c0 00 11 08 .. .. .. ..' | head -1)
  echo $((16#${header[7]}${header[8]})) $((16#${header[5]}${header[6]}))
}
for name in quillmark1 quillmark1x; do
  if [[ ! -s $work/$name.jpg ]]; then
    echo "FAILED: $name.jpg was not written" >&2
    failures=$((failures + 1))
    continue
  fi
  cp "$work/$name.jpg" "$kept/"
done
if [[ $failures -eq 0 ]]; then
  read -r width height < <(jpeg_size "$work/quillmark1.jpg")
  read -r small_width small_height < <(jpeg_size "$work/quillmark1x.jpg")
  # The inner size 510 x 330 at 96 dots per inch, and a frame; the
  # thumbnail keeps the shape.
  expected=$(( (180 * height + width / 2) / width ))
  if (( width > 510 * dpi / 96 && height > 330 * dpi / 96 && small_width == 180 && small_height == expected )); then
    echo "ok: the window at $width x $height, its thumbnail at $small_width x $small_height"
  else
    echo "FAILED: the window at $width x $height, its thumbnail at $small_width x $small_height" >&2
    failures=$((failures + 1))
  fi
fi
exit $((failures > 0))
