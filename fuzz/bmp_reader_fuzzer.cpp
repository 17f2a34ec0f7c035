// Feeds arbitrary bytes to the BMP reader.
#include <cstddef>
#include <cstdint>

#include "engine/formats/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A small limit keeps each run fast; the limit check itself is what a
  // huge declared size exercises.
  const quillmark::BmpLimits limits{uint64_t{1} << 24};
  quillmark::ReadBmpMemory(std::span(data, size), limits);
  return 0;
}
