#!/usr/bin/env bash
# Cross-builds Quillmark's Windows x86-64 build into build-windows/ with
# Debian's MinGW-w64. Its libraries are Debian 12's own source packages of
# libjpeg-turbo, libpng1.6, freeimage, libarchive and wxwidgets3.2, fetched
# with `apt-get source` (the source entries of the machine's Debian mirror
# are enabled for it) and built once into a cache outside the checkout keyed
# by their versions and their recipes (cmake/windows/libraries.sh); zlib is
# Debian's libz-mingw-w64-dev. Nothing else is downloaded. The pictures painted for the interface come from the Linux
# build, in build/ (with the packages of scripts/setup.sh).
# Its tests run under Wine: ctest --test-dir build-windows
#   scripts/build-windows.sh      (QUILLMARK_WINDOWS_CACHE: the cache folder)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${QUILLMARK_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmark-windows}
jobs=$(nproc)

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
          wine wine64 nasm cmake make googletest nsis dpkg-dev xz-utils zip)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The source entries: a copy of the machine's Debian entries as deb-src,
# in each of apt's two formats.
sources=/etc/apt/sources.list.d/quillmark-deb-src
if ! apt-cache showsrc libpng1.6 2>/dev/null | grep '^Version:' >/dev/null; then
  echo "Enabling the Debian source entries ($sources.*)"
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file && $file != "$sources.sources" ]] || continue
    sed -n '/^Types:/s/.*/Types: deb-src/p; /^Types:/!p' "$file"
    echo
  done | "${sudo_cmd[@]}" tee "$sources.sources" >/dev/null
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [[ -f $file && $file != "$sources.list" ]]; then sed -n 's/^deb /deb-src /p' "$file"; fi
  done | "${sudo_cmd[@]}" tee "$sources.list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

libraries=(libjpeg-turbo libpng1.6 freeimage libarchive wxwidgets3.2)
versions=()
for library in "${libraries[@]}"; do
  versions+=("$library=$(apt-cache showsrc "$library" | sed -n 's/^Version: //p' | sort -V | tail -1)")
done
recipes=(cmake/windows/libraries.sh cmake/mingw-w64-x86_64.cmake cmake/windows/freeimage/*)
recipe=$(cat "${recipes[@]}" | sha256sum)
key=$(printf '%s\n' "${versions[@]}" "$recipe" | sha256sum | cut -c1-16)
prefix=$cache/prefix-$key
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DQM_WINDOWS_PREFIX="$prefix"
           -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
           -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a)
source cmake/windows/libraries.sh

if [[ ! -f $prefix/done ]]; then
  echo "Cross-building ${versions[*]} into $prefix"
  rm -rf "$prefix" "$cache/build/$key"
  for entry in "${versions[@]}"; do
    library=${entry%%=*} version=${entry#*=}
    source=$(unpack "$library" "$version")
    echo "  $library $version"
    build_library "$library" "$source"
  done
  touch "$prefix/done"
  # The build trees, and the libraries of other versions, are of no more use.
  rm -rf "$cache/build"
  find "$cache" -maxdepth 1 -name 'prefix-*' ! -name "prefix-$key" -exec rm -rf {} +
fi

# The linker's -static looks for libarchive.a.
ln -sf libarchive_static.a "$prefix/lib/libarchive.a"

# The Windows build takes the interface pictures the Linux build paints,
# and its tests compare its outputs with the Linux program's.
scripts/setup.sh
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target qm_pictures quillmark golden_pictures >/dev/null

# A tree configured against other libraries starts afresh: what CMake found
# there names their prefix.
fresh=()
[[ $(cat build-windows/libraries 2>/dev/null) == "$prefix" ]] || fresh=(--fresh)
cmake "${fresh[@]}" -S . -B build-windows "${toolchain[@]:0:2}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "$prefix" >build-windows/libraries
cmake --build build-windows -j "$jobs" >/dev/null
echo "Windows build: build-windows/ (libraries from $prefix)"
