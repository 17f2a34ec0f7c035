#include "engine/chain/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The preview holds the very bytes a real conversion writes, names the
// output as it would be named, and writes nothing anywhere.
TEST(Preview, GivesTheBytesAndNameOfTheRealConversionAndWritesNothing) {
  const test::TempFolder folder;
  const std::string input = folder.Write("in/photo.bmp", test::RandomBmp(40, 30, 7));
  const std::string output = folder.Path() + "/out/";
  std::filesystem::create_directories(output);
  const FormatRegistry registry = BuildFormatRegistry();
  const struct {
    const char* name;
    void (*change)(Settings&);
  } cases[] = {
      {"plain", [](Settings&) {}},
      {"resize and greyscale",
       [](Settings& s) {
         s.doImageResize = 1, s.imageWidth = 20, s.imageHeight = 20, s.doImageGreyscale = 1;
       }},
      {"frame and rotation",
       [](Settings& s) {
         s.doFrame = FrameKind::Solid, s.solidLeft = 3, s.solidLeftColor = "FF0000";
         s.doImageRotation = 1, s.imageRotation = 90;
       }},
      {"dither, counter and width in the name",
       [](Settings& s) {
         s.doImageDither = 1, s.filenameMask = "%filename%_%n%_%width%.%ext%";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    ApplyDefaultSettings(settings, false, Edition{}, {});
    c.change(settings);
    const std::vector<std::string> before = FilesIn(folder.Path());
    const MaskNumbers masks{5, 3};
    const PreviewResult preview =
        PreviewConversion(settings, registry, Edition{}, {input, "", output, "", masks});
    ASSERT_TRUE(preview.output.Valid()) << preview.error;
    EXPECT_EQ(FilesIn(folder.Path()), before);
    ASSERT_NE(preview.source, nullptr);

    const JobSetup setup = test::PreparedSetup(settings, output);
    FileValues file;
    file.inputFile = input;
    std::string error;
    ASSERT_TRUE(ConvertFile({settings, setup, registry, masks}, InputList{}, file, error)) << error;
    EXPECT_EQ(file.outputPath, output + preview.outputName);
    EXPECT_EQ(test::ReadFile(file.outputPath), std::string(preview.output.Bytes()));
    EXPECT_EQ(preview.outputWidth, file.outputWidth);
    std::filesystem::remove_all(output);
    std::filesystem::create_directories(output);
  }
}

// Large pictures come back fitted to the side shown, the output decoded at
// a fraction of its size; the sizes and bytes reported are the real ones.
TEST(Preview, LargePicturesAreShownFitted) {
  const test::TempFolder folder;
  const std::string input = folder.Write("wide.bmp", test::RandomBmp(400, 100, 3));
  const FormatRegistry registry = BuildFormatRegistry();
  Settings settings;
  ApplyDefaultSettings(settings, false, Edition{}, {});
  for (const unsigned side : {0u, 64u, 400u}) {
    PreviewRequest request{input, "", "", "", {}};
    request.largestSide = side;
    const PreviewResult preview = PreviewConversion(settings, registry, Edition{}, request);
    ASSERT_TRUE(preview.output.Valid()) << preview.error;
    const unsigned width = side == 64 ? 64 : 400, height = side == 64 ? 16 : 100;
    for (FIBITMAP* shown : {preview.source.get(), preview.after.get()}) {
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(FreeImage_GetWidth(shown), width) << side;
      EXPECT_EQ(FreeImage_GetHeight(shown), height) << side;
    }
    EXPECT_EQ(preview.outputWidth, 400);
  }
}

// A picture the conversion takes in bands is previewed in bands, in the
// memory the conversion takes: the bytes counted are those the conversion
// writes, both sides come back fitted, and with no edit they are the same.
TEST(Preview, PicturesThatConvertInBandsArePreviewedInBands) {
  const test::TempFolder folder;
  test::BmpSpec spec;
  spec.width = 5000, spec.height = 4500;  // 64 MiB at 3 bytes a pixel
  spec.pixels.resize(size_t{5000} * 3 * 4500);
  for (size_t i = 0; i < spec.pixels.size(); ++i) spec.pixels[i] = static_cast<uint8_t>(i % 15001 * 7);
  const std::vector<uint8_t> bytes = test::BuildBmp(spec);
  const std::string input = folder.Write("in/huge.bmp", std::string(bytes.begin(), bytes.end()));
  const std::string output = folder.Path() + "/out/";
  std::filesystem::create_directories(output);
  const FormatRegistry registry = BuildFormatRegistry();
  Settings settings;
  ApplyDefaultSettings(settings, false, Edition{}, {});
  PreviewRequest request{input, "", output, "", {}};
  request.largestSide = 500;
  const PreviewResult preview = PreviewConversion(settings, registry, Edition{}, request);
  ASSERT_TRUE(preview.converts) << preview.error;
  EXPECT_TRUE(std::filesystem::is_empty(output));
  for (FIBITMAP* shown : {preview.source.get(), preview.after.get()}) {
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(shown), 500u);
    EXPECT_EQ(FreeImage_GetHeight(shown), 450u);
  }
  const auto pixels = [](FIBITMAP* picture) {
    const BYTE* bits = FreeImage_GetBits(picture);
    return std::string(bits, bits + FreeImage_GetPitch(picture) * FreeImage_GetHeight(picture));
  };
  EXPECT_TRUE(pixels(preview.source.get()) == pixels(preview.after.get()));

  FileValues file;
  file.inputFile = input;
  std::string error;
  ASSERT_TRUE(ConvertFile({settings, test::PreparedSetup(settings, output), registry, {}}, InputList{}, file, error));
  EXPECT_EQ(preview.outputBytes, std::filesystem::file_size(file.outputPath));
  EXPECT_EQ(file.outputPath, output + preview.outputName);
}

// The depth said is the one the JPEG holds: coloured palette entries go
// into it as 24-bit colour, whatever depth the conversion picked.
TEST(Preview, SaysTheDepthTheWrittenFileHolds) {
  const test::TempFolder folder;
  const auto paletted = [&](const std::string& name, bool grey) {
    test::BmpSpec spec;
    spec.width = 8, spec.height = 8, spec.bitCount = 8, spec.colorsUsed = 256;
    spec.palette = test::RandomPalette(256, 4, 5);
    for (int i = 0; grey && i < 256; ++i) {
      for (int channel = 0; channel < 3; ++channel) spec.palette[static_cast<size_t>(i * 4 + channel)] = static_cast<uint8_t>(i);
    }
    spec.pixels = test::RandomRows(8, 8, 8, 3);
    const std::vector<uint8_t> bytes = test::BuildBmp(spec);
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
  };
  const struct {
    std::string input;
    int jpgBpp;
    int said;
  } cases[] = {{paletted("colours.bmp", false), 0, 24},
               {paletted("greys.bmp", true), 0, 8},
               {folder.Write("photo.bmp", test::RandomBmp(8, 8, 2)), 8, 8},
               {folder.Write("photo24.bmp", test::RandomBmp(8, 8, 2)), 0, 24}};
  const FormatRegistry registry = BuildFormatRegistry();
  for (const auto& c : cases) {
    Settings settings;
    ApplyDefaultSettings(settings, false, Edition{}, {});
    settings.jpgBpp = c.jpgBpp;
    const PreviewResult preview = PreviewConversion(settings, registry, Edition{}, {c.input, "", "", "", {}});
    ASSERT_TRUE(preview.converts) << preview.error;
    EXPECT_EQ(preview.outputBitDepth, c.said) << c.input;
  }
}

TEST(Preview, SaysWhyTheFileOrTheJobWouldFail) {
  const test::TempFolder folder;
  const std::string damaged = folder.Write("damaged.bmp", "BM this is no picture");
  const FormatRegistry registry = BuildFormatRegistry();
  Settings settings;
  ApplyDefaultSettings(settings, false, Edition{}, {});
  const PreviewResult broken = PreviewConversion(settings, registry, Edition{}, {damaged, "", "", "", {}});
  EXPECT_FALSE(broken.converts);
  EXPECT_FALSE(broken.error.empty());
  EXPECT_EQ(broken.failedCheck, JobCheck::Passed);

  settings.doWatermark = WatermarkKind::Image;
  settings.image = folder / "missing.png";
  const PreviewResult refused = PreviewConversion(settings, registry, Edition{}, {damaged, "", "", "", {}});
  EXPECT_EQ(refused.failedCheck, JobCheck::WatermarkImage);
  EXPECT_FALSE(refused.converts);
}

// A band FreeImage cannot bring to 24 bits is refused, not read as if it
// were a 24-bit band, and so is one that reaches past the picture's side;
// a strip of columns inside it is taken.
TEST(BandFitter, RefusesBandsItCannotRead) {
  BandFitter fitter({40, 10}, 20);
  const Bitmap grey(FreeImage_Allocate(40, 5, 8));
  const Bitmap floats(FreeImage_AllocateT(FIT_FLOAT, 40, 5));
  const Bitmap narrow(FreeImage_Allocate(39, 5, 24));
  EXPECT_TRUE(fitter.Add(grey.get(), 0));
  EXPECT_FALSE(fitter.Add(floats.get(), 5));
  EXPECT_FALSE(fitter.Add(narrow.get(), 5, 2));
  EXPECT_TRUE(fitter.Add(narrow.get(), 5, 1));
  EXPECT_NE(fitter.Result(), nullptr);
}

// A preview no longer wanted (a newer one, its window closed) stops at the
// next band: a huge picture is not read to its end for nothing.
TEST(Preview, AnUnwantedPreviewStopsAtTheNextBand) {
  const test::TempFolder folder;
  test::BmpSpec spec;
  spec.width = 5000, spec.height = 4500;  // converts in bands
  const std::vector<uint8_t> header = test::BuildBmp(spec);
  const std::string input = folder.Write("huge.bmp", std::string(header.begin(), header.end()));
  // The rows are a hole in the file: nothing to write, zeros to read.
  std::filesystem::resize_file(input, header.size() + size_t{5000} * 3 * 4500);
  Settings settings;
  ApplyDefaultSettings(settings, false, Edition{}, {});
  int asked = 0;
  PreviewRequest request{input, "", folder.Path(), "", {}};
  request.largestSide = 100;
  request.wanted = [&asked] { return ++asked <= 2; };
  const PreviewResult preview = PreviewConversion(settings, BuildFormatRegistry(), Edition{}, request);
  EXPECT_FALSE(preview.converts);
  EXPECT_EQ(preview.error, kAbandoned);
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace quillmark
