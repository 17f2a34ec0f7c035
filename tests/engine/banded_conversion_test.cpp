#include "engine/banded_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

using test::BmpSpec;

std::string Bmp(int width, int height, uint16_t bits, uint32_t compression = 0, std::vector<uint32_t> masks = {},
                int paletteEntries = 0) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bits;
  spec.compression = compression;
  spec.trailingMasks = std::move(masks);
  if (paletteEntries > 0) spec.palette = test::RandomPalette(paletteEntries, 4, 5);
  spec.pixels = test::RandomRows(width, std::abs(height), bits, 11);
  const std::vector<uint8_t> bytes = test::BuildBmp(spec);
  return {bytes.begin(), bytes.end()};
}

std::string PaletteBmp(int width, int height, uint16_t bits, std::vector<uint8_t> palette) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bits;
  spec.palette = std::move(palette);
  spec.pixels = test::RandomRows(width, std::abs(height), bits, 12);
  const std::vector<uint8_t> bytes = test::BuildBmp(spec);
  return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> GreyRamp() {
  std::vector<uint8_t> palette;
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  return palette;
}

// Runs of up to 5 pixels, each row ended, then the end of the picture.
std::string Rle8Bmp(int width, int height) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = 8;
  spec.compression = 1;
  spec.palette = test::RandomPalette(256, 4, 6);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 5) {
      spec.pixels.push_back(static_cast<uint8_t>(std::min(5, width - x)));
      spec.pixels.push_back(static_cast<uint8_t>(x * 7 + y * 13));
    }
    spec.pixels.insert(spec.pixels.end(), {0, 0});
  }
  spec.pixels.insert(spec.pixels.end(), {0, 1});
  const std::vector<uint8_t> bytes = test::BuildBmp(spec);
  return {bytes.begin(), bytes.end()};
}

// A picture converted in bands of a few rows gives the bytes of the whole
// picture, for every BMP layout that converts in bands and every chain
// that may; the others convert whole.
TEST(BandedConversion, GivesTheBytesOfTheWholePicture) {
  constexpr int kWidth = 37, kHeight = 50;  // rows padded, a last band shorter than the others
  const test::TempFolder folder;
  const std::string markPicture = folder.Write("mark.bmp", test::RandomBmp(9, 20, 4));
  const struct {
    const char* name;
    std::string bytes;
    bool bands;
  } pictures[] = {
      {"24 bits, bottom-up", Bmp(kWidth, kHeight, 24), true},
      {"24 bits, top-down", Bmp(kWidth, -kHeight, 24), true},
      {"32 bits", Bmp(kWidth, kHeight, 32), true},
      {"16 bits, 5-5-5", Bmp(kWidth, kHeight, 16), true},
      {"16 bits, 5-6-5 fields, top-down", Bmp(kWidth, -kHeight, 16, 3, {0xF800, 0x07E0, 0x001F}), true},
      {"32 bits, other fields", Bmp(kWidth, kHeight, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}), true},
      {"8-bit palette", Bmp(kWidth, kHeight, 8, 0, {}, 256), true},
      {"4-bit palette, top-down", Bmp(kWidth, -kHeight, 4, 0, {}, 16), true},
      {"1 bit", Bmp(kWidth, kHeight, 1, 0, {}, 2), true},
      {"1 bit, white first", PaletteBmp(kWidth, kHeight, 1, {255, 255, 255, 0, 0, 0, 0, 0}), true},
      {"8-bit grey ramp", PaletteBmp(kWidth, kHeight, 8, GreyRamp()), true},
      {"RLE8", Rle8Bmp(kWidth, kHeight), false},
  };
  const struct {
    const char* name;
    std::function<void(Settings&)> change;
    bool bands;
  } chains[] = {
      {"plain", [](Settings&) {}, true},
      {"flips", [](Settings& s) { s.doImageFlipHorizontal = 1, s.doImageFlipVertical = 1; }, true},
      {"vertical flip, colour",
       [](Settings& s) {
         s.doImageFlipVertical = 1, s.doImageColorCorrection = 1, s.imageBrightness = 20, s.imageContrast = -10;
         s.imageGamma = 1.4f, s.imageInvert = 1;
       },
       true},
      {"greyscale, baseline without headers, 4:2:0",
       [](Settings& s) {
         s.doImageGreyscale = 1, s.jpgSaveAs = JpegEncoding::BaselineSimple, s.jpgChroma = ChromaSubsampling::Medium;
       },
       true},
      {"threshold", [](Settings& s) { s.doImageThreshold = 1, s.imageThreshold = 100; }, true},
      {"rotation", [](Settings& s) { s.doImageRotation = 1, s.imageRotation = 90; }, false},
      {"frame, half opaque, with a vertical flip",
       [](Settings& s) {
         s.doFrame = FrameKind::Solid, s.solidLeft = 5, s.solidTop = 9, s.solidRight = 3, s.solidBottom = 12;
         s.solidTopColor = "FF0000", s.solidLeftColor = "00FF00", s.solidOpacity = 128, s.doImageFlipVertical = 1;
       },
       true},
      {"text watermark with its size in it, placed across bands",
       [](Settings& s) {
         s.doWatermark = WatermarkKind::Text, s.text = "%width%%eol%%bpp%", s.fontSize = 9;
         s.textPosition = Position::MiddleCenter, s.backOpacity = 120, s.textRotation = 30;
       },
       true},
      {"picture watermark",
       [&](Settings& s) {
         s.doWatermark = WatermarkKind::Image, s.image = markPicture, s.imageOpacity = 150;
         s.imagePosition = Position::MiddleLeft;
       },
       true},
      {"a watermark that does not fit",
       [](Settings& s) { s.doWatermark = WatermarkKind::Text, s.text = "A long line of text", s.fontSize = 40; },
       true},
      {"progressive", [](Settings& s) { s.jpgSaveAs = JpegEncoding::Progressive; }, false},
  };
  const FormatRegistry registry = BuildFormatRegistry();
  for (const auto& picture : pictures) {
    const std::string input = folder.Write("in.bmp", picture.bytes);
    for (const auto& chain : chains) {
      SCOPED_TRACE(std::string(picture.name) + ", " + chain.name);
      Settings settings;
      ApplyDefaultSettings(settings, true, Edition{}, {});
      chain.change(settings);
      std::string outputs[2];
      for (const bool banded : {false, true}) {
        const std::string output = folder / (banded ? "banded/" : "whole/");
        std::filesystem::create_directories(output);
        JobSetup setup = test::PreparedSetup(settings, output);
        setup.bands = banded ? BandLimits{0, kWidth * 4 * 7} : BandLimits{UINT64_MAX};
        EXPECT_EQ(ConvertsInBands(settings, setup, BmpFile(input)), banded && picture.bands && chain.bands);
        FileValues file;
        file.inputFile = input;
        std::string error;
        ASSERT_TRUE(ConvertFile(settings, setup, InputList{}, registry, {}, file, error)) << error;
        outputs[banded] = test::ReadFile(file.outputPath);
        std::filesystem::remove_all(output);
      }
      EXPECT_FALSE(outputs[0].empty());
      EXPECT_TRUE(outputs[0] == outputs[1]);
    }
  }
}

// A file cut short fails as the whole-picture reader fails, with nothing
// left in the output folder.
TEST(BandedConversion, ATruncatedFileFailsAsWhole) {
  const test::TempFolder folder;
  const std::string bytes = Bmp(40, 40, 24);
  const std::string input = folder.Write("cut.bmp", bytes.substr(0, bytes.size() - 100));
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  const std::string output = folder / "out/";
  std::filesystem::create_directories(output);
  JobSetup setup = test::PreparedSetup(settings, output);
  setup.bands = {0, 40 * 4 * 8};
  FileValues file;
  file.inputFile = input;
  std::string error;
  EXPECT_FALSE(ConvertFile(settings, setup, InputList{}, BuildFormatRegistry(), {}, file, error));
  EXPECT_EQ(error, "truncated pixel data");
  EXPECT_TRUE(std::filesystem::is_empty(output));
}

}  // namespace
}  // namespace quillmark
