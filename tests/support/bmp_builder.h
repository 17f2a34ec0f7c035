#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds BMP files byte by byte, so tests can make every header variant,
// and broken files, that real encoders write.
namespace quillmark::test {

struct BmpSpec {
  uint32_t infoSize = 40;  // 12 (OS/2 1.x), 16 to 64 (OS/2 2.x), 40, 52, 56, 108, 124
  int32_t width = 0;
  int32_t height = 0;  // negative for top-down pictures
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  int32_t xPelsPerMeter = 3780;
  int32_t yPelsPerMeter = 2835;
  std::vector<uint8_t> palette;      // as written: 3 (OS/2 1.x) or 4 bytes an entry
  std::array<uint32_t, 4> masks{};   // in the header (52 bytes and more)
  std::vector<uint32_t> trailingMasks;  // after a 40-byte header
  std::vector<uint8_t> pixels;       // as written
  size_t gap = 0;                        // zero bytes between palette and pixels
  std::optional<uint32_t> declaredOffset;  // pixel offset written in the header, if not the real one
};

std::vector<uint8_t> BuildBmp(const BmpSpec& spec);

// Rows of random pixel bytes of the file's row stride, padding bytes zero.
std::vector<uint8_t> RandomRows(int width, int height, int bitCount, unsigned seed);

// The bytes of a 24-bit BMP of random pixels.
std::string RandomBmp(int width, int height, unsigned seed);

// An ICC profile of `size` bytes with a header as PNG writers check it (a
// display's RGB profile in XYZ, no tags), then a pattern.
std::vector<uint8_t> IccProfile(uint32_t size);

inline constexpr uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

// A 24-bit BMP of random pixels with a V5 header of the colour space, the
// profile after its pixels; `where` and `declaredSize` (when not 0) stand
// in the header instead of the profile's place and size.
std::vector<uint8_t> V5BmpWithProfile(int width, int height, uint32_t colourSpace,
                                      const std::vector<uint8_t>& profile, uint32_t where = 0,
                                      uint32_t declaredSize = 0);

// A palette of `entries` random colours, `entrySize` bytes each.
std::vector<uint8_t> RandomPalette(int entries, int entrySize, unsigned seed);

}  // namespace quillmark::test
