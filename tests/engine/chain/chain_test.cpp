#include "engine/chain/chain.h"
#include "engine/chain/conversion.h"
#include "engine/job/input_files.h"
#include "engine/job/job_runner.h"
#include "engine/chain/picture_sink.h"
#include "engine/formats/save_options.h"
#include "engine/chain/picture_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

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

// Encoded and literal runs, now and then a jump over a few rows, and the
// end of the picture a few rows below its top: the rows of such a picture
// are found only by reading those before them.
std::string RleBmp(int width, int height, uint16_t bits) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bits;
  spec.compression = bits == 8 ? 1 : 2;
  spec.palette = test::RandomPalette(1 << bits, 4, 6);
  std::vector<uint8_t>& out = spec.pixels;
  const auto index = [bits](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % (1 << bits)); };
  for (int y = 0; y < height - 3; ++y) {
    int x = 0;
    if (y % 11 == 5) {
      out.insert(out.end(), {0, 2, 3, 4});
      x = 3, y += 4;
    }
    while (x < width) {
      const int count = std::min(x % 3 == 2 ? 6 : 5, width - x);
      if (count >= 3 && x % 3 == 2) {
        out.insert(out.end(), {0, static_cast<uint8_t>(count)});
        std::vector<uint8_t> run;
        for (int i = 0; i < count; ++i) {
          if (bits == 8) run.push_back(index(x + i, y));
          else if (i % 2 == 0) run.push_back(static_cast<uint8_t>(index(x + i, y) << 4));
          else run.back() |= index(x + i, y);
        }
        if (run.size() % 2 == 1) run.push_back(0);
        out.insert(out.end(), run.begin(), run.end());
      } else {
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

constexpr int kWidth = 37, kHeight = 50;  // rows padded, a last band shorter than the others

struct Layout {
  const char* name;
  std::string bytes;
};

// A picture of every BMP layout.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"24 bits, bottom-up", Bmp(kWidth, kHeight, 24)},
      {"24 bits, top-down", Bmp(kWidth, -kHeight, 24)},
      {"32 bits", Bmp(kWidth, kHeight, 32)},
      {"16 bits, 5-5-5", Bmp(kWidth, kHeight, 16)},
      {"16 bits, 5-6-5 fields, top-down", Bmp(kWidth, -kHeight, 16, 3, {0xF800, 0x07E0, 0x001F})},
      {"32 bits, other fields", Bmp(kWidth, kHeight, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF})},
      {"8-bit palette", Bmp(kWidth, kHeight, 8, 0, {}, 256)},
      {"4-bit palette, top-down", Bmp(kWidth, -kHeight, 4, 0, {}, 16)},
      {"2 bits", Bmp(kWidth, kHeight, 2, 0, {}, 4)},
      {"1 bit", Bmp(kWidth, kHeight, 1, 0, {}, 2)},
      {"1 bit, white first", PaletteBmp(kWidth, kHeight, 1, {255, 255, 255, 0, 0, 0, 0, 0})},
      {"8-bit grey ramp", PaletteBmp(kWidth, kHeight, 8, GreyRamp())},
      // Tall enough for the jumps to cross the steps of rows its index notes.
      {"RLE8", RleBmp(kWidth, 3 * kHeight, 8)},
      {"RLE4", RleBmp(kWidth, 3 * kHeight, 4)},
  };
  return layouts;
}

// What turns each step of the chain on, by its name, one way or several.
// A step the chain gains must be given here, or the test below fails: a
// step it does not know would otherwise go untested in bands.
using Change = std::function<void(Settings&, JobSetup&)>;
struct Variant {
  const char* name;
  Change change;
};

// Every filter down and up, and a side alone each way; the upward ones
// also upside down, whose bands come bottom first.
std::vector<Variant> ResizeVariants() {
  std::vector<Variant> variants;
  const ResizeFilter filters[] = {ResizeFilter::Box,    ResizeFilter::Bilinear,   ResizeFilter::BSpline,
                                  ResizeFilter::Bicubic, ResizeFilter::CatmullRom, ResizeFilter::Lanczos};
  struct Target {
    const char* name;
    int width, height;
    SizeUnit heightUnit;
    bool upsideDown;
  };
  constexpr Target kTargets[] = {{"to 20 x 30", 20, 30, SizeUnit::Pixels, false},
                                 {"to 53 x 71, upside down", 53, 71, SizeUnit::Pixels, true},
                                 {"to 16 wide", 16, 100, SizeUnit::Percent, false},
                                 {"to 90 wide", 90, 100, SizeUnit::Percent, false}};
  for (const ResizeFilter filter : filters) {
    for (const Target& target : kTargets) {
      variants.push_back({target.name, [filter, target](Settings& s, JobSetup&) {
                            s.doImageResize = 1, s.keepAspectRatio = 0, s.imageResizeAlgorithm = filter;
                            s.imageWidth = target.width, s.imageHeight = target.height;
                            s.imageHeightUnit = target.heightUnit, s.doImageFlipVertical = target.upsideDown;
                          }});
    }
  }
  variants.push_back({"to 37 x 17", [](Settings& s, JobSetup&) {
                        s.doImageResize = 1, s.keepAspectRatio = 0, s.imageWidth = 100, s.imageWidthUnit = SizeUnit::Percent;
                        s.imageHeight = 17;
                      }});
  return variants;
}

// Every dither, and the error diffusion also upside down: its bands come
// top first there, and it wants them bottom first.
std::vector<Variant> DitherVariants() {
  std::vector<Variant> variants;
  const DitherAlgorithm algorithms[] = {DitherAlgorithm::FloydSteinberg, DitherAlgorithm::Bayer4,
                                        DitherAlgorithm::Bayer8,         DitherAlgorithm::Bayer16,
                                        DitherAlgorithm::Cluster6,       DitherAlgorithm::Cluster8,
                                        DitherAlgorithm::Cluster16};
  for (const DitherAlgorithm algorithm : algorithms) {
    variants.push_back({"a dither", [algorithm](Settings& s, JobSetup&) {
                          s.doImageDither = 1, s.imageDitherAlgorithm = algorithm;
                        }});
  }
  variants.push_back({"error diffusion upside down", [](Settings& s, JobSetup&) {
                        s.doImageDither = 1, s.doImageFlipVertical = 1;
                      }});
  return variants;
}

std::map<std::string_view, std::vector<Variant>> StepSettings(const std::string& markPicture) {
  const Change plain = [](Settings&, JobSetup&) {};
  return {
      {"rotation",
       {{"a quarter turn to the left", [](Settings& s, JobSetup&) { s.doImageRotation = 1, s.imageRotation = 90; }},
        {"half a turn", [](Settings& s, JobSetup&) { s.doImageRotation = 1, s.imageRotation = 180; }},
        {"a quarter turn to the right, flipped both ways",
         [](Settings& s, JobSetup&) {
           s.doImageRotation = 1, s.imageRotation = 270, s.doImageFlipHorizontal = 1, s.doImageFlipVertical = 1;
         }},
        {"by 30 degrees", [](Settings& s, JobSetup&) { s.doImageRotation = 1, s.imageRotation = 30; }},
        {"advanced", [](Settings& s, JobSetup&) {
           s.doImageRotation = 1, s.imageRotation = 90, s.imageRotationType = RotationKind::Advanced;
         }}}},
      {"resize", ResizeVariants()},
      {"output size", {{"always", plain}}},
      {"flip",
       {{"both ways", [](Settings& s, JobSetup&) { s.doImageFlipHorizontal = 1, s.doImageFlipVertical = 1; }},
        {"upside down", [](Settings& s, JobSetup&) { s.doImageFlipVertical = 1; }}}},
      {"colour adjustment",
       {{"all four", [](Settings& s, JobSetup&) {
          s.doImageColorCorrection = 1, s.imageBrightness = 20, s.imageContrast = -10, s.imageGamma = 1.4f;
          s.imageInvert = 1;
        }}}},
      {"greyscale",
       {{"baseline without headers, 4:2:0", [](Settings& s, JobSetup& j) {
          s.doImageGreyscale = 1;
          j.save.jpeg.encoding = JpegEncoding::BaselineSimple, j.save.jpeg.subsampling = ChromaSubsampling::Medium;
        }}}},
      {"threshold", {{"at 100", [](Settings& s, JobSetup&) { s.doImageThreshold = 1, s.imageThreshold = 100; }}}},
      {"dither", DitherVariants()},
      {"frame",
       {{"half opaque", [](Settings& s, JobSetup&) {
          s.doFrame = FrameKind::Solid, s.solidLeft = 5, s.solidTop = 9, s.solidRight = 3, s.solidBottom = 12;
          s.solidTopColor = "FF0000", s.solidLeftColor = "00FF00", s.solidOpacity = 128;
        }}}},
      {"colour for the watermark",
       {{"a text", [](Settings& s, JobSetup&) { s.doWatermark = WatermarkKind::Text, s.text = "Q", s.fontSize = 9; }}}},
      {"output depth", {{"always", plain}}},
      {"watermark",
       {{"text with its size in it, placed across bands",
         [](Settings& s, JobSetup&) {
           s.doWatermark = WatermarkKind::Text, s.text = "%width%%eol%%bpp%", s.fontSize = 9;
           s.textPosition = Position::MiddleCenter, s.backOpacity = 120, s.textRotation = 30;
         }},
        {"picture",
         [markPicture](Settings& s, JobSetup&) {
           s.doWatermark = WatermarkKind::Image, s.image = markPicture, s.imageOpacity = 150;
           s.imagePosition = Position::MiddleLeft;
         }},
        {"a text that does not fit",
         [](Settings& s, JobSetup&) { s.doWatermark = WatermarkKind::Text, s.text = "A long line", s.fontSize = 40; }}}},
      {"bit depth", {{"automatic", plain}, {"progressive", [](Settings&, JobSetup& j) {
         j.save.jpeg.encoding = JpegEncoding::Progressive;
       }}}},
      {"bit depth of the whole picture",
       {{"a PNG of 256 colours", [](Settings& s, JobSetup& j) {
          j.conversion = "png", j.formatNumber = FIF_PNG, j.bitDepth = 8, j.autoBitDepth = false;
          j.save = SaveOptionsFor(s, "png");
        }}}},
  };
}

// Converts the input whole and in bands of seven rows, on one thread and
// on seven, with the settings and the change: the same bytes, or, where
// the picture does not band, only the whole conversion. Says whether it
// banded.
bool SameBytesWholeAndInBands(const test::TempFolder& folder, const std::string& input, Settings settings,
                              const Change& change) {
  const FormatRegistry registry = BuildFormatRegistry();
  JobSetup probe;
  change(settings, probe);
  std::string outputs[3];
  bool banded = false;
  for (const int run : {0, 1, 2}) {
    const bool inBands = run > 0;
    const std::string output = folder / (inBands ? "banded/" : "whole/");
    std::filesystem::create_directories(output);
    JobSetup setup = test::PreparedSetup(settings, output);
    change(settings, setup);
    setup.bands = inBands ? BandLimits{0, kWidth * 4 * 7, kWidth * 4 * 7} : BandLimits{UINT64_MAX};
    if (inBands) banded = PlanPicture(settings, setup, BmpFile(input)).bands;
    if (run == 2 && !banded) break;
    FileValues file;
    file.inputFile = input;
    std::string error;
    EXPECT_TRUE(ConvertFile({settings, setup, registry, {}, {}, run == 2 ? 7u : 1u}, InputList{}, file, error))
        << error;
    outputs[run] = test::ReadFile(file.outputPath);
    std::filesystem::remove_all(output);
  }
  EXPECT_FALSE(outputs[0].empty());
  EXPECT_TRUE(outputs[0] == outputs[1]);
  if (banded) {
    EXPECT_TRUE(outputs[0] == outputs[2]) << "on seven threads";
  }
  return banded;
}

// Whether a step goes in bands with those settings: it reaches rows, or
// streams.
bool GoesInBands(const ChainStep& step, const Settings& settings) {
  return step.reach == Reach::Rows || (step.streams && step.streams(settings));
}

// Every step of the chain, alone and then with all the others that go in
// bands, on every BMP layout: a picture converted in bands of a few rows
// gives the bytes of the whole picture, and only a chain of steps that
// reach rows or stream, with an encoder that streams, goes in bands.
TEST(Chain, EveryStepGivesTheBytesOfTheWholePictureInBands) {
  const test::TempFolder folder;
  const std::string markPicture = folder.Write("mark.bmp", test::RandomBmp(9, 20, 4));
  const std::map<std::string_view, std::vector<Variant>> steps = StepSettings(markPicture);
  Settings defaults;
  ApplyDefaultSettings(defaults, true, Edition{}, {});
  std::vector<Change> rowSteps;
  for (const ChainStep& step : ChainSteps()) {
    const auto known = steps.find(step.name);
    if (known == steps.end()) {
      ADD_FAILURE() << "no settings turn the step \"" << step.name << "\" on";
      continue;
    }
    for (const Variant& variant : known->second) {
      Settings settings = defaults;
      JobSetup setup = test::PreparedSetup(defaults, folder.Path() + "/");
      variant.change(settings, setup);
      EXPECT_TRUE(step.on(settings, setup, {kWidth, kHeight})) << step.name << ": " << variant.name;
      const bool streams = OutputStreams(setup);
      if (GoesInBands(step, settings) && streams && !settings.doImageFlipVertical) rowSteps.push_back(variant.change);
      for (const auto& picture : Layouts()) {
        SCOPED_TRACE(std::string(step.name) + ", " + variant.name + ", " + picture.name);
        const std::string input = folder.Write("in.bmp", picture.bytes);
        const bool banded = SameBytesWholeAndInBands(folder, input, settings, variant.change);
        EXPECT_EQ(banded, GoesInBands(step, settings) && streams);
      }
    }
  }
  const Change all = [&rowSteps](Settings& s, JobSetup& j) {
    for (const Change& change : rowSteps) change(s, j);
    s.doImageFlipVertical = 1;
  };
  for (const auto& picture : Layouts()) {
    SCOPED_TRACE(std::string("every step that reaches rows, ") + picture.name);
    const std::string input = folder.Write("in.bmp", picture.bytes);
    EXPECT_TRUE(SameBytesWholeAndInBands(folder, input, defaults, all));
  }
}

// Colour adjustment acts on a 16-bit picture of every layout as on its
// 24-bit twin, the same colours in 24 bits: FreeImage's adjustment refuses
// 16 bits, which left such pictures unchanged.
TEST(Chain, ColourAdjustmentActsOnSixteenBitPicturesAsOnTheirTwins) {
  const test::TempFolder folder;
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  settings.doImageColorCorrection = 1, settings.imageInvert = 1, settings.imageBrightness = 20;
  settings.imageGamma = 1.3f;
  const FormatRegistry registry = BuildFormatRegistry();
  const std::pair<const char*, std::string> layouts[] = {
      {"5-5-5", Bmp(kWidth, kHeight, 16)},
      {"5-6-5 fields", Bmp(kWidth, kHeight, 16, 3, {0xF800, 0x07E0, 0x001F})},
      {"4-4-4 fields", Bmp(kWidth, -kHeight, 16, 3, {0x0F00, 0x00F0, 0x000F})},
  };
  for (const auto& [name, bytes] : layouts) {
    SCOPED_TRACE(name);
    const std::string sixteen = folder.Write("sixteen.bmp", bytes);
    const Bitmap read = ReadBmpFile(sixteen).bitmap;
    ASSERT_TRUE(read);
    const Bitmap colour(FreeImage_ConvertTo24Bits(read.get()));
    const std::string twin = folder / "twin.bmp";
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, colour.get(), twin.c_str(), 0));
    std::string outputs[2];
    for (const std::string& input : {sixteen, twin}) {
      const JobSetup setup = test::PreparedSetup(settings, folder / "");
      FileValues file;
      file.inputFile = input;
      std::string error;
      ASSERT_TRUE(ConvertFile({settings, setup, registry, {}}, InputList{}, file, error)) << error;
      outputs[input == twin] = test::ReadFile(file.outputPath);
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_TRUE(outputs[0] == outputs[1]);
  }
}

// A file cut short fails as the whole-picture reader fails, with nothing
// left in the output folder.
TEST(Chain, ATruncatedFileFailsAsWhole) {
  const test::TempFolder folder;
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
      ASSERT_EQ(PlanPicture(settings, setup, BmpFile(input)).bands, banded);
      FileValues file;
      file.inputFile = input;
      EXPECT_FALSE(ConvertFile({settings, setup, BuildFormatRegistry(), {}}, InputList{}, file, errors[banded]));
      EXPECT_TRUE(std::filesystem::is_empty(output));
    }
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(errors[1], errors[0]);
  }
}

// Pictures taller or wider than a drawing surface: the frame is drawn in
// tiles on both paths, and the two give the same bytes.
TEST(Chain, TallAndWidePicturesGiveTheBytesOfTheWholePicture) {
  const test::TempFolder folder;
  const FormatRegistry registry = BuildFormatRegistry();
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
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

// Converts the input with the steps of one picture on `threads` threads,
// whole or in bands of some 300 rows; the file's bytes.
std::string ConvertedOnThreads(const test::TempFolder& folder, const std::string& input, Settings settings,
                               const Change& change, unsigned threads, bool inBands) {
  const std::string output = folder / "threads/";
  std::filesystem::create_directories(output);
  JobSetup probe;
  change(settings, probe);
  JobSetup setup = test::PreparedSetup(settings, output);
  change(settings, setup);
  setup.bands = inBands ? BandLimits{0, 1000 * 4 * 300, 1000 * 4 * 300} : BandLimits{UINT64_MAX};
  FileValues file;
  file.inputFile = input;
  std::string error;
  ConversionContext context{settings, setup, BuildFormatRegistry(), {}};
  context.threads = threads;
  EXPECT_TRUE(ConvertFile(context, InputList{}, file, error)) << error;
  std::string bytes = test::ReadFile(file.outputPath);
  std::filesystem::remove_all(output);
  return bytes;
}

// A big picture's steps on several threads give the bytes of one thread:
// every step of the chain, the resize filters up and down and the quarter
// turns, on the depths the steps cut into strips, whole and in bands.
TEST(Chain, ThePictureOfOneThreadOnMany) {
  const test::TempFolder folder;
  const std::string markPicture = folder.Write("mark.bmp", test::RandomBmp(90, 200, 24));
  std::vector<Variant> steps;
  for (const auto& [name, stepVariants] : StepSettings(markPicture)) {
    steps.insert(steps.end(), stepVariants.begin(), stepVariants.end());
  }
  // The steps that change the size, on every depth they cut.
  std::vector<Variant> sizes;
  for (const auto& [name, percent, filter] :
       {std::tuple{"halved, bicubic", 50, ResizeFilter::Bicubic}, {"up a half, Lanczos", 150, ResizeFilter::Lanczos},
        {"a third, box", 33, ResizeFilter::Box}, {"up a tenth, bilinear", 110, ResizeFilter::Bilinear}}) {
    sizes.push_back({name, [percent, filter](Settings& s, JobSetup&) {
                       s.doImageResize = 1, s.imageWidth = s.imageHeight = percent;
                       s.imageWidthUnit = s.imageHeightUnit = SizeUnit::Percent, s.imageResizeAlgorithm = filter;
                     }});
  }
  sizes.push_back({"narrower, as tall", [](Settings& s, JobSetup&) {
                     s.doImageResize = 1, s.imageWidth = 700, s.imageHeight = 1001, s.keepAspectRatio = 0;
                   }});
  for (const auto& [name, angle] : {std::pair{"a turn left", 90}, {"a half turn", 180}, {"a turn right", 270}}) {
    sizes.push_back({name, [angle](Settings& s, JobSetup&) { s.doImageRotation = 1, s.imageRotation = angle; }});
  }
  Settings defaults;
  ApplyDefaultSettings(defaults, true, Edition{}, {});
  const struct {
    const char* name;
    std::string bytes;
    bool everyStep;
  } pictures[] = {
      {"24 bits", Bmp(1000, 1001, 24), true},
      {"32 bits", Bmp(1001, 1000, 32), false},
      {"8-bit palette", Bmp(1000, 1001, 8, 0, {}, 256), true},
      {"8-bit grey", PaletteBmp(1000, 1001, 8, GreyRamp()), false},
      {"16 bits", Bmp(1000, 1001, 16), false},
  };
  for (const auto& picture : pictures) {
    const std::string input = folder.Write("in.bmp", picture.bytes);
    std::vector<Variant> variants = sizes;
    if (picture.everyStep) variants.insert(variants.end(), steps.begin(), steps.end());
    for (const Variant& variant : variants) {
      SCOPED_TRACE(std::string(picture.name) + ", " + variant.name);
      const std::string one = ConvertedOnThreads(folder, input, defaults, variant.change, 1, false);
      ASSERT_FALSE(one.empty());
      for (const unsigned threads : {2u, 7u}) {
        EXPECT_TRUE(ConvertedOnThreads(folder, input, defaults, variant.change, threads, false) == one) << threads;
      }
    }
  }
  // Bands of rows are cut into strips too, and the bands of a resize or a
  // turn are made on many threads.
  const std::string input = folder.Write("in.bmp", pictures[0].bytes);
  const std::map<std::string_view, std::vector<Variant>> byName = StepSettings(markPicture);
  std::vector<Variant> banded = sizes;
  for (const char* step : {"colour adjustment", "frame", "watermark"}) banded.push_back(byName.at(step).front());
  for (const Variant& variant : banded) {
    SCOPED_TRACE(std::string("in bands, ") + variant.name);
    EXPECT_TRUE(ConvertedOnThreads(folder, input, defaults, variant.change, 7, true) ==
                ConvertedOnThreads(folder, input, defaults, variant.change, 1, false));
  }
}

// A dry run converts each file as the run would, in bands where the run
// takes it in bands: a picture too big to be read whole, whose chain
// reaches rows, is planned as written; one whose chain needs the whole
// picture fails as it would in the run.
TEST(Chain, ADryRunPlansWhatOnlyBandsConvert) {
  const test::TempFolder folder;
  const std::string input = folder.Write("big.bmp", Bmp(kWidth, kHeight, 24));
  JobState job;
  const FormatRegistry registry = BuildFormatRegistry();
  ResetJobState(job, registry, Edition{});
  test::RecordedEvents events;
  ASSERT_TRUE(AddInputFile(job.inputs, input, events));
  for (const bool rotated : {false, true}) {
    SCOPED_TRACE(rotated);
    Settings settings;
    ApplyDefaultSettings(settings, true, Edition{}, {});
    settings.doImageRotation = rotated, settings.imageRotation = 30;
    for (const bool dryRun : {false, true}) {
      JobSetup setup = test::PreparedSetup(settings, folder.Path() + "/");
      setup.bmpLimits.maxDecodedBytes = 1024;  // the picture cannot be read whole
      setup.bands = {0, kWidth * 4 * 7};
      setup.dryRun = dryRun;
      ConversionProgress progress;
      progress.Reset();
      events.Clear();
      RunConversionJob(settings, setup, job.inputs, registry, job.masks, progress, events);
      EXPECT_EQ(progress.converted, rotated ? 0 : 1) << dryRun;
      if (rotated) {
        ASSERT_EQ(events.reasons.size(), 1u);
        EXPECT_EQ(events.reasons[0].rfind("picture too large", 0), 0u) << events.reasons[0];
      }
    }
  }
}

}  // namespace
}  // namespace quillmark
