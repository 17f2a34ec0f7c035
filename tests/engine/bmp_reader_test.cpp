/*
 * Compares the bitmaps ReadBmpMemory produces with those of FreeImage's loader. Small builders
 * describe a picture as a BmpSpec, BuildBmp turns it into file bytes, and ExpectSameBitmap
 * compares the two decoded results. The first test gives both readers the same bytes; the second
 * gives FreeImage a plainer file of the same picture. That works because the builders use seeds:
 * equal arguments give equal palettes and pixels.
 */
#include "engine/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/bmp_builder.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

using test::BmpSpec;
using test::BuildBmp;
using test::RandomPalette;
using test::RandomRows;

using Bytes = std::vector<uint8_t>;

// FreeImage's own loader, the reference for the files it reads correctly.
Bitmap LoadWithFreeImage(Bytes bytes) {
  // The memory stream reads from the buffer without copying it, so bytes must live until the
  // stream is closed. The loaded bitmap has its own pixels and outlives both.
  FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
  Bitmap bitmap(FreeImage_LoadFromMemory(FIF_BMP, memory, 0));
  FreeImage_CloseMemory(memory);
  return bitmap;
}

// A read error is recorded without stopping; the bitmap still goes to the caller, whose comparison
// stops on a null one.
Bitmap ReadOurs(const Bytes& bytes) {
  BmpReadResult result = ReadBmpMemory(bytes);
  EXPECT_EQ(result.error, "");
  return std::move(result.bitmap);
}

// Depth, size, masks, palette, resolution and every pixel byte.
void ExpectSameBitmap(FIBITMAP* actual, FIBITMAP* expected) {
  // The fatal checks guard what follows: the palette and rows are read from both bitmaps with
  // sizes taken from one. They leave this function only, so the remaining cases of a table still
  // run.
  ASSERT_NE(actual, nullptr);
  ASSERT_NE(expected, nullptr);
  ASSERT_EQ(FreeImage_GetBPP(actual), FreeImage_GetBPP(expected));
  ASSERT_EQ(FreeImage_GetWidth(actual), FreeImage_GetWidth(expected));
  ASSERT_EQ(FreeImage_GetHeight(actual), FreeImage_GetHeight(expected));
  EXPECT_EQ(FreeImage_GetImageType(actual), FreeImage_GetImageType(expected));
  EXPECT_EQ(FreeImage_GetRedMask(actual), FreeImage_GetRedMask(expected));
  EXPECT_EQ(FreeImage_GetGreenMask(actual), FreeImage_GetGreenMask(expected));
  EXPECT_EQ(FreeImage_GetBlueMask(actual), FreeImage_GetBlueMask(expected));
  EXPECT_EQ(FreeImage_GetDotsPerMeterX(actual), FreeImage_GetDotsPerMeterX(expected));
  EXPECT_EQ(FreeImage_GetDotsPerMeterY(actual), FreeImage_GetDotsPerMeterY(expected));
  EXPECT_EQ(FreeImage_GetColorType(actual), FreeImage_GetColorType(expected));
  ASSERT_EQ(FreeImage_GetColorsUsed(actual), FreeImage_GetColorsUsed(expected));
  // Direct colour pictures have no palette and a count of 0, so there is nothing to compare.
  if (const unsigned colours = FreeImage_GetColorsUsed(actual)) {
    EXPECT_EQ(std::memcmp(FreeImage_GetPalette(actual), FreeImage_GetPalette(expected),
                          colours * sizeof(RGBQUAD)), 0)
        << "palette";
  }
  // This is the row's length without its padding, whose contents are left out of the comparison. A
  // 1-bit row of 13 pixels gives 2 bytes, so the 3 spare bits of the second are still compared.
  const unsigned lineBytes = FreeImage_GetLine(expected);
  for (unsigned y = 0; y < FreeImage_GetHeight(expected); ++y) {
    ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(actual, y), FreeImage_GetScanLine(expected, y),
                          lineBytes), 0)
        << "scanline " << y;
  }
}

// Appends to its own copy, so the shared stream constants stay unchanged.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A colorsUsed of 0 means the full palette, 16 entries for 4 bits; any other value goes into the
// header and sets the palette's length too. The rows are generated from the bit depth alone,
// whatever the palette's length.
BmpSpec Indexed(int bits, int width, int height, uint32_t colorsUsed = 0, unsigned seed = 1) {
  BmpSpec spec;
  spec.width = width, spec.height = height, spec.bitCount = static_cast<uint16_t>(bits);
  spec.colorsUsed = colorsUsed;
  spec.palette = RandomPalette(colorsUsed ? static_cast<int>(colorsUsed) : 1 << bits, 4, seed);
  spec.pixels = RandomRows(width, std::abs(height), bits, seed + 1);
  return spec;
}

BmpSpec Direct(int bits, int width, int height, unsigned seed = 3) {
  BmpSpec spec;
  spec.width = width, spec.height = height, spec.bitCount = static_cast<uint16_t>(bits);
  spec.pixels = RandomRows(width, std::abs(height), bits, seed);
  return spec;
}

// Compression 3 means bit fields. These masks go in as trailing ones, apart from the masks field
// that the longer headers below use.
BmpSpec WithTrailingMasks(BmpSpec spec, std::vector<uint32_t> masks) {
  spec.compression = 3;
  spec.trailingMasks = std::move(masks);
  return spec;
}

// The 12-byte header goes with palette entries of 3 bytes instead of 4. Heights must be positive
// here, as they are passed on as the number of rows.
BmpSpec Os2Version1(int bits, int width, int height) {
  BmpSpec spec;
  spec.infoSize = 12;
  spec.width = width, spec.height = height, spec.bitCount = static_cast<uint16_t>(bits);
  if (bits <= 8) spec.palette = RandomPalette(1 << bits, 3, 5);
  spec.pixels = RandomRows(width, height, bits, 6);
  return spec;
}

// A small RLE8 stream of 6 x 4 pixels: encoded runs, a literal run with its
// padding byte, a jump and ends of line.
const Bytes kRle8Stream = {
    3, 7, 0, 3, 1, 2, 3, 0,  // row 0: 7 7 7, literal 1 2 3 (padded)
    0, 0,                    // end of line
    2, 9, 0, 2, 2, 1,        // row 1: 9 9, jump 2 right and 1 up
    2, 4, 0, 0,              // row 2: two 4s at x 4, end of line
    6, 5,                    // row 3: 5 x 6
};
// The three literal indexes fill the bytes 0x34 and 0x50, the last half unused; two bytes are
// already even, so no padding follows.
const Bytes kRle4Stream = {
    5, 0x12, 0, 3, 0x34, 0x50, 0, 0,  // row 0: 1 2 1 2 1, literal 3 4 5
    0, 2, 1, 1, 4, 0x67, 0, 0,        // jump to (1, 1), 6 7 6 7, end of line
    7, 0xAB,                          // row 2: A B A B A B A
};

// Indexed supplies the size and a full palette; its random rows are replaced by the stream. The
// end marker is added here, so a stream passed with the default must not carry its own.
BmpSpec Rle(int bits, const Bytes& stream, int width, int height, bool endMarker = true) {
  BmpSpec spec = Indexed(bits, width, height, 0, 11);
  spec.compression = bits == 8 ? 1 : 2;
  spec.pixels = stream;
  if (endMarker) spec.pixels.insert(spec.pixels.end(), {0, 1});
  return spec;
}

struct ParityCase {
  const char* name;
  BmpSpec spec;
};

TEST(BmpReader, MatchesFreeImageWhereItReadsCorrectly) {
  BmpSpec gap = Indexed(8, 5, 3);
  // Ten bytes before the pixels: a reader that took them to start right after the palette,
  // ignoring the offset in the header, would be ten bytes off.
  gap.gap = 10;
  const ParityCase cases[] = {
      {"1-bit", Indexed(1, 13, 7)},
      {"4-bit short palette", Indexed(4, 9, 5, 5)},
      {"8-bit", Indexed(8, 31, 6)},
      {"8-bit 17 colours", Indexed(8, 3, 2, 17)},
      {"8-bit top-down", Indexed(8, 7, -5)},
      {"16-bit 555", Direct(16, 11, 4)},
      {"16-bit 565", WithTrailingMasks(Direct(16, 5, 3), {0xF800, 0x07E0, 0x001F})},
      {"24-bit", Direct(24, 17, 5)},
      {"24-bit top-down", Direct(24, 6, -4)},
      {"32-bit", Direct(32, 9, 4)},
      {"32-bit bit fields", WithTrailingMasks(Direct(32, 4, 3), {0xFF0000, 0xFF00, 0xFF})},
      {"OS/2 1.x 1-bit", Os2Version1(1, 10, 3)},
      {"OS/2 1.x 8-bit", Os2Version1(8, 10, 3)},
      {"OS/2 1.x 24-bit", Os2Version1(24, 5, 3)},
      {"RLE8", Rle(8, kRle8Stream, 6, 4)},
      {"RLE4", Rle(4, kRle4Stream, 8, 3)},
      {"gap before pixels", gap},
  };
  for (const ParityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = BuildBmp(c.spec);
    ExpectSameBitmap(ReadOurs(bytes).get(), LoadWithFreeImage(bytes).get());
  }
}

// Files FreeImage refuses are compared with FreeImage's reading of the same
// picture written with a 40-byte header.
TEST(BmpReader, ReadsHeadersFreeImageRefuses) {
  struct Case {
    const char* name;
    BmpSpec variant;
    BmpSpec reference;
  };
  // Changes the header size alone, so variant and reference share their pixels.
  const auto withInfo = [](BmpSpec spec, uint32_t infoSize) {
    spec.infoSize = infoSize;
    return spec;
  };
  BmpSpec v5Alpha = Direct(32, 6, 3);
  v5Alpha.infoSize = 124, v5Alpha.compression = 3;
  // The masks sit inside the header here. The reference has none, yet all four bytes of each pixel
  // are compared, so the alpha byte must come through as stored.
  v5Alpha.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  BmpSpec v3Masks = Direct(16, 7, 2);
  // 52 bytes are the 40 of the usual header and three masks of 4, which leaves no room for an
  // alpha mask.
  v3Masks.infoSize = 52, v3Masks.compression = 3;
  v3Masks.masks = {0xF800, 0x07E0, 0x001F, 0};
  BmpSpec shortOs2 = Indexed(8, 9, 3);
  // A header of 16 bytes ends after the bit count, before compression, resolution and colours
  // used, so the reader has to supply these itself.
  shortOs2.infoSize = 16;
  BmpSpec shortOs2Reference = Indexed(8, 9, 3);
  shortOs2Reference.xPelsPerMeter = shortOs2Reference.yPelsPerMeter = 2835;  // FreeImage's default
  // FreeImage takes pixels from inside the headers when the offset says so.
  BmpSpec offsetInsidePalette = Indexed(4, 7, 3);
  // The pixels really start at 14 + 40 + 16 x 4 = 118; the offset of 20 points into the info
  // header, and the reader must still find the same picture.
  offsetInsidePalette.declaredOffset = 20;
  const Case cases[] = {
      {"offset inside the headers", offsetInsidePalette, Indexed(4, 7, 3)},
      {"OS/2 2.x 16 bytes", shortOs2, shortOs2Reference},
      {"V4 24-bit", withInfo(Direct(24, 7, 3), 108), Direct(24, 7, 3)},
      {"V5 8-bit", withInfo(Indexed(8, 5, 4, 20), 124), Indexed(8, 5, 4, 20)},
      {"V5 top-down 4-bit", withInfo(Indexed(4, 5, -4), 124), Indexed(4, 5, -4)},
      {"V5 32-bit with alpha mask", v5Alpha, Direct(32, 6, 3)},
      {"52-byte 565", v3Masks, WithTrailingMasks(Direct(16, 7, 2), {0xF800, 0x07E0, 0x001F})},
      {"56-byte 24-bit", withInfo(Direct(24, 3, 3), 56), Direct(24, 3, 3)},
      {"OS/2 2.x 64 bytes", withInfo(Indexed(8, 9, 3), 64), Indexed(8, 9, 3)},
      {"OS/2 2.x RLE8", withInfo(Rle(8, kRle8Stream, 6, 4), 64), Rle(8, kRle8Stream, 6, 4)},
      {"RLE8 end of line before the end marker", Rle(8, Concat(kRle8Stream, {0, 0}), 6, 4),
       Rle(8, kRle8Stream, 6, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // FreeImage is given the reference only, since it would not load the variant.
    ExpectSameBitmap(ReadOurs(BuildBmp(c.variant)).get(),
                     LoadWithFreeImage(BuildBmp(c.reference)).get());
  }
}

}  // namespace
}  // namespace quillmark
