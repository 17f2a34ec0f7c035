# How scripts/build-windows.sh builds each library of the Windows build
# (sourced by it; what is here is part of the libraries' cache key).

# Unpacks the source of a package (its Debian patches applied) into the
# cache; prints its folder.
unpack() {
  # Make takes a ":" (a version's epoch) in a path for a rule.
  local library=$1 version=$2 folder=$cache/sources/$1-${2//:/_}
  if [[ ! -d $folder ]]; then
    rm -rf "$cache/download" && mkdir -p "$cache/download" "$cache/sources"
    (cd "$cache/download" && apt-get source -qq --download-only "$library=$version" >/dev/null 2>&1 &&
     dpkg-source -q -x ./*.dsc "$folder" >/dev/null 2>&1)
    rm -rf "$cache/download"
  fi
  echo "$folder"
}

# Configures, builds and installs one library; its log is shown when it fails.
cmake_build() {
  local name=$1 source=$2 build=$cache/build/$key/$1
  shift 2
  mkdir -p "$build"
  if ! { cmake -S "$source" -B "$build" "${toolchain[@]}" "$@" && cmake --build "$build" -j "$jobs" &&
         cmake --install "$build"; } >"$build.log" 2>&1; then
    tail -40 "$build.log"
    echo "Building $name failed: $build.log" >&2
    exit 1
  fi
}

# Builds one library of scripts/build-windows.sh's list from its source.
build_library() {
  case $1 in
    libjpeg-turbo)
      cmake_build "$1" "$2" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF ;;
    libpng1.6)
      cmake_build "$1" "$2" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF ;;
    freeimage)
      cmake_build "$1" "$root/cmake/windows/freeimage" -DFREEIMAGE_SOURCE="$2" ;;
    libarchive)
      cmake_build "$1" "$2" -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DENABLE_LZ4=OFF -DENABLE_BZip2=OFF -DENABLE_LIBB2=OFF -DENABLE_CNG=OFF -DENABLE_ICONV=OFF \
        -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DBUILD_SHARED_LIBS=OFF ;;
    wxwidgets3.2)
      # The MSW port against the JPEG, PNG and zlib above, without the
      # parts the window does not use (the built-in help needs wxHTML).
      cmake_build "$1" "$2" -DwxBUILD_SHARED=OFF -DwxBUILD_SAMPLES=OFF -DwxBUILD_TESTS=OFF \
        -DwxBUILD_DEMOS=OFF -DwxUSE_LIBJPEG=sys -DwxUSE_LIBPNG=sys -DwxUSE_ZLIB=sys -DwxUSE_WXHTML_HELP=OFF \
        $(printf -- '-DwxUSE_%s=OFF ' LIBTIFF EXPAT XML XRC REGEX NANOSVG LIBLZMA WEBVIEW STC MEDIACTRL \
          OPENGL GLCANVAS HTML RICHTEXT PROPGRID RIBBON AUI SVG) ;;
  esac
}
