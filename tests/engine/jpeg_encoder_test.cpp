/*
 * Checks that EncodeJpegDirectly writes the same bytes as FreeImage's own JPEG writer. Its result
 * has three forms: no value means the picture is left to FreeImage, an empty value means that
 * encoding failed, and otherwise it holds the JPEG. FreeImageBytes supplies the expected bytes
 * from the same picture, with the options turned into flags by JpegSaveFlags.
 * EncodedPicture::Encode is checked on top, as the caller that falls back to FreeImage.
 */
#include "engine/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/pipeline.h"
#include "support/bmp_builder.h"

namespace quillmark {
namespace {

// A 24-bit picture of random pixels (noise shows every difference in
// colour conversion, sampling and entropy coding).
Bitmap NoisePicture(int width, int height, unsigned seed) {
  Bitmap picture(FreeImage_Allocate(width, height, 24));
  const std::vector<uint8_t> rows = test::RandomRows(width, height, 24, seed);
  // The stride comes from the buffer's size, so padding at the end of a row is stepped over; only
  // the width * 3 colour bytes are copied, 51 for a width of 17.
  const size_t stride = rows.size() / static_cast<size_t>(height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(FreeImage_GetScanLine(picture.get(), y), rows.data() + y * stride, width * 3u);
  }
  return picture;
}

const JpegOptions kQuality95{95, ChromaSubsampling::None, JpegEncoding::BaselineStandard};

// Returns an empty vector if FreeImage cannot save the picture. The acquired data belong to the
// memory stream, so they are copied before it is closed.
std::vector<char> FreeImageBytes(FIBITMAP* picture, int flags) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  std::vector<char> bytes;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FreeImage_SaveToMemory(FIF_JPEG, picture, memory, flags) && FreeImage_AcquireMemory(memory, &data, &size)) {
    bytes.assign(data, data + size);
  }
  FreeImage_CloseMemory(memory);
  return bytes;
}

TEST(JpegEncoder, GivesFreeImagesBytesForEveryOptionAndSize) {
  using C = ChromaSubsampling;
  using E = JpegEncoding;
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
  // JPEG works in blocks of 8 x 8, so most of these sizes leave partly filled blocks at the edges:
  // 17 = 2 * 8 + 1, 33 = 4 * 8 + 1.
  const Size sizes[] = {{1, 1}, {17, 9}, {64, 33}, {333, 7}, {5, 70}};
  unsigned seed = 1;
  for (const Size size : sizes) {
    Bitmap picture = NoisePicture(size.width, size.height, seed++);
    // The seed has already moved on, so the first size gets 2000 dots a metre and the last 6000.
    // The zero below covers a picture with no resolution on one axis.
    FreeImage_SetDotsPerMeterX(picture.get(), seed * 1000);
    FreeImage_SetDotsPerMeterY(picture.get(), 0);
    for (const JpegOptions& options : optionSets) {
      const int flags = JpegSaveFlags(options);
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " flags " << std::hex << flags);
      const std::optional<EncodedBytes> direct = EncodeJpegDirectly(picture.get(), options);
      ASSERT_TRUE(direct.has_value());
      // Checked before the comparison, because two failed encoders would also give equal, empty
      // results.
      ASSERT_FALSE(direct->empty());
      const std::vector<char> expected = FreeImageBytes(picture.get(), flags);
      EXPECT_TRUE(std::ranges::equal(*direct, expected));
    }
  }
}

TEST(JpegEncoder, LeavesToFreeImageWhatItWouldWriteOtherwise) {
  const Bitmap grey(FreeImage_Allocate(8, 8, 8));
  const Bitmap colour32(FreeImage_Allocate(8, 8, 32));
  const Bitmap commented = NoisePicture(8, 8, 7);
  FITAG* tag = FreeImage_CreateTag();
  FreeImage_SetTagKey(tag, "Comment");
  FreeImage_SetTagType(tag, FIDT_ASCII);
  // Five letters and the closing null character.
  FreeImage_SetTagLength(tag, 6);
  FreeImage_SetTagCount(tag, 6);
  FreeImage_SetTagValue(tag, "hello");
  FreeImage_SetMetadata(FIMD_COMMENTS, commented.get(), "Comment", tag);
  // FreeImage_SetMetadata stores its own copy of the tag, so this one is released here.
  FreeImage_DeleteTag(tag);
  for (FIBITMAP* picture : {grey.get(), colour32.get(), commented.get()}) {
    EXPECT_FALSE(EncodeJpegDirectly(picture, kQuality95).has_value());
  }
  // Through the pipeline's encoder they still get what FreeImage writes.
  const EncodedPicture encoded = EncodedPicture::Encode(commented.get(), FIF_JPEG, {0, kQuality95});
  ASSERT_TRUE(encoded.Valid());
  const std::vector<char> expected = FreeImageBytes(commented.get(), JpegSaveFlags(kQuality95));
  EXPECT_EQ(encoded.Bytes(), std::string_view(expected.data(), expected.size()));
  EXPECT_FALSE(EncodedPicture::Encode(colour32.get(), FIF_JPEG, {0, kQuality95}).Valid());
}

TEST(JpegEncoder, PicturesTooWideForJpegFailLikeFreeImage) {
  // One pixel more than the 16-bit width field of a JPEG header can hold.
  const Bitmap wide = NoisePicture(65536, 1, 3);
  const std::optional<EncodedBytes> direct = EncodeJpegDirectly(wide.get(), kQuality95);
  // A value that is present but empty: the direct encoder took the picture on and failed, rather
  // than leaving it to FreeImage.
  ASSERT_TRUE(direct.has_value());
  EXPECT_TRUE(direct->empty());
  EXPECT_TRUE(FreeImageBytes(wide.get(), JpegSaveFlags(kQuality95)).empty());
  EXPECT_FALSE(EncodedPicture::Encode(wide.get(), FIF_JPEG, {0, kQuality95}).Valid());
}

// A BMP may claim any resolution; the JPEG header holds at most 65,535
// dots an inch, and a larger one is held there instead of wrapping around.
TEST(JpegEncoder, ResolutionsBeyondTheHeaderAreHeldAtItsLargest) {
  Bitmap picture = NoisePicture(8, 8, 5);
  // 126419177 dots a metre * 0.0254 is about 3,211,047 dots an inch, which would wrap around to
  // 65319 in 16 bits. The 3780 on the other axis gives 96.
  for (const unsigned dotsPerMeter : {126419177u, 4294967295u}) {
    FreeImage_SetDotsPerMeterX(picture.get(), dotsPerMeter);
    FreeImage_SetDotsPerMeterY(picture.get(), 3780);
    const std::optional<EncodedBytes> bytes = EncodeJpegDirectly(picture.get(), kQuality95);
    ASSERT_TRUE(bytes && !bytes->empty());
    const std::string_view text(bytes->data(), bytes->size());
    // The length is given because a plain literal would end at the null character and drop it from
    // the search.
    const size_t jfif = text.find(std::string_view("JFIF\0", 5));
    ASSERT_NE(jfif, std::string_view::npos);
    // JPEG stores the high byte first. The casts keep a byte such as 0xFF from being extended as a
    // negative char.
    const auto u16 = [&](size_t at) { return static_cast<uint8_t>(text[at]) << 8 | static_cast<uint8_t>(text[at + 1]); };
    // After the five bytes of the marker come two for the version and one for the unit, so the
    // horizontal density is at 5 + 2 + 1 = 8 and the vertical one at 10.
    EXPECT_EQ(u16(jfif + 8), 65535) << dotsPerMeter;
    EXPECT_EQ(u16(jfif + 10), 96);
  }
}

}  // namespace
}  // namespace quillmark
