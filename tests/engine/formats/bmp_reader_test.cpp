/*
 * Builds BMP files in memory from a BmpSpec, decodes them with ReadBmpMemory and checks the
 * outcome in one of three ways: against FreeImage's decoding, against pixel values worked out by
 * hand, or against the start of an error text. Indexed, Direct, Os2Version1 and Rle make the
 * specs, BuildBmp turns a spec into bytes, and ReadOurs and LoadWithFreeImage turn bytes into
 * bitmaps for ExpectSameBitmap. Random palettes and rows come from fixed seeds, so two specs made
 * with the same arguments describe the same picture. Several tests rely on that to compare
 * different headers around equal pixels.
 */
#include "engine/formats/bmp_reader.h"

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
  // The memory stream reads straight from the caller's buffer and does not copy it. The by-value
  // parameter supplies a writable pointer and outlives the stream, which is closed before the
  // function returns.
  FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
  Bitmap bitmap(FreeImage_LoadFromMemory(FIF_BMP, memory, 0));
  FreeImage_CloseMemory(memory);
  return bitmap;
}

// A refused file is recorded here as a non-fatal failure and a null bitmap may come back, so
// callers check the pointer before they read pixels.
Bitmap ReadOurs(const Bytes& bytes) {
  BmpReadResult result = ReadBmpMemory(bytes);
  EXPECT_EQ(result.error, "");
  return std::move(result.bitmap);
}

// Depth, size, masks, palette, resolution and every pixel byte.
void ExpectSameBitmap(FIBITMAP* actual, FIBITMAP* expected) {
  // A failing ASSERT leaves this helper but not the test that called it, so a loop over cases goes
  // on to its next case. The pointer, depth and size checks are fatal because the memory
  // comparisons further down rely on equal dimensions.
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
  // FreeImage reports 0 colours for pictures without a palette, which skips the comparison for 16,
  // 24 and 32 bits.
  if (const unsigned colours = FreeImage_GetColorsUsed(actual)) {
    EXPECT_EQ(std::memcmp(FreeImage_GetPalette(actual), FreeImage_GetPalette(expected),
                          colours * sizeof(RGBQUAD)), 0)
        << "palette";
  }
  // FreeImage_GetLine gives the used bytes of a row without its padding: 17 pixels at 24 bits are
  // 51 bytes, although the row occupies 52. Padding bytes may therefore differ.
  const unsigned lineBytes = FreeImage_GetLine(expected);
  for (unsigned y = 0; y < FreeImage_GetHeight(expected); ++y) {
    ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(actual, y), FreeImage_GetScanLine(expected, y),
                          lineBytes), 0)
        << "scanline " << y;
  }
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With colorsUsed 0 the header field stays 0 and the palette is full, 1 << bits entries of four
// bytes. Otherwise it has exactly that many, such as 5 entries at 4 bits. A negative height marks
// a top-down picture, hence std::abs for the row count. The rows are made from the depth alone, so
// a pixel may hold an index above a short palette.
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

// Compression 3 means bit fields. With a 40-byte header the masks are not part of the header but
// follow it, in the order red, green, blue.
BmpSpec WithTrailingMasks(BmpSpec spec, std::vector<uint32_t> masks) {
  spec.compression = 3;
  spec.trailingMasks = std::move(masks);
  return spec;
}

// The 12-byte header has no field for a colour count, so the palette is made full for the depth,
// with three bytes per entry. The height is used as the row count without std::abs and must be
// positive.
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
// In a run the two nibbles alternate, so 5, 0x12 gives 1 2 1 2 1. The literal run of three pixels
// fills two whole bytes, 0x34 0x50, so it needs no padding byte after it. Pixels the jump passes
// over are not written, such as x 0 of row 1.
const Bytes kRle4Stream = {
    5, 0x12, 0, 3, 0x34, 0x50, 0, 0,  // row 0: 1 2 1 2 1, literal 3 4 5
    0, 2, 1, 0, 4, 0x67, 0, 0,        // jump to (1, 1), 6 7 6 7, end of line
    7, 0xAB,                          // row 2: A B A B A B A
};

// Indexed supplies the palette and header values, then its random rows are replaced by the stream.
// The stream is not fitted to width and height: a picture larger than the stream's own size simply
// leaves the remaining pixels unwritten. Pass endMarker false when the stream brings its own
// marker or must lack one.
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
  // Ten extra bytes between palette and pixels make the reader follow the pixel offset in the file
  // header instead of assuming that the pixels come directly after the palette.
  BmpSpec gap = Indexed(8, 5, 3);
  gap.gap = 10;
  // Row lengths that are not a multiple of four reveal a wrong stride. At 17 pixels and 24 bits, a
  // reader that steps 51 bytes instead of 52 matches the first scanline and differs from the
  // second on.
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
      // Large enough for picture memory; the RLE picture gets the block
      // the picture before gave back.
      {"24-bit top-down, large", Direct(24, 700, -600)},
      {"RLE8, large", Rle(8, kRle8Stream, 1200, 1000)},
      {"8-bit 17 colours, large", Indexed(8, 1500, 800, 17)},
  };
  for (const ParityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = BuildBmp(c.spec);
    // Both temporary bitmaps live until the end of the full expression, so the raw pointers from
    // get() stay valid throughout the comparison.
    ExpectSameBitmap(ReadOurs(bytes).get(), LoadWithFreeImage(bytes).get());
  }
}

// Files FreeImage refuses are compared with FreeImage's reading of the same
// picture written with a 40-byte header.
TEST(BmpReader, ReadsHeadersFreeImageRefuses) {
  // The variant goes through ReadBmpMemory and the reference through FreeImage, so the two must
  // describe the same pixels, palette and resolution.
  struct Case {
    const char* name;
    BmpSpec variant;
    BmpSpec reference;
  };
  const auto withInfo = [](BmpSpec spec, uint32_t infoSize) {
    spec.infoSize = infoSize;
    return spec;
  };
  // The masks are listed red, green, blue, alpha. These are the usual positions for 32 bits, so
  // the result must equal a plain Direct(32, 6, 3), whose default seed yields the same pixel
  // bytes.
  BmpSpec v5Alpha = Direct(32, 6, 3);
  v5Alpha.infoSize = 124, v5Alpha.compression = 3;
  v5Alpha.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  BmpSpec v3Masks = Direct(16, 7, 2);
  v3Masks.infoSize = 52, v3Masks.compression = 3;
  // A 52-byte header has room for three masks after its first 40 bytes, so the fourth stays 0 and
  // no alpha is expected.
  v3Masks.masks = {0xF800, 0x07E0, 0x001F, 0};
  BmpSpec shortOs2 = Indexed(8, 9, 3);
  // Sixteen bytes end right after the bit count, which leaves no fields for compression,
  // resolution or colour count. The reader has to supply those itself, and the reference must name
  // the resolution it is expected to supply.
  shortOs2.infoSize = 16;
  BmpSpec shortOs2Reference = Indexed(8, 9, 3);
  shortOs2Reference.xPelsPerMeter = shortOs2Reference.yPelsPerMeter = 2835;  // FreeImage's default
  // FreeImage takes pixels from inside the headers when the offset says so.
  BmpSpec offsetInsidePalette = Indexed(4, 7, 3);
  // Byte 20 lies in the info header, which covers bytes 14 to 53. The expected result is the
  // picture whose pixels begin after the palette, as if the offset had been right.
  offsetInsidePalette.declaredOffset = 20;
  // In the last case the added end of line moves the position to row 4 of a picture with rows 0 to
  // 3, and the end marker follows there. That position must not count as an error, since nothing
  // is written at it.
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
    ExpectSameBitmap(ReadOurs(BuildBmp(c.variant)).get(),
                     LoadWithFreeImage(BuildBmp(c.reference)).get());
  }
}

TEST(BmpReader, ReadsFreeImagesOwnRleWriter) {
  BmpSpec spec = Indexed(8, 40, 9);
  // Seven equal bytes in a row, with values 0 to 4, give the writer runs to compress. Rows are 40
  // bytes long and need no padding, so the index runs over pixels alone.
  for (size_t i = 0; i < spec.pixels.size(); ++i) spec.pixels[i] = static_cast<uint8_t>(i / 7 % 5);
  const Bitmap original = ReadOurs(BuildBmp(spec));
  FIMEMORY* memory = FreeImage_OpenMemory();
  ASSERT_TRUE(FreeImage_SaveToMemory(FIF_BMP, original.get(), memory, BMP_SAVE_RLE));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  // The acquired pointer refers to the stream's own buffer, so the bytes are copied before the
  // stream is closed.
  const Bytes rle(data, data + size);
  FreeImage_CloseMemory(memory);
  // Byte 30 is the low byte of the compression field: 14 bytes of file header plus 16 into the
  // info header. Without this check the test would also pass on an uncompressed file and say
  // nothing about RLE.
  ASSERT_EQ(rle[30], 1) << "the writer did not compress";
  ExpectSameBitmap(ReadOurs(rle).get(), original.get());
}

// Pixel values of one 32-bit result, as B, G, R, A.
std::array<int, 4> PixelAt(FIBITMAP* bitmap, int x, int y) {
  const BYTE* p = FreeImage_GetScanLine(bitmap, y) + x * FreeImage_GetBPP(bitmap) / 8;
  return {p[FI_RGBA_BLUE], p[FI_RGBA_GREEN], p[FI_RGBA_RED],
          FreeImage_GetBPP(bitmap) == 32 ? p[FI_RGBA_ALPHA] : -1};
}

TEST(BmpReader, UnpacksOtherBitFieldMasks) {
  struct Case {
    const char* name;
    uint16_t bits;
    std::array<uint32_t, 4> masks;
    Bytes pixel;  // one pixel, padded to a row
    unsigned bpp;
    std::array<int, 4> bgra;
  };
  // A channel of n bits is scaled by 255 / (2^n - 1) and cut down, not rounded. For ARGB 4444 the
  // pixel is 0xC35A: red 3 gives 51, green 5 gives 85, blue 10 gives 170 and alpha 12 gives 204.
  // Ten-bit red 512 gives 127.6 and so 127, where keeping the top eight bits would give 128. In
  // the overlapping case red is 255 of 65535, just under 1, and becomes 0.
  const Case cases[] = {
      {"ARGB 4444", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0x5A, 0xC3, 0, 0}, 32, {170, 85, 51, 204}},
      {"RGBA byte order", 32, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {1, 2, 3, 4}, 32, {2, 3, 4, 1}},
      {"555 with alpha bit", 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x1F, 0x80, 0, 0}, 32,
       {255, 0, 0, 255}},
      {"10-bit channels", 32, {0x3FF00000, 0xFFC00, 0x3FF, 0}, {0xFF, 0x03, 0, 0x20}, 24,
       {255, 0, 127, -1}},
      {"overlapping masks", 16, {0xFFFF, 0xFFFF, 0x00FF, 0}, {0xFF, 0, 0, 0}, 24, {255, 0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec spec;
    spec.infoSize = 124, spec.width = 1, spec.height = 1, spec.bitCount = c.bits;
    spec.compression = 3, spec.masks = c.masks, spec.pixels = c.pixel;
    const Bitmap bitmap = ReadOurs(BuildBmp(spec));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), c.bpp);
    EXPECT_EQ(PixelAt(bitmap.get(), 0, 0), c.bgra);
  }
}

// FreeImage bitmaps have no 2-bit depth, so each index is widened to a nibble: 0 1 2 3 2 becomes
// 0x01 0x23 0x20. The comparison of 16 bytes covers the four given palette entries, fourth byte
// included.
TEST(BmpReader, TwoBitPicturesBecomeFourBit) {
  BmpSpec spec;
  spec.width = 5, spec.height = 1, spec.bitCount = 2;
  spec.palette = RandomPalette(4, 4, 9);
  spec.pixels = {0b00011011, 0b10000000, 0, 0};  // 0 1 2 3 2
  const Bitmap bitmap = ReadOurs(BuildBmp(spec));
  ASSERT_EQ(FreeImage_GetBPP(bitmap.get()), 4u);
  const BYTE* line = FreeImage_GetScanLine(bitmap.get(), 0);
  EXPECT_EQ(line[0], 0x01);
  EXPECT_EQ(line[1], 0x23);
  EXPECT_EQ(line[2], 0x20);
  EXPECT_EQ(std::memcmp(FreeImage_GetPalette(bitmap.get()), spec.palette.data(), 16), 0);
}

TEST(BmpReader, RleRunsBeyondThePictureAreClipped) {
  const Bytes stream = {
      20, 1,                    // a run longer than the row
      0, 5, 1, 2, 3, 4, 5, 0,   // a literal run past the row end
      0, 2, 200, 200,           // a jump far beyond the picture
      4, 9, 0, 1};
  const Bitmap bitmap = ReadOurs(BuildBmp(Rle(8, stream, 4, 2, false)));
  ASSERT_NE(bitmap, nullptr);
  const BYTE* bottom = FreeImage_GetScanLine(bitmap.get(), 0);
  EXPECT_EQ(Bytes(bottom, bottom + 4), (Bytes{1, 1, 1, 1}));
  const BYTE* top = FreeImage_GetScanLine(bitmap.get(), 1);
  // Zeros here show that the excess of a run is dropped and does not wrap into the next row, and
  // that the run after the far jump writes nothing.
  EXPECT_EQ(Bytes(top, top + 4), (Bytes{0, 0, 0, 0}));
}

TEST(BmpReader, RefusesBrokenAndHostileFiles) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;  // the start of the reason
  };
  // Changes the spec before the file is built, so the builder lays the file out for the changed
  // values.
  const auto with = [](BmpSpec spec, auto change) {
    change(spec);
    return BuildBmp(spec);
  };
  const BmpSpec rgb = Direct(24, 4, 2);
  // Overwrites a little-endian 32-bit field of a finished file and leaves its layout alone. The
  // position counts from the info header, which starts at byte 14, so 0 is the header size and 8
  // is the height, bytes 22 to 25.
  const auto infoField = [](Bytes bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[14 + at + i] = (value >> (8 * i)) & 0xFF;
    return bytes;
  };
  // This file is 14 + 40 + 2 * 12 = 78 bytes long. Cut at 30 it ends inside the info header, and
  // cut at 56 it keeps two bytes of pixels.
  const Bytes good = BuildBmp(rgb);
  const Case cases[] = {
      {"empty", {}, "not a BMP"},
      {"no signature", Concat({'B', 'A'}, Bytes(good.begin() + 2, good.end())), "not a BMP"},
      {"header size 0", infoField(good, 0, 0), "unsupported info header size"},
      {"header size 200", infoField(good, 0, 200), "unsupported info header size"},
      {"header beyond the file", Bytes(good.begin(), good.begin() + 30), "truncated info header"},
      {"width 0", with(rgb, [](auto& s) { s.width = 0; }), "impossible"},
      {"negative width", with(rgb, [](auto& s) { s.width = -4; }), "impossible"},
      {"height 0", with(rgb, [](auto& s) { s.height = 0; }), "impossible"},
      {"height INT32_MIN", infoField(good, 8, 0x80000000), "impossible"},
      {"bit count 0", with(rgb, [](auto& s) { s.bitCount = 0; }), "unsupported bit count"},
      {"bit count 7", with(rgb, [](auto& s) { s.bitCount = 7; }), "unsupported bit count"},
      {"bit count 64", with(rgb, [](auto& s) { s.bitCount = 64; }), "unsupported bit count"},
      {"compression 99", with(rgb, [](auto& s) { s.compression = 99; }), "unsupported compression"},
      // As their writers make them: bit count 0, the picture inside.
      {"JPEG inside", with(rgb, [](auto& s) { s.compression = 4, s.bitCount = 0; }),
       "a BMP that holds a JPEG picture inside, which is not supported"},
      {"PNG inside", with(rgb, [](auto& s) { s.compression = 5, s.bitCount = 0; }),
       "a BMP that holds a PNG picture inside, which is not supported"},
      {"RLE8 on 24 bits", with(rgb, [](auto& s) { s.compression = 1; }), "RLE8 compression"},
      {"RLE4 on 8 bits", with(Indexed(8, 2, 2), [](auto& s) { s.compression = 2; }), "RLE4"},
      {"bit fields on 8 bits", with(Indexed(8, 2, 2), [](auto& s) { s.compression = 3; }), "bit fields"},
      {"OS/2 Huffman", with(Indexed(1, 8, 2), [](auto& s) { s.infoSize = 64, s.compression = 3; }),
       "unsupported OS/2"},
      {"zero masks", BuildBmp(WithTrailingMasks(Direct(16, 2, 2), {0, 0, 0})), "empty bit-field"},
      {"masks missing", Bytes(good.begin(), good.begin() + 56) /* header says 40 */, "truncated"},
      {"RLE4 65536 x 65537", with(Rle(4, kRle4Stream, 8, 3), [](auto& s) {
         // The product is 4295032832, which would wrap to 65536 in 32 bits and pass the bound, so
         // the pixel count needs 64 bits.
         s.width = 65536, s.height = 65537; }), "a run-length encoded picture of 65536 x 65537 pixels"},
      {"RLE8 60000 x 60000 of a few bytes", with(Rle(8, kRle8Stream, 6, 4, false), [](auto& s) {
         s.width = s.height = 60000; }), "a run-length encoded picture of 60000 x 60000 pixels, more than the 268435456"},
      {"60000 x 60000", with(rgb, [](auto& s) { s.width = s.height = 60000; }), "picture too large"},
      {"20000 x 20000 tiny", with(rgb, [](auto& s) { s.width = s.height = 20000; }), "truncated pixel"},
      {"RLE8 16000 x 16000 tiny", with(Rle(8, kRle8Stream, 6, 4, false), [](auto& s) {
         // 256000000 pixels stay below the bound of 268435456, so the size is accepted and the
         // refusal has to come from the stream ending before the picture is filled.
         s.width = s.height = 16000; }), "RLE data ends"},
      {"offset beyond the end", with(rgb, [](auto& s) { s.declaredOffset = 1u << 31; }), "truncated pixel"},
      {"palette beyond the end", with(Indexed(8, 2, 2), [](auto& s) {
         s.palette.resize(8), s.pixels.clear(); }), "truncated palette"},
      {"RLE literal run cut", Concat(BuildBmp(Rle(8, {}, 6, 4, false)), {0, 9, 1, 2}), "RLE data ends"},
      {"RLE jump cut", Concat(BuildBmp(Rle(8, {}, 6, 4, false)), {0, 2, 1}), "RLE data ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BmpReadResult result = ReadBmpMemory(c.bytes);
    EXPECT_EQ(result.bitmap, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The full text is printed when it differs.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
  }
}

TEST(BmpReader, OddButReadableHeaders) {
  // Palette counts above what the depth holds are clamped; planes are not
  // looked at, as FreeImage does not.
  BmpSpec bigCount = Indexed(8, 3, 2);
  // The file still holds 256 entries. Taken literally, 1000 entries would need 4000 bytes, more
  // than the whole file has.
  bigCount.colorsUsed = 1000;
  BmpSpec zeroPlanes = Direct(24, 3, 2);
  Bytes zero = BuildBmp(zeroPlanes);
  // Byte 26 is the low byte of the plane count, 12 bytes into the info header.
  zero[26] = 0;
  EXPECT_NE(ReadOurs(BuildBmp(bigCount)), nullptr);
  ExpectSameBitmap(ReadOurs(zero).get(), ReadOurs(BuildBmp(zeroPlanes)).get());
}

// Tries each length from empty to one byte short. A cut file must give either an error text or the
// complete picture, so a partly filled bitmap never passes as a success.
TEST(BmpReader, EveryTruncationIsRefusedOrWhole) {
  const Bytes files[] = {BuildBmp(Indexed(4, 5, 3)), BuildBmp(Direct(24, 3, 2)),
                         BuildBmp(Os2Version1(8, 3, 2)), BuildBmp(Rle(8, kRle8Stream, 6, 4)),
                         BuildBmp(Rle(4, kRle4Stream, 8, 3))};
  for (const Bytes& file : files) {
    const Bitmap whole = ReadOurs(file);
    for (size_t length = 0; length < file.size(); ++length) {
      const BmpReadResult cut = ReadBmpMemory(std::span(file.data(), length));
      // Only the end marker of an RLE stream may be missing.
      if (cut.bitmap) {
        // The end marker is the two bytes 0, 1, so a file that still decodes can lack at most two
        // bytes.
        ASSERT_GE(length, file.size() - 2) << length;
        ExpectSameBitmap(cut.bitmap.get(), whole.get());
      } else {
        EXPECT_FALSE(cut.error.empty());
      }
    }
  }
}

// The accepted and refused values differ by one and place the bound at 100 * 100 * 4 bytes. The
// stored rows take 30000 bytes, so a limit on file bytes would have let 39999 through.
TEST(BmpReader, LimitIsCheckedBeforeReading) {
  const Bytes file = BuildBmp(Direct(24, 100, 100));
  EXPECT_NE(ReadBmpMemory(file, BmpLimits{40000}).bitmap, nullptr);
  EXPECT_EQ(ReadBmpMemory(file, BmpLimits{39999}).error, "picture too large (100 x 100)");
}

TEST(BmpReader, ReadsFromFiles) {
  const test::TempFolder folder;
  const Bytes bytes = BuildBmp(Direct(24, 6, -3));
  const std::string path = folder.Write("picture.dib", std::string(bytes.begin(), bytes.end()));
  ExpectSameBitmap(ReadBmpFile(path).bitmap.get(), ReadOurs(bytes).get());
  EXPECT_EQ(ReadBmpFile(folder / "missing.bmp").error, "cannot open the file");
  EXPECT_EQ(ReadBmpFile(folder.Path()).error, "not a regular file");
  // A row of six pixels uses 18 of its 20 bytes, so the missing byte is padding. The file is still
  // refused.
  const std::string cut = folder.Write("cut.bmp", std::string(bytes.begin(), bytes.end() - 1));
  EXPECT_EQ(ReadBmpFile(cut).error, "truncated pixel data");
}

}  // namespace
}  // namespace quillmark
