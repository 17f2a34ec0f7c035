#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/bitmap.h"

// Our own BMP reader. It builds the bitmap FreeImage's loader builds for the
// files that loader reads correctly, reads the variants it refuses (V4 and
// V5 headers, OS/2 2.x, RLE with a trailing end-of-line), and refuses
// truncated, impossible or oversized files before allocating anything.
namespace quillmark {

struct BmpLimits {
  // Largest width x height x 4 accepted; FreeImage handles up to 2 GiB.
  uint64_t maxDecodedBytes = uint64_t{1} << 31;
};

struct BmpReadResult {
  Bitmap bitmap;      // empty when the file is refused
  std::string error;  // why it was refused, for the debug output
};

BmpReadResult ReadBmpFile(const std::string& path, const BmpLimits& limits = {});

// The size the file's header declares, without reading the pixels; 0 x 0
// when the header cannot be read.
PictureSize DeclaredPictureSize(const std::string& path);
BmpReadResult ReadBmpMemory(std::span<const uint8_t> bytes, const BmpLimits& limits = {});

}  // namespace quillmark
