/*
 * Converts generated BMP files twice, once under limits that make the planner choose bands and
 * once under a limit that keeps the picture whole, and demands the same output bytes or the same
 * error text. The builders at the top fill a BmpSpec and return the finished file as a string,
 * which a test writes to a temporary folder. Each run prepares a JobSetup, sets its band limits,
 * checks what PlanPicture decides and then calls ConvertFile. The check of the plan matters: if
 * both runs went the same way, equal results would prove nothing about bands.
 */
#include "engine/conversion.h"
#include "engine/picture_plan.h"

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

// A negative height makes the file top-down; the row generator needs a count of rows, so it gets
// the absolute value. The fixed seeds give the same picture on each run.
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

// Takes the palette as raw bytes, four to an entry, for cases where the colours themselves matter
// and random ones would not do.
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

// Entry i holds i in blue, green and red and 0 in the reserved byte, so an index is its own grey
// level; 256 entries make 1024 bytes.
std::vector<uint8_t> GreyRamp() {
  std::vector<uint8_t> palette;
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  return palette;
}

// Encoded and literal runs, now and then a jump over a few rows, and the
// end of the picture a few rows below its top: the rows of such a picture
// are found only by reading those before them.
std::string RleBmp(int width, int height, uint16_t bits) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bits;
  // In a BMP header 1 stands for RLE8 and 2 for RLE4.
  spec.compression = bits == 8 ? 1 : 2;
  spec.palette = test::RandomPalette(1 << bits, 4, 6);
  std::vector<uint8_t>& out = spec.pixels;
  // The remainder keeps each index inside the palette, and for 4 bits inside half a byte, which
  // the packing below relies on.
  const auto index = [bits](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % (1 << bits)); };
  for (int y = 0; y < height - 3; ++y) {
    int x = 0;
    // The jump goes 3 pixels right and 4 rows up, and x and y must follow it or the indexes would
    // belong to another place. From row 5 it lands on row 9 at column 3, so rows 5 to 8 get no
    // pixels at all.
    if (y % 11 == 5) {
      out.insert(out.end(), {0, 2, 3, 4});
      x = 3, y += 4;
    }
    while (x < width) {
      // At width 37 a row starts with an encoded run of 5, goes on with literal runs of 6 from
      // columns 5, 11, 17, 23 and 29, and ends at column 35 with 2 pixels, too few for a literal
      // run.
      const int count = std::min(x % 3 == 2 ? 6 : 5, width - x);
      // A literal run needs at least 3 pixels: after a zero byte, the counts 0, 1 and 2 mean end
      // of line, end of picture and jump.
      if (count >= 3 && x % 3 == 2) {
        out.insert(out.end(), {0, static_cast<uint8_t>(count)});
        std::vector<uint8_t> run;
        for (int i = 0; i < count; ++i) {
          // RLE8 takes a byte for each pixel. RLE4 packs two, the first in the high half, so an
          // odd count leaves the last low half zero.
          if (bits == 8) run.push_back(index(x + i, y));
          else if (i % 2 == 0) run.push_back(static_cast<uint8_t>(index(x + i, y) << 4));
          else run.back() |= index(x + i, y);
        }
        // Literal runs are padded to an even number of bytes. Six RLE4 pixels take 3 bytes and so
        // need one more; without it the reader would take the next code from the wrong byte.
        if (run.size() % 2 == 1) run.push_back(0);
        out.insert(out.end(), run.begin(), run.end());
      } else {
        // An RLE4 run alternates between the two halves of its byte, so a run of 5 shows the first
        // index three times and the second twice.
        const uint8_t value = bits == 8 ? index(x, y) : static_cast<uint8_t>(index(x, y) << 4 | index(x + 1, y));
        out.insert(out.end(), {static_cast<uint8_t>(count), value});
      }
      x += count;
    }
    out.insert(out.end(), {0, 0});
  }
  out.insert(out.end(), {0, 1});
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
  // The last field says whether the layout can go in bands; a plan must choose bands just when
  // this and the chain's own flag are both true.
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
      {"2 bits", Bmp(kWidth, kHeight, 2, 0, {}, 4), true},
      {"1 bit", Bmp(kWidth, kHeight, 1, 0, {}, 2), true},
      {"1 bit, white first", PaletteBmp(kWidth, kHeight, 1, {255, 255, 255, 0, 0, 0, 0, 0}), true},
      {"8-bit grey ramp", PaletteBmp(kWidth, kHeight, 8, GreyRamp()), true},
      // Tall enough for the jumps to cross the steps of rows its index notes.
      {"RLE8", RleBmp(kWidth, 3 * kHeight, 8), true},
      {"RLE4", RleBmp(kWidth, 3 * kHeight, 4), true},
  };
  const struct {
    const char* name;
    // Applied to fresh default settings for each picture, so no chain inherits what another one
    // turned on.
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
         // The capture is by reference; markPicture is declared before the table and so outlives
         // the functions in it.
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
      // Indexed by the loop's bool: 0 holds the whole conversion, 1 the banded one.
      std::string outputs[2];
      for (const bool banded : {false, true}) {
        const std::string output = folder / (banded ? "banded/" : "whole/");
        std::filesystem::create_directories(output);
        JobSetup setup = test::PreparedSetup(settings, output);
        // A first limit of 0 lets even this small picture go in bands, while UINT64_MAX keeps it
        // whole. The second is 37 x 4 x 7 = 1036 bytes, room for seven rows at four bytes a pixel.
        setup.bands = banded ? BandLimits{0, kWidth * 4 * 7} : BandLimits{UINT64_MAX};
        EXPECT_EQ(PlanPicture(settings, setup, BmpFile(input)).bands, banded && picture.bands && chain.bands);
        FileValues file;
        file.inputFile = input;
        std::string error;
        ASSERT_TRUE(ConvertFile({settings, setup, registry, {}}, InputList{}, file, error)) << error;
        // ConvertFile fills in outputPath, and the file must be read before its folder is removed
        // below.
        outputs[banded] = test::ReadFile(file.outputPath);
        std::filesystem::remove_all(output);
      }
      // Two empty files would also be equal, so the first must hold something.
      EXPECT_FALSE(outputs[0].empty());
      // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
      EXPECT_TRUE(outputs[0] == outputs[1]);
    }
  }
}

// A file cut short fails as the whole-picture reader fails, with nothing
// left in the output folder.
TEST(BandedConversion, ATruncatedFileFailsAsWhole) {
  const test::TempFolder folder;
  // One picture whose rows lie at computable places and one whose rows must be read in order. A
  // 24-bit row of 40 pixels takes 120 bytes, so the cut leaves 20 bytes of the last row; the RLE8
  // file loses its end marker and nearly all of its last two written rows.
  for (const std::string& bytes : {Bmp(40, 40, 24), RleBmp(40, 40, 8)}) {
    const std::string input = folder.Write("cut.bmp", bytes.substr(0, bytes.size() - 100));
    Settings settings;
    ApplyDefaultSettings(settings, true, Edition{}, {});
    const std::string output = folder / "out/";
    std::filesystem::create_directories(output);
    std::string errors[2];
    for (const bool banded : {false, true}) {
      JobSetup setup = test::PreparedSetup(settings, output);
      setup.bands = banded ? BandLimits{0, 40 * 4 * 8} : BandLimits{UINT64_MAX};
      // Fatal, because two runs on the same path would give the same error whatever the other path
      // does.
      ASSERT_EQ(PlanPicture(settings, setup, BmpFile(input)).bands, banded);
      FileValues file;
      file.inputFile = input;
      EXPECT_FALSE(ConvertFile({settings, setup, BuildFormatRegistry(), {}}, InputList{}, file, errors[banded]));
      // The folder is shared by both runs, so a leftover from the first would show here as well as
      // one from the second.
      EXPECT_TRUE(std::filesystem::is_empty(output));
    }
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(errors[1], errors[0]);
  }
}

// Pictures taller or wider than a drawing surface: the frame is drawn in
// tiles on both paths, and the two give the same bytes.
TEST(BandedConversion, TallAndWidePicturesGiveTheBytesOfTheWholePicture) {
  const test::TempFolder folder;
  const FormatRegistry registry = BuildFormatRegistry();
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  // At this low opacity the picture shows through the frame, so the result depends on the rows
  // beneath it too.
  settings.doFrame = FrameKind::Solid, settings.solidOpacity = 35;
  settings.solidLeft = 20, settings.solidTop = 18, settings.solidRight = 11, settings.solidBottom = 11;
  for (const auto& [width, height] : {std::pair{300, 40000}, std::pair{40000, 300}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const std::string input = folder.Write("in.bmp", Bmp(width, height, 24));
    std::string outputs[2];
    for (const bool banded : {false, true}) {
      const std::string output = folder / (banded ? "banded/" : "whole/");
      std::filesystem::create_directories(output);
      JobSetup setup = test::PreparedSetup(settings, output);
      // The braces refuse to narrow a non-constant int, hence the cast. The limit has room for 997
      // rows at four bytes a pixel; 40000 rows are 40 times that and 120 over, so the last band is
      // a short one.
      setup.bands = banded ? BandLimits{0, uint64_t(width) * 4 * 997} : BandLimits{UINT64_MAX};
      ASSERT_EQ(PlanPicture(settings, setup, BmpFile(input)).bands, banded);
      FileValues file;
      file.inputFile = input;
      std::string error;
      ASSERT_TRUE(ConvertFile({settings, setup, registry, {}}, InputList{}, file, error)) << error;
      outputs[banded] = test::ReadFile(file.outputPath);
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
  }
}

}  // namespace
}  // namespace quillmark
