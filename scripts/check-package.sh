#!/usr/bin/env bash
# Builds the Debian package from build/ and checks it as a distribution
# would: lintian with no error and no warning, the desktop entry and the
# AppStream metadata valid. Prints the sizes of the package.
set -euo pipefail
cd "$(dirname "$0")/../build"
rm -f quillmark_*.deb quillmark-dbgsym_*.ddeb
cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
package=$(ls quillmark_*_amd64.deb)
tags=$(lintian --fail-on error,warning --tag-display-limit 0 "$package" 2>&1) || { echo "$tags"; exit 1; }
desktop-file-validate ../data/desktop/quillmark.desktop
validation=$(appstreamcli validate --no-net example.quillworks.Quillmark.metainfo.xml)
if grep -q '^[EW]:' <<< "$validation"; then
  echo "$validation"
  exit 1
fi
installed=$(dpkg-deb -f "$package" Installed-Size)
echo "package: $package, $(stat -c %s "$package") bytes, installs $installed KiB;" \
     "debug symbols: $(stat -c %s quillmark-dbgsym_*.ddeb) bytes"
