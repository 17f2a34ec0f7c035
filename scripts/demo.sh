#!/usr/bin/env bash
# Sets up the machine, builds Quillmark and converts the bundled samples
# (samples/, one of them in a sub-folder) into demo-output/ as JPEGs with a
# frame and a text watermark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
rm -rf demo-output
mkdir -p demo-output
build/bin/quillmark -i "$PWD/samples" -o "$PWD/demo-output" \
  --fr-solid-left=6 --fr-solid-right=6 --fr-solid-top=6 --fr-solid-bottom=6 \
  --fr-solid-top-color=C02020 --fr-solid-bottom-color=C02020 \
  --wm-text="Quillmark %width%x%height%" --wm-font-size=9 --wm-text-antialiasing \
  --wm-back-opacity=140 --wm-text-padding=2 --wm-text-boundary=frame
echo "Output:"
find demo-output -type f | sort
