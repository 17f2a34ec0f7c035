#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillmark
# need. Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config googletest libgtest-dev
  libfreeimage-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev libpng-dev
  libjpeg62-turbo-dev libarchive-dev zlib1g-dev
  libwxgtk3.2-dev
  # GTK draws the arrows and marks of its controls from SVG icons.
  librsvg2-common
  fonts-liberation fonts-dejavu-core
  # xvfb-run needs xauth, which Debian only recommends.
  xvfb xauth
  # The package's checks.
  lintian desktop-file-utils appstream
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
