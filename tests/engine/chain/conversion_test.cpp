/*
 * Converts generated BMP files and judges the results by reading the written JPEGs back, with
 * separate checks of the save flags and the bit depth rules. The conversion tests share a fixture:
 * a test adjusts the settings, writes an input into a temporary folder and calls Convert, which
 * prepares a job and hands over to ConvertPrepared. The outcome is left in file and error, and the
 * output is then parsed by ReadJpegFrame or compared byte for byte. Settings carry over from one
 * Convert to the next inside a test, so the order of its steps matters.
 */
#include "engine/chain/conversion.h"

#include "engine/chain/edit_steps.h"
#include "engine/formats/save_options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/pictures.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

using test::BmpSpec;
using Bytes = std::vector<uint8_t>;

// What a JPEG file's frame header says.
struct JpegFrame {
  int marker = 0;  // 0xC0 baseline, 0xC1 extended, 0xC2 progressive
  int width = 0, height = 0, components = 0;
  int lumaSampling = 0;  // horizontal << 4 | vertical of the first component
};

// Walks the segments from byte 2, just past the start marker, until it meets a frame header. If a
// byte other than 0xFF stands where a marker should, or the data runs out, the frame keeps its
// zeros and the caller's comparison with real values fails.
JpegFrame ReadJpegFrame(const std::string& bytes) {
  JpegFrame frame;
  for (size_t i = 2; i + 9 < bytes.size();) {
    if (static_cast<uint8_t>(bytes[i]) != 0xFF) return frame;
    const int marker = static_cast<uint8_t>(bytes[i + 1]);
    const size_t length = static_cast<uint8_t>(bytes[i + 2]) << 8 | static_cast<uint8_t>(bytes[i + 3]);
    if (marker >= 0xC0 && marker <= 0xC2) {
      const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[i + k]); };
      // Counted from the marker, bytes 5 and 6 hold the height, 7 and 8 the width, 9 the component
      // count and 11 the sampling. The file puts height before width, the reverse of the struct,
      // hence the swapped offsets.
      frame = {marker, at(7) << 8 | at(8), at(5) << 8 | at(6), at(9), at(11)};
      return frame;
    }
    // A segment length is big-endian and counts its own two bytes but not the two of the marker. A
    // length of 16 puts the next marker 2 + 16 = 18 bytes further on.
    i += 2 + length;
  }
  return frame;
}

class Conversion : public ::testing::Test {
 protected:
  Conversion() {
    ApplyDefaultSettings(settings, true, Edition{}, {});
    std::filesystem::create_directories(outputFolder);
  }
  std::string Input(const char* name, const Bytes& bytes) {
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  // Prepares the job for the settings of this moment and converts the file.
  bool Convert(const std::string& input) {
    setup = test::PreparedSetup(settings, outputFolder);
    return ConvertPrepared(input);
  }
  // Uses setup as it stands, so a test can alter the prepared job first; Convert would build setup
  // anew and lose the change. File values and error are reset so that nothing left from an earlier
  // conversion can satisfy a check.
  bool ConvertPrepared(const std::string& input) {
    file = FileValues{};
    file.inputFile = input;
    error.clear();
    return ConvertFile({settings, setup, registry, MaskNumbers{}}, inputs, file, error);
  }
  // The directory iterator promises no order, so the result is only fit for comparing with an
  // empty list or a single name unless it is sorted.
  std::vector<std::string> OutputFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(outputFolder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  test::TempFolder folder;
  // Built from folder, so it must stay declared below it. The closing slash lets tests append a
  // file name directly.
  const std::string outputFolder = folder.Path() + "/out/";
  Settings settings;
  JobSetup setup;
  InputList inputs;
  FileValues file;
  FormatRegistry registry = BuildFormatRegistry();
  std::string error;
};

TEST(SaveOptions, ByFormatAndSettings) {
  Settings s;
  ApplyDefaultSettings(s, true, Edition{}, {});
  // Both lambdas read s by reference at each call, so an expectation sees the changes made above
  // it.
  const auto flags = [&](std::string_view extension) { return SaveOptionsFor(s, extension).freeImageFlags; };
  const auto jpegFlags = [&] { return JpegSaveFlags(SaveOptionsFor(s, "jpg").jpeg); };
  EXPECT_EQ(jpegFlags(), 95 | 0x10000);
  s.jpgQuality = 100, s.jpgChroma = ChromaSubsampling::Medium, s.jpgSaveAs = JpegEncoding::Progressive;
  EXPECT_EQ(jpegFlags(), 100 | 0x4000 | 0x2000);
  // Values outside the enums add no flag bits, which leaves the bare quality of 100.
  s.jpgChroma = static_cast<ChromaSubsampling>(9), s.jpgSaveAs = static_cast<JpegEncoding>(9);
  EXPECT_EQ(jpegFlags(), 100);
  EXPECT_EQ(flags("webp"), 0x100);
  // A quality of 99 takes the place of the default's 0x100 and is not combined with it.
  s.webpQuality = 99;
  EXPECT_EQ(flags("webp"), 99);
  s.pngCompression = PngCompression::ZLib9, s.pngInterlaced = 1;
  EXPECT_EQ(flags("png"), 9 | 0x200);
  s.tiffCompression = TiffCompression::Lzw, s.tiffColorMode = ColorMode::Cmyk;
  EXPECT_EQ(flags("tiff"), 0x4000 | 1);
  s.bmpCompression = BmpCompression::Rle;
  EXPECT_EQ(flags("bmp"), 1);
  EXPECT_EQ(flags("gif"), 0);
}

TEST(BitDepth, AutomaticAndConverted) {
  const FormatRegistry registry = BuildFormatRegistry();
  // Pairs of source depth and expected target: sources up to 8 bits go to 8, deeper ones to 24.
  const std::pair<int, int> jpg[] = {{1, 8}, {4, 8}, {8, 8}, {16, 24}, {24, 24}, {32, 24}};
  for (const auto& [source, target] : jpg) EXPECT_EQ(AutoBitDepth(registry, "jpg", source), target);
  EXPECT_EQ(AutoBitDepth(registry, "png", 16), 24);
  EXPECT_EQ(AutoBitDepth(registry, "png", 64), 48);

  // Gives 0 when no picture comes back, so a refused depth such as 7 can be checked like the
  // others.
  const auto depth = [](int bpp, int target, const char* conversion) {
    const Bitmap converted = ApplyBitDepth(test::SolidPicture(8, 8, bpp, {200, 30, 30}), target, conversion);
    return converted ? static_cast<int>(FreeImage_GetBPP(converted.get())) : 0;
  };
  EXPECT_EQ(depth(24, 8, "jpg"), 8);
  EXPECT_EQ(depth(32, 8, "png"), 8);
  EXPECT_EQ(depth(24, 1, "png"), 1);
  EXPECT_EQ(depth(24, 4, "png"), 4);
  EXPECT_EQ(depth(24, 16, "tga"), 16);
  EXPECT_EQ(depth(8, 32, "png"), 32);
  EXPECT_EQ(depth(24, 48, "png"), 48);
  EXPECT_EQ(depth(24, 7, "png"), 0);
  // The depth of 16 alone does not tell 555 from 565. The green mask does, as green has five bits
  // in the first and six in the second.
  const Bitmap tga = ApplyBitDepth(test::SolidPicture(4, 4, 24, {1, 2, 3}), 16, "tga");
  EXPECT_EQ(FreeImage_GetGreenMask(tga.get()), unsigned{FI16_555_GREEN_MASK});
}

// A negative height means rows stored top-down, so the row data is made for its absolute value.
// Depths up to 8 get a palette of 1 << bits entries, 16 for 4 bits, with three bytes an entry
// under the 12-byte header and four under the others.
BmpSpec Spec(uint32_t info, int bits, int width, int height, uint32_t compression = 0) {
  BmpSpec spec;
  spec.infoSize = info, spec.bitCount = static_cast<uint16_t>(bits);
  spec.width = width, spec.height = height, spec.compression = compression;
  if (bits <= 8) spec.palette = test::RandomPalette(1 << bits, info == 12 ? 3 : 4, 4);
  spec.pixels = test::RandomRows(width, std::abs(height), bits, 5);
  return spec;
}

// Spreads the entries evenly from black to white: two entries become 0 and 255, sixteen become 0,
// 17, 34 and so on. It steps by four bytes, so it does not fit the three-byte palette of a 12-byte
// header, and a palette of one entry would divide by zero.
BmpSpec GreyPalette(BmpSpec spec) {
  for (size_t i = 0; i < spec.palette.size(); i += 4) {
    const auto level = static_cast<uint8_t>(255 * (i / 4) / (spec.palette.size() / 4 - 1));
    spec.palette[i] = spec.palette[i + 1] = spec.palette[i + 2] = level;
  }
  return spec;
}

TEST_F(Conversion, BmpVariantsBecomeJpegs) {
  BmpSpec rle8 = Spec(40, 8, 6, 4, 1);
  // Each pair is a run length and a palette index, here six pixels to fill a row. 0, 0 ends a row
  // and 0, 1 ends the picture.
  rle8.pixels = {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0, 6, 4, 0, 1};
  BmpSpec rle4 = Spec(40, 4, 6, 2, 2);
  // In RLE4 the two halves of the byte alternate, so 6, 0x12 gives the indexes 1, 2, 1, 2, 1, 2.
  rle4.pixels = {6, 0x12, 0, 0, 6, 0x34, 0, 1};
  BmpSpec mask565 = Spec(40, 16, 9, 5, 3);
  mask565.trailingMasks = {0xF800, 0x07E0, 0x001F};
  struct Case {
    const char* name;
    BmpSpec spec;
    int components;
  };
  const Case cases[] = {
      {"1-bit black and white", GreyPalette(Spec(40, 1, 13, 7)), 1},
      {"4-bit colour", Spec(40, 4, 9, 5), 3},
      {"8-bit grey", GreyPalette(Spec(40, 8, 9, 5)), 1},
      {"8-bit colour", Spec(40, 8, 9, 5), 3},
      {"RLE8", rle8, 3},
      {"RLE4", rle4, 3},
      {"16-bit 555", Spec(40, 16, 9, 5), 3},
      {"16-bit 565", mask565, 3},
      {"24-bit top-down", Spec(40, 24, 9, -5), 3},
      {"32-bit V5", Spec(124, 32, 9, 5), 3},
      {"OS/2 1.x", Spec(12, 24, 9, 5), 3},
      {"OS/2 2.x", Spec(64, 24, 9, 5), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Input("picture.bmp", test::BuildBmp(c.spec));
    ASSERT_TRUE(Convert(input)) << error;
    EXPECT_EQ(file.outputPath, outputFolder + "picture.jpg");
    const JpegFrame frame = ReadJpegFrame(test::ReadFile(file.outputPath));
    EXPECT_EQ(frame.marker, 0xC0);
    EXPECT_EQ(frame.width, c.spec.width);
    EXPECT_EQ(frame.height, std::abs(c.spec.height));
    EXPECT_EQ(frame.components, c.components);
    // The reported depth follows the source and not the component count: the 8-bit colour case
    // reports 8 although its JPEG has three components.
    EXPECT_EQ(file.bitDepth, c.spec.bitCount <= 8 ? 8 : 24);
  }
}

TEST_F(Conversion, DefaultOutputIsWhatFreeImageSavesAtQuality95) {
  const Bytes bmp = test::BuildBmp(Spec(40, 24, 33, 17));
  ASSERT_TRUE(Convert(Input("a.bmp", bmp)));
  const Bitmap reference = test::SolidPicture(1, 1, 24, {0, 0, 0});
  // The memory handle wraps the buffer without copying it, so bmp must outlive the handle. The
  // loaded picture has its own pixels and stays valid after the close.
  FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(bmp.data()), static_cast<DWORD>(bmp.size()));
  const Bitmap loaded(FreeImage_LoadFromMemory(FIF_BMP, memory, 0));
  FreeImage_CloseMemory(memory);
  ASSERT_TRUE(test::SavePicture(loaded.get(), FIF_JPEG, folder / "reference.jpg", 95 | JPEG_SUBSAMPLING_444));
  EXPECT_EQ(test::ReadFile(file.outputPath), test::ReadFile(folder / "reference.jpg"));
  EXPECT_EQ(ReadJpegFrame(test::ReadFile(file.outputPath)).lumaSampling, 0x11);
}

TEST_F(Conversion, ChromaAndEncodingShowInTheFile) {
  const std::string input = Input("a.bmp", test::BuildBmp(Spec(40, 24, 64, 48)));
  settings.jpgChroma = ChromaSubsampling::Medium;
  ASSERT_TRUE(Convert(input));
  // Two luma samples each way for one of chroma, against 0x11 for the default.
  EXPECT_EQ(ReadJpegFrame(test::ReadFile(file.outputPath)).lumaSampling, 0x22);
  settings.jpgSaveAs = JpegEncoding::Progressive;
  ASSERT_TRUE(Convert(input));
  EXPECT_EQ(ReadJpegFrame(test::ReadFile(file.outputPath)).marker, 0xC2);
  settings.jpgSaveAs = JpegEncoding::BaselineStandard;
  ASSERT_TRUE(Convert(input));
  // The size has to be taken now, because the next conversion writes to the same a.jpg.
  const size_t standard = test::ReadFile(file.outputPath).size();
  settings.jpgSaveAs = JpegEncoding::BaselineOptimized;
  ASSERT_TRUE(Convert(input));
  EXPECT_LT(test::ReadFile(file.outputPath).size(), standard);  // optimised Huffman tables
}

TEST_F(Conversion, EditsFrameAndWatermarkTogether) {
  settings.doImageRotation = 1, settings.imageRotation = 90;
  settings.doImageResize = 1, settings.imageWidth = settings.imageHeight = 50;
  settings.imageWidthUnit = settings.imageHeightUnit = SizeUnit::Percent;
  settings.doImageThreshold = 1, settings.imageThreshold = 128;
  settings.doFrame = FrameKind::Solid, settings.solidTop = 4;
  settings.doWatermark = WatermarkKind::Text, settings.text = "%width%x%height%";
  settings.filenameMask = "%filename%_%width%x%height%_%bpp%.%ext%";
  ASSERT_TRUE(Convert(Input("wide.bmp", test::BuildBmp(Spec(40, 8, 640, 480)))));
  // The quarter turn makes 640x480 into 480x640 and the 50 percent resize halves that to 240x320.
  // The frame does not enlarge the picture.
  EXPECT_EQ(file.outputWidth, 240);
  EXPECT_EQ(file.outputHeight, 320);
  // The 8-bit source became 24-bit through the edits; the automatic depth
  // follows, so the picture keeps its colours.
  EXPECT_EQ(std::filesystem::path(file.outputPath).filename(), "wide_240x320_24.jpg");
  const JpegFrame frame = ReadJpegFrame(test::ReadFile(file.outputPath));
  EXPECT_EQ(frame.width, 240);
  EXPECT_EQ(frame.components, 3);
}

TEST_F(Conversion, OneFileShowsOneBitDepth) {
  // An 8-bit picture with a watermark becomes a 24-bit file; its name and
  // its watermark both say so.
  settings.doWatermark = WatermarkKind::Text, settings.font = "DejaVu Sans";
  settings.filenameMask = "%filename%_%bpp%.%ext%";
  const std::string input = Input("grey.bmp", test::BuildBmp(GreyPalette(Spec(40, 8, 120, 40))));
  settings.text = "%bpp%";
  ASSERT_TRUE(Convert(input));
  EXPECT_EQ(std::filesystem::path(file.outputPath).filename(), "grey_24.jpg");
  // Kept in memory because the second conversion overwrites the file. If the text "24" yields the
  // same bytes, %bpp% must have been drawn as 24.
  const std::string marked = test::ReadFile(file.outputPath);
  settings.text = "24";
  ASSERT_TRUE(Convert(input));
  EXPECT_EQ(test::ReadFile(file.outputPath), marked);
}

TEST_F(Conversion, ColourEditsOfPalettePicturesStayInColour) {
  settings.doFrame = FrameKind::Solid, settings.solidTop = 3, settings.solidTopColor = "FF0000";
  ASSERT_TRUE(Convert(Input("mono.bmp", test::BuildBmp(GreyPalette(Spec(40, 1, 16, 16))))));
  EXPECT_EQ(ReadJpegFrame(test::ReadFile(file.outputPath)).components, 3);
  settings.doFrame = FrameKind::None;
  ASSERT_TRUE(Convert(Input("mono.bmp", test::BuildBmp(GreyPalette(Spec(40, 1, 16, 16))))));
  EXPECT_EQ(ReadJpegFrame(test::ReadFile(file.outputPath)).components, 1);
  settings.jpgBpp = 8;  // an 8-bit JPEG chosen by the user is grey
  // The frame's size and red colour are still set from the first step, so switching the kind back
  // on is enough. The chosen depth now outweighs the coloured edit.
  settings.doFrame = FrameKind::Solid;
  ASSERT_TRUE(Convert(Input("mono.bmp", test::BuildBmp(GreyPalette(Spec(40, 1, 16, 16))))));
  EXPECT_EQ(ReadJpegFrame(test::ReadFile(file.outputPath)).components, 1);
}

TEST_F(Conversion, BadInputsWriteNothing) {
  const Bytes good = test::BuildBmp(Spec(40, 24, 9, 5));
  const std::string inputs[] = {
      folder / "missing.bmp",
      Input("empty.bmp", {}),
      Input("cut.bmp", Bytes(good.begin(), good.end() - 3)),
      folder.Write("photo.bmp", "\x89PNG\r\n\x1A\n not really"),
      folder.Path(),
  };
  for (const std::string& input : inputs) {
    EXPECT_FALSE(Convert(input)) << input;
    EXPECT_FALSE(error.empty()) << input;
  }
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(Conversion, ExistingOutputIsReplacedOnlyBySuccessfulSaves) {
  const std::string input = Input("a.bmp", test::BuildBmp(Spec(40, 24, 9, 5)));
  folder.Write("out/a.jpg", "old");
  ASSERT_TRUE(Convert(input));
  EXPECT_NE(test::ReadFile(file.outputPath), "old");

  folder.Write("out/a.jpg", "old");
  // A bit depth no check lets through: a 32-bit JPEG cannot be saved.
  setup.autoBitDepth = false, setup.bitDepth = 32;
  EXPECT_FALSE(ConvertPrepared(input));
  EXPECT_EQ(test::ReadFile(outputFolder + "a.jpg"), "old");
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"a.jpg"});  // no temporary file left

  setup.autoBitDepth = true;
  // With automatic depth back on, the missing folder is the remaining cause of failure.
  setup.outputFolder = folder / "no-such-folder/";  // gone since the job was prepared
  EXPECT_FALSE(ConvertPrepared(input));
}

}  // namespace
}  // namespace quillmark
