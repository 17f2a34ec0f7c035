/*
 * Calls the picture editing steps one at a time on small solid pictures and checks the size, bit
 * depth and pixels that come back. Each test starts from the command line defaults and switches on
 * the steps it needs. A step takes over the picture passed to it and returns the result, or null
 * when it is given no picture or the result would exceed the byte limit. RotatedSize and
 * ResizedSize predict sizes without a picture, and the rotation predictions are compared with real
 * results.
 */
#include "engine/chain/edit_steps.h"

#include <gtest/gtest.h>

#include "engine/formats/bmp_reader.h"
#include "support/pictures.h"

namespace quillmark {
namespace {

using test::PixelAt;
using test::SolidPicture;

// The BMP reader's default limit, for tests in which the limit should play no part.
constexpr uint64_t kLimit = BmpLimits{}.maxDecodedBytes;

Settings CommandLineDefaults() {
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  return settings;
}

std::pair<unsigned, unsigned> SizeOf(const Bitmap& picture) {
  return {FreeImage_GetWidth(picture.get()), FreeImage_GetHeight(picture.get())};
}

// Text that is not six characters long gives black. Otherwise each pair is read up to its first
// character that is not a hex digit, so "1G" counts as 1 and "G1" as 0.
TEST(EditSteps, ParseHexColor) {
  struct Case {
    const char* text;
    int red, green, blue;
  };
  const Case cases[] = {{"FF8000", 255, 128, 0}, {"ff8000", 255, 128, 0}, {"00FF0", 0, 0, 0},
                        {"", 0, 0, 0},           {"1G2H3Z", 1, 2, 3},   {"G1FFFF", 0, 255, 255},
                        {"FFFFFFF", 0, 0, 0},
                        // Characters count, not bytes.
                        {"\xC3\x84" "AAAA", 0, 0, 0}, {"\xC3\xA9" "12345", 0, 35, 69}};
  for (const Case& c : cases) {
    const RgbColour colour = ParseHexColor(c.text);
    EXPECT_EQ(colour.red, c.red) << c.text;
    EXPECT_EQ(colour.green, c.green) << c.text;
    EXPECT_EQ(colour.blue, c.blue) << c.text;
  }
}

TEST(EditSteps, ResolveDimension) {
  constexpr SizeUnit kPixels = SizeUnit::Pixels, kPercent = SizeUnit::Percent;
  EXPECT_EQ(ResolveDimension(800, kPixels, 1000), 800);
  // Two halves are needed to pin the rounding down: rounding up would turn 500.5 into 501, and
  // cutting off would turn 501.5 into 501.
  EXPECT_EQ(ResolveDimension(50, kPercent, 1001), 500);  // 500.5 to even
  EXPECT_EQ(ResolveDimension(50, kPercent, 1003), 502);  // 501.5 to even
  EXPECT_EQ(ResolveDimension(50, kPercent, 500), 250);
  // An unknown unit resolves to 0 and not to the number taken as pixels.
  EXPECT_EQ(ResolveDimension(50, static_cast<SizeUnit>(2), 500), 0);
}

TEST(EditSteps, RotationSizesAndDepths) {
  Settings settings = CommandLineDefaults();
  settings.doImageRotation = 1;
  settings.imageRotation = 90;
  EXPECT_EQ(SizeOf(ApplyRotation(SolidPicture(640, 480, 24, {9, 9, 9}), settings, kLimit)),
            std::make_pair(480u, 640u));
  // The advanced kind turns the content inside the old bounds, so the sides are not swapped.
  settings.imageRotationType = RotationKind::Advanced;
  EXPECT_EQ(SizeOf(ApplyRotation(SolidPicture(640, 480, 24, {9, 9, 9}), settings, kLimit)),
            std::make_pair(640u, 480u));
  settings.imageRotationType = static_cast<RotationKind>(7);  // no rotation, but the picture was brought to 24 bits
  const Bitmap unknown = ApplyRotation(SolidPicture(64, 48, 8, {9, 9, 9}), settings, kLimit);
  EXPECT_EQ(SizeOf(unknown), std::make_pair(64u, 48u));
  EXPECT_EQ(FreeImage_GetBPP(unknown.get()), 24u);
  // Full turns return before the conversion to 24 bits, so an 8-bit picture keeps its depth.
  for (const int angle : {0, 360}) {
    settings.imageRotation = angle;
    EXPECT_EQ(FreeImage_GetBPP(ApplyRotation(SolidPicture(8, 8, 8, {1, 2, 3}), settings, kLimit).get()), 8u);
  }
}

TEST(EditSteps, SimpleRotationFillsCornersWithTheBackColour) {
  Settings settings = CommandLineDefaults();
  settings.doImageRotation = 1;
  settings.imageRotation = 45;
  settings.imageRotationBackColor = "FF0000";
  const Bitmap rotated = ApplyRotation(SolidPicture(40, 40, 24, {0, 0, 255}), settings, kLimit);
  // A square of 40 turned by 45 degrees needs about 57 pixels each way, which leaves the corner
  // outside the picture and the centre inside it.
  EXPECT_EQ(PixelAt(rotated.get(), 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  const auto [w, h] = SizeOf(rotated);
  EXPECT_EQ(PixelAt(rotated.get(), static_cast<int>(w / 2), static_cast<int>(h / 2)),
            (std::array<int, 4>{0, 0, 255, 255}));
}

// A prediction may be up to three pixels too large but never too small, or a size check based on
// it could let through a picture that is bigger than announced. For 30 degrees the ideal size of
// the 200x150 strip is about 248x230.
TEST(EditSteps, SizesAfterRotationAndResize) {
  Settings settings = CommandLineDefaults();
  const PictureSize strip{200, 150};
  EXPECT_EQ(RotatedSize(strip, settings).width, 200);  // no rotation
  // Quarter turns are exact; other angles have room for rounding.
  for (const int angle : {90, 180, 270, 30, 135}) {
    settings.doImageRotation = 1, settings.imageRotation = angle;
    const PictureSize turned = RotatedSize(strip, settings);
    const auto [width, height] = SizeOf(ApplyRotation(SolidPicture(200, 150, 24, {0, 0, 0}), settings, kLimit));
    if (angle % 90 == 0) {
      EXPECT_EQ(turned, (PictureSize{width, height})) << angle;
    } else {
      EXPECT_GE(turned.width, width) << angle;
      EXPECT_LE(turned.width, width + 3) << angle;
      EXPECT_GE(turned.height, height) << angle;
      EXPECT_LE(turned.height, height + 3) << angle;
    }
  }
  settings.imageRotation = 90;
  settings.imageRotationType = RotationKind::Advanced;
  EXPECT_EQ(RotatedSize(strip, settings).width, 200);  // keeps the size
  // No value means that resizing is switched off, which differs from a resize to the same size.
  EXPECT_FALSE(ResizedSize(strip, settings));
  // Only the numbers are computed, so no picture of 16000x16000 is allocated. Reaching both sides
  // from 200x150 also shows that the defaults count in pixels and do not keep the aspect ratio.
  settings.doImageResize = 1, settings.imageWidth = settings.imageHeight = 16000;
  const std::optional<PictureSize> grown = ResizedSize(strip, settings);
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->width, 16000);
  EXPECT_EQ(grown->height, 16000);
}

TEST(EditSteps, ResizeTargets) {
  constexpr SizeUnit kPixels = SizeUnit::Pixels, kPercent = SizeUnit::Percent;
  constexpr ResizeKind kAll = ResizeKind::AllImages, kLarge = ResizeKind::LargeImages;
  constexpr ResizeFilter kBicubic = ResizeFilter::Bicubic;
  struct Case {
    const char* name;
    int width, height;  // picture
    int targetW;
    SizeUnit unitW;
    int targetH;
    SizeUnit unitH;
    int keep;
    ResizeKind type;
    ResizeFilter algorithm;
    unsigned expectedW, expectedH;
  };
  const Case cases[] = {
      {"percent", 1001, 500, 50, kPercent, 50, kPercent, 0, kAll, kBicubic, 500, 250},
      {"percent kept", 1001, 500, 50, kPercent, 50, kPercent, 1, kAll, kBicubic, 500, 250},
      {"one side only", 1000, 500, 800, kPixels, 0, kPixels, 1, kAll, kBicubic, 1000, 500},
      {"portrait kept", 600, 900, 800, kPixels, 600, kPixels, 1, kAll, kBicubic, 400, 600},
      {"large images, taller", 640, 700, 800, kPixels, 600, kPixels, 0, kLarge, kBicubic, 800, 600},
      {"large images, smaller", 640, 480, 800, kPixels, 600, kPixels, 0, kLarge, kBicubic, 640, 480},
      {"unknown algorithm", 100, 50, 10, kPixels, 5, kPixels, 0, kAll, static_cast<ResizeFilter>(9), 10, 5},
      {"same size", 100, 50, 100, kPixels, 50, kPixels, 0, kAll, kBicubic, 100, 50},
  };
  for (const Case& c : cases) {
    Settings settings = CommandLineDefaults();
    settings.doImageResize = 1;
    settings.imageWidth = c.targetW, settings.imageWidthUnit = c.unitW;
    settings.imageHeight = c.targetH, settings.imageHeightUnit = c.unitH;
    settings.keepAspectRatio = static_cast<int8_t>(c.keep);
    settings.imageResizeType = c.type;
    settings.imageResizeAlgorithm = c.algorithm;
    const Bitmap resized =
        ApplyResize(SolidPicture(c.width, c.height, 24, {1, 2, 3}), c.width, c.height, settings,
                    kLimit);
    EXPECT_EQ(SizeOf(resized), std::make_pair(c.expectedW, c.expectedH)) << c.name;
  }
}

TEST(EditSteps, ResultsAboveTheLimitAreRefused) {
  Settings settings = CommandLineDefaults();
  settings.doImageRotation = 1, settings.imageRotation = 45;
  const uint64_t limit = 1000 * 1000 * 4;
  // The source is tiny, but its bounding box is not: (4 + 2000) * 0.707 is about 1417 a side, or
  // some 6 million bytes at 24 bits against a limit of 4 million. With a length of 600 the side is
  // about 427 and the result fits.
  EXPECT_EQ(ApplyRotation(SolidPicture(4, 2000, 8, {1, 1, 1}), settings, limit), nullptr);
  EXPECT_NE(ApplyRotation(SolidPicture(4, 600, 8, {1, 1, 1}), settings, limit), nullptr);
  settings.doImageResize = 1, settings.imageWidth = 2000, settings.imageHeight = 2000;
  EXPECT_EQ(ApplyResize(SolidPicture(4, 4, 24, {1, 1, 1}), 4, 4, settings, limit), nullptr);
  // Even at four bytes a pixel this comes to exactly the limit, which is still allowed.
  settings.imageWidth = settings.imageHeight = 1000;
  EXPECT_NE(ApplyResize(SolidPicture(4, 4, 24, {1, 1, 1}), 4, 4, settings, limit), nullptr);
}

TEST(EditSteps, FlipMirrorsInPlace) {
  Settings settings = CommandLineDefaults();
  Bitmap picture = SolidPicture(4, 2, 24, {0, 0, 0});
  RGBQUAD white{255, 255, 255, 0};
  // FreeImage counts rows from the bottom, so row 1 of two is the top one. PixelAt counts from the
  // top, which makes (3, 1) below the bottom right corner, where both flips together must bring
  // the white pixel.
  FreeImage_SetPixelColor(picture.get(), 0, 1, &white);  // top-left
  settings.doImageFlipHorizontal = settings.doImageFlipVertical = 1;
  FIBITMAP* before = picture.get();
  picture = ApplyFlip(std::move(picture), settings);
  // The same pointer shows that the flip worked on the picture itself and made no copy.
  EXPECT_EQ(picture.get(), before);
  EXPECT_EQ(PixelAt(picture.get(), 3, 1)[0], 255);
}

TEST(EditSteps, ColourStepsConvertDepthsAsNeeded) {
  Settings settings = CommandLineDefaults();
  settings.doImageColorCorrection = 1;
  settings.imageInvert = 1;
  // The 1-bit picture has to be brought to 24 bits before its colours can be adjusted.
  const Bitmap inverted = ApplyColorAdjustment(SolidPicture(4, 4, 1, {255, 255, 255}), settings);
  EXPECT_EQ(FreeImage_GetBPP(inverted.get()), 24u);
  EXPECT_EQ(PixelAt(inverted.get(), 0, 0)[0], 0);

  settings.imageInvert = 0;  // neutral: FreeImage does nothing, the picture stays
  const Bitmap neutral = ApplyColorAdjustment(SolidPicture(4, 4, 24, {10, 20, 30}), settings);
  EXPECT_EQ(PixelAt(neutral.get(), 1, 1), (std::array<int, 4>{10, 20, 30, 255}));

  settings.doImageGreyscale = 1;
  EXPECT_EQ(FreeImage_GetBPP(ApplyGreyscale(SolidPicture(4, 4, 32, {1, 2, 3}), settings).get()), 8u);

  settings.doImageThreshold = settings.doImageDither = 1;
  settings.imageThreshold = 128;
  settings.imageDitherAlgorithm = static_cast<DitherAlgorithm>(99);  // falls back to Floyd and Steinberg
  Bitmap picture = ApplyThreshold(SolidPicture(8, 8, 24, {200, 200, 200}), settings);
  EXPECT_EQ(FreeImage_GetBPP(picture.get()), 1u);
  // The picture already has 1 bit, so dithering must leave both its depth and its white pixels
  // alone.
  picture = ApplyDither(std::move(picture), settings);
  EXPECT_EQ(FreeImage_GetBPP(picture.get()), 1u);
  EXPECT_EQ(PixelAt(picture.get(), 3, 3)[0], 255);
}

// Null passes through each step, so a chain can go on after a refused step and test the picture
// once at the end. The angle and sizes are set so that rotation and resize have work to do and do
// not return early for lack of it.
TEST(EditSteps, NoPictureGivesNoPicture) {
  Settings settings = CommandLineDefaults();
  settings.doImageRotation = settings.doImageResize = settings.doImageColorCorrection = 1;
  settings.doImageGreyscale = settings.doImageThreshold = settings.doImageDither = 1;
  settings.imageRotation = 10, settings.imageWidth = settings.imageHeight = 5;
  EXPECT_EQ(ApplyRotation(nullptr, settings, kLimit), nullptr);
  EXPECT_EQ(ApplyResize(nullptr, 5, 5, settings, kLimit), nullptr);
  EXPECT_EQ(ApplyFlip(nullptr, settings), nullptr);
  EXPECT_EQ(ApplyColorAdjustment(nullptr, settings), nullptr);
  EXPECT_EQ(ApplyGreyscale(nullptr, settings), nullptr);
  EXPECT_EQ(ApplyThreshold(nullptr, settings), nullptr);
  EXPECT_EQ(ApplyDither(nullptr, settings), nullptr);
}

}  // namespace
}  // namespace quillmark
