#!/usr/bin/env bash
# Builds the two Debian packages from build/ (quillmark-cli, the console
# program, and quillmark, the window) and checks them as a distribution
# would: lintian with no error and no warning, the desktop entry and the
# AppStream metadata valid. Prints the sizes of the packages.
set -euo pipefail
cd "$(dirname "$0")/../build"
rm -f quillmark*.deb quillmark*.ddeb
cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
packages=(quillmark-cli_*_amd64.deb quillmark_*_amd64.deb)
for package in "${packages[@]}"; do
  tags=$(lintian --fail-on error,warning --tag-display-limit 0 "$package" 2>&1) || { echo "$tags"; exit 1; }
done
desktop-file-validate ../data/desktop/quillmark.desktop
validation=$(appstreamcli validate --no-net example.quillworks.Quillmark.metainfo.xml)
if grep -q '^[EW]:' <<< "$validation"; then
  echo "$validation"
  exit 1
fi
for package in "${packages[@]}"; do
  echo "package: $package, $(stat -c %s "$package") bytes, installs $(dpkg-deb -f "$package" Installed-Size) KiB;" \
       "debug symbols: $(stat -c %s "${package%%_*}"-dbgsym_*.ddeb) bytes"
done
