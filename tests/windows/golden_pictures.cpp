// Writes one BMP of every layout the reader takes into the folder named on
// its command line: the pictures the Windows build must convert to the
// Linux build's bytes. Odd sizes, so that every row has padding.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/bmp_builder.h"

namespace {

using quillmark::test::BmpSpec;
using quillmark::test::RandomPalette;
using quillmark::test::RandomRows;

// The BMP format fills each row to a multiple of four bytes: 37 pixels of 24 bits take 111 bytes,
// stored as 112.
constexpr int kWidth = 37;
constexpr int kHeight = 23;

// A negative height marks a picture stored from the top row down; the header keeps the sign, while
// the pixel rows are made for its absolute value.
BmpSpec Plain(uint16_t bitCount, uint32_t infoSize = 40, int height = kHeight) {
  BmpSpec spec;
  spec.infoSize = infoSize;
  spec.width = kWidth;
  spec.height = height;
  spec.bitCount = bitCount;
  spec.pixels = RandomRows(kWidth, height < 0 ? -height : height, bitCount, bitCount * 131u + infoSize);
  // Up to 8 bits a pixel is an index, so the palette has an entry for every value: 16 for 4 bits.
  // The 12-byte header goes with entries of three bytes, the others with four.
  if (bitCount <= 8) spec.palette = RandomPalette(1 << bitCount, infoSize == 12 ? 3 : 4, bitCount);
  return spec;
}

BmpSpec WithMasks(uint16_t bitCount, uint32_t infoSize, std::array<uint32_t, 4> masks) {
  BmpSpec spec = Plain(bitCount, infoSize);
  spec.compression = 3;
  // The 40-byte header has no fields for masks: the red, green and blue ones follow it, and the
  // fourth is dropped.
  if (infoSize == 40) {
    spec.trailingMasks.assign(masks.begin(), masks.begin() + 3);
  } else {
    spec.masks = masks;
  }
  return spec;
}

// Runs of every length up to the row's end, a literal stretch in each row.
BmpSpec RunLength(uint16_t bitCount) {
  BmpSpec spec = Plain(bitCount);
  spec.compression = bitCount == 8 ? 1 : 2;
  spec.pixels.clear();
  for (int y = 0; y < kHeight; ++y) {
    int x = 0;
    // A zero and then a count of at least 3 starts a literal stretch; smaller counts are escapes.
    // Both lengths fill an even number of bytes (6, or 4 for 8 half-byte pixels), so no fill byte
    // is needed.
    const int literal = bitCount == 8 ? 6 : 8;
    spec.pixels.insert(spec.pixels.end(), {0, static_cast<uint8_t>(literal)});
    for (int i = 0; i < literal / (bitCount == 8 ? 1 : 2); ++i) {
      spec.pixels.push_back(static_cast<uint8_t>(y * 7 + i * 3));
    }
    x += literal;
    for (int run = 1; x < kWidth; ++run) {
      // Cut to what the row has left: with 8 bits, row 0 goes from x = 6 through runs of 1 to 7 to
      // x = 34, then takes 3 instead of 8.
      const int count = std::min(run + y % 5, kWidth - x);
      spec.pixels.push_back(static_cast<uint8_t>(count));
      spec.pixels.push_back(static_cast<uint8_t>(run * 17 + y));
      x += count;
    }
    spec.pixels.insert(spec.pixels.end(), {0, 0});
  }
  // Ends the picture, after the last row's own end mark.
  spec.pixels.insert(spec.pixels.end(), {0, 1});
  return spec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: golden_pictures FOLDER\n", stderr);
    return 2;
  }
  const std::vector<std::pair<std::string, BmpSpec>> layouts = {
      {"1bit", Plain(1)},
      {"1bit-os2", Plain(1, 12)},
      {"4bit", Plain(4)},
      {"4bit-rle", RunLength(4)},
      {"8bit", Plain(8)},
      {"8bit-rle", RunLength(8)},
      {"8bit-os2-v2", Plain(8, 64)},
      {"16bit-555", Plain(16)},
      {"16bit-565", WithMasks(16, 40, {0xF800, 0x07E0, 0x001F, 0})},
      {"16bit-v4-444", WithMasks(16, 108, {0x0F00, 0x00F0, 0x000F, 0xF000})},
      {"24bit", Plain(24)},
      {"24bit-top-down", Plain(24, 40, -kHeight)},
      {"24bit-os2", Plain(24, 12)},
      {"24bit-v5", Plain(24, 124)},
      {"32bit", Plain(32)},
      {"32bit-masks", WithMasks(32, 40, {0x00FF0000, 0x0000FF00, 0x000000FF, 0})},
      {"32bit-v5-alpha", WithMasks(32, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000})},
  };
  for (const auto& [name, spec] : layouts) {
    const std::vector<uint8_t> bytes = quillmark::test::BuildBmp(spec);
    std::ofstream file(std::string(argv[1]) + "/" + name + ".bmp", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows here too, since writing to a failed stream leaves it failed.
    if (!file) {
      std::perror(argv[1]);
      return 1;
    }
  }
  return 0;
}
