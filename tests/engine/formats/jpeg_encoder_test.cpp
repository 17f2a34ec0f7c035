/*
 * Holds a JPEG encoder that takes a picture in bands to the bytes that FreeImage's own writer
 * gives for the same picture. One helper makes noise pictures, one saves through FreeImage into
 * memory, and one feeds bands to the encoder from the top down, finishes it and collects what its
 * sink receives. The tests compare the two results over options, sizes and depths, then turn to
 * refused pictures and the resolution fields of the header. A failed encode shows as an empty
 * string.
 */
#include "engine/formats/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/formats/bitmap.h"
#include "engine/formats/save_options.h"
#include "support/bmp_builder.h"

namespace quillmark {
namespace {

// A 24-bit picture of random pixels (noise shows every difference in
// colour conversion, sampling and entropy coding).
Bitmap NoisePicture(int width, int height, unsigned seed) {
  Bitmap picture(FreeImage_Allocate(width, height, 24));
  const std::vector<uint8_t> rows = test::RandomRows(width, height, 24, seed);
  // The stride comes from the size of the buffer, so any padding at the end of a row is stepped
  // over and only the width * 3 pixel bytes are copied. The height must not be 0.
  const size_t stride = rows.size() / static_cast<size_t>(height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(FreeImage_GetScanLine(picture.get(), y), rows.data() + y * stride, width * 3u);
  }
  return picture;
}

const JpegOptions kQuality95{95, ChromaSubsampling::None, JpegEncoding::BaselineStandard};

std::vector<char> FreeImageBytes(FIBITMAP* picture, int flags) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  std::vector<char> bytes;
  BYTE* data = nullptr;
  DWORD size = 0;
  // The acquired pointer belongs to the memory stream, so the bytes are copied out before the
  // stream is closed. If either call fails, the result stays empty.
  if (FreeImage_SaveToMemory(FIF_JPEG, picture, memory, flags) && FreeImage_AcquireMemory(memory, &data, &size)) {
    bytes.assign(data, data + size);
  }
  FreeImage_CloseMemory(memory);
  return bytes;
}

// The picture encoded in bands of `rows` rows (0: whole); empty when the
// encoder fails.
std::string Encoded(FIBITMAP* picture, const JpegOptions& options, int rows = 0) {
  std::string bytes;
  const unsigned width = FreeImage_GetWidth(picture), height = FreeImage_GetHeight(picture);
  JpegEncoder encoder(JpegEncoder::FrameOf({width, height}, picture), options, [&bytes](std::string_view more) {
    bytes += more;
    return true;
  });
  const int step = rows > 0 ? rows : static_cast<int>(height);
  bool written = true;
  for (int top = 0; top < static_cast<int>(height) && written; top += step) {
    // The last band may be shorter: 33 rows in steps of 4 give eight bands of 4 and one of 1.
    const int count = std::min(step, static_cast<int>(height) - top);
    const Bitmap band(FreeImage_Copy(picture, 0, top, static_cast<int>(width), top + count));
    written = encoder.Write(band.get());
  }
  // Finish runs only after every band was taken; bytes that reached the sink before a failure are
  // dropped.
  return written && encoder.Finish() ? bytes : std::string();
}

std::string Text(const std::vector<char>& bytes) { return {bytes.begin(), bytes.end()}; }

// Whole or in bands, the bytes are those FreeImage's writer gives the
// whole picture, for every option, size and depth.
TEST(JpegEncoder, GivesFreeImagesBytesForEveryOptionAndSize) {
  using C = ChromaSubsampling;
  using E = JpegEncoding;
  // Numbers cast to the enums check that the encoder and the flags made from the same options
  // treat such values alike.
  const C unnamedSampling = static_cast<C>(7);
  const E unnamedEncoding = static_cast<E>(7);
  const JpegOptions optionSets[] = {
      {95, C::None, E::BaselineStandard},  {1, C::None, E::BaselineStandard},
      {100, C::Medium, E::BaselineSimple}, {50, C::Low, E::BaselineOptimized},
      {75, C::High, E::Progressive},       {10, unnamedSampling, E::Progressive},
      {90, C::None, unnamedEncoding},      {25, unnamedSampling, unnamedEncoding},
  };
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1}, {17, 9}, {64, 33}, {333, 7}, {5, 70}};
  unsigned seed = 1;
  for (const Size size : sizes) {
    Bitmap colour = NoisePicture(size.width, size.height, seed++);
    // The seed has already moved on, so the pictures get 2000 to 6000 dots per metre across,
    // beside 0 down.
    FreeImage_SetDotsPerMeterX(colour.get(), seed * 1000);
    FreeImage_SetDotsPerMeterY(colour.get(), 0);
    const Bitmap grey(FreeImage_ConvertToGreyscale(colour.get()));
    for (FIBITMAP* picture : {colour.get(), grey.get()}) {
      for (const JpegOptions& options : optionSets) {
        const int flags = JpegSaveFlags(options);
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " flags " << std::hex << flags
                                        << " depth " << FreeImage_GetBPP(picture));
        const std::string expected = Text(FreeImageBytes(picture, flags));
        // Without this stop, a failure on both sides would compare as two equal empty strings.
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(Encoded(picture, options) == expected);
        // Four rows are fewer than the eight of a JPEG block, so the encoder has to carry rows
        // over from one Write to the next.
        if (JpegEncoder::Streams(options)) {
          EXPECT_TRUE(Encoded(picture, options, 4) == expected);
        }
      }
    }
  }
}

TEST(JpegEncoder, RefusesWhatItCannotWrite) {
  const Bitmap colour32(FreeImage_Allocate(8, 8, 32));
  // One more than the 16-bit width field of a JPEG frame can hold.
  const Bitmap wide = NoisePicture(65536, 1, 3);
  EXPECT_EQ(Encoded(colour32.get(), kQuality95), "");
  EXPECT_EQ(Encoded(wide.get(), kQuality95), "");
  EXPECT_TRUE(FreeImageBytes(wide.get(), JpegSaveFlags(kQuality95)).empty());
  // A band of another width or depth than the first fails the picture.
  const Bitmap first = NoisePicture(8, 8, 1), narrow = NoisePicture(7, 8, 1);
  const Bitmap grey(FreeImage_ConvertToGreyscale(first.get()));
  for (FIBITMAP* next : {narrow.get(), grey.get()}) {
    // The frame is 16 rows high, so after the first 8 there is still room, and the refusal can
    // only come from the width or depth of the second band.
    JpegEncoder encoder(JpegEncoder::FrameOf({8, 16}, first.get()), kQuality95, [](std::string_view) { return true; });
    EXPECT_TRUE(encoder.Write(first.get()));
    EXPECT_FALSE(encoder.Write(next));
    EXPECT_FALSE(encoder.Finish());
  }
}

// A BMP may claim any resolution; the JPEG header holds at most 65,535
// dots an inch, and a larger one is held there instead of wrapping around.
TEST(JpegEncoder, ResolutionsBeyondTheHeaderAreHeldAtItsLargest) {
  Bitmap picture = NoisePicture(8, 8, 5);
  for (const unsigned dotsPerMeter : {126419177u, 4294967295u}) {
    FreeImage_SetDotsPerMeterX(picture.get(), dotsPerMeter);
    FreeImage_SetDotsPerMeterY(picture.get(), 3780);
    const std::string text = Encoded(picture.get(), kQuality95);
    ASSERT_FALSE(text.empty());
    const size_t jfif = text.find(std::string_view("JFIF\0", 5));
    ASSERT_NE(jfif, std::string::npos);
    // Counted from the identifier: five bytes of name, two of version and one of unit put the
    // horizontal density at 8 and the vertical at 10, high byte first. The casts keep a byte such
    // as 0xFF from turning negative.
    const auto u16 = [&](size_t at) { return static_cast<uint8_t>(text[at]) << 8 | static_cast<uint8_t>(text[at + 1]); };
    EXPECT_EQ(u16(jfif + 8), 65535) << dotsPerMeter;
    // 3780 dots per metre * 0.0254 is 96.01, stored as 96; the held horizontal value leaves it
    // alone.
    EXPECT_EQ(u16(jfif + 10), 96);
  }
}

}  // namespace
}  // namespace quillmark
