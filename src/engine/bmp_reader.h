#pragma once

#include <cstdint>
#include <memory>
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

// A BMP read a band of rows at a time, so that a picture of any size passes
// through a little memory. Only uncompressed pictures, whose rows are found
// without reading those before them, and without the size limit: no band
// holds the whole picture.
class BmpBands {
 public:
  // Nothing for a file that is no such BMP, or smaller than `smallest`
  // bytes, which is told without opening it.
  static std::unique_ptr<BmpBands> Open(const std::string& path, uint64_t smallest = 0);
  ~BmpBands();
  BmpBands(const BmpBands&) = delete;
  BmpBands& operator=(const BmpBands&) = delete;

  PictureSize Size() const;
  int BitCount() const;  // as the file gives it
  // `rows` rows from row `top` (0 is the top row) as the bitmap the whole
  // reader would make of them: its depth, palette and resolution. Fails as
  // the whole reader would fail on the file, or when the rows are not in
  // the picture.
  BmpReadResult Read(int64_t top, int64_t rows) const;

 private:
  BmpBands();
  struct State;
  std::unique_ptr<State> state_;
};

// The size the file's header declares, without reading the pixels; 0 x 0
// when the header cannot be read.
PictureSize DeclaredPictureSize(const std::string& path);
BmpReadResult ReadBmpMemory(std::span<const uint8_t> bytes, const BmpLimits& limits = {});

}  // namespace quillmark
