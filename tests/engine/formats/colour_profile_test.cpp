/*
 * Runs small V5 BMP files through ConvertFile and reads the output back to see whether the ICC
 * profile arrived and which note was left. Convert is the common path: it prepares settings and an
 * output folder, lets the test change them, chooses whole or banded conversion and collects the
 * result. The profile tests differ in the colour space of the input and in the output format. The
 * last test stands apart: it calls ReadBmpMemory directly and compares an OS/2 palette with its
 * Windows counterpart.
 */
#include "engine/chain/conversion.h"
#include "engine/job/input_files.h"
#include "engine/formats/save_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

using test::IccProfile;
constexpr uint32_t kEmbedded = test::kProfileEmbedded, kLinked = 0x4C494E4B, kSrgb = 0x73524742;
constexpr int kWidth = 40, kHeight = 30;

// Non-zero values for where and declaredSize make the header claim a place or length that the
// profile does not have. The result is a string because TempFolder's Write is given the file that
// way.
std::string V5Bmp(uint32_t colourSpace, const std::vector<uint8_t>& profile, uint32_t where = 0,
                  uint32_t declaredSize = 0) {
  const std::vector<uint8_t> bytes = test::V5BmpWithProfile(kWidth, kHeight, colourSpace, profile, where, declaredSize);
  return {bytes.begin(), bytes.end()};
}

// ConvertFile fills the file part with the output path and the profile's outcome. The profile
// stays empty both when the output has none and when the output cannot be read, but the second
// also fails an expectation.
struct Converted {
  FileValues file;
  std::vector<uint8_t> profile;  // read back from the output
};

// The optional change runs after the defaults and the prepared setup, so it can override them. The
// band limits are set after it, so inBands always decides the path.
Converted Convert(const test::TempFolder& folder, const std::string& bytes, bool inBands,
                  const std::function<void(Settings&, JobSetup&)>& change = {}) {
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  const std::string output = folder / (inBands ? "banded/" : "whole/");
  // Cases share one temporary folder, and clearing the output before each conversion keeps an
  // earlier result from being taken for the new one. The two paths have separate folders.
  std::filesystem::remove_all(output);
  std::filesystem::create_directories(output);
  JobSetup setup = test::PreparedSetup(settings, output);
  if (change) change(settings, setup);
  // A first limit of 0 sends even this 40 x 30 picture down the banded path, and UINT64_MAX keeps
  // it whole. The second value, 1120 bytes, is seven rows of 40 pixels at four bytes, so the 30
  // rows cannot fit in one band.
  setup.bands = inBands ? BandLimits{0, kWidth * 4 * 7} : BandLimits{UINT64_MAX};
  Converted converted;
  converted.file.inputFile = folder.Write("in.bmp", bytes);
  std::string error;
  EXPECT_TRUE(ConvertFile({settings, setup, BuildFormatRegistry(), {}}, InputList{}, converted.file, error)) << error;
  FIBITMAP* read = FreeImage_Load(FreeImage_GetFileType(converted.file.outputPath.c_str()),
                                  converted.file.outputPath.c_str(), 0);
  EXPECT_NE(read, nullptr);
  // ASSERT macros work only in functions that return void, so the null case is left by hand after
  // the expectation has recorded it.
  if (!read) return converted;
  const FIICCPROFILE* icc = FreeImage_GetICCProfile(read);
  if (icc && icc->size > 0) {
    const auto* data = static_cast<const uint8_t*>(icc->data);
    // The profile data belongs to the bitmap and must be copied before FreeImage_Unload releases
    // it.
    converted.profile.assign(data, data + icc->size);
  }
  FreeImage_Unload(read);
  return converted;
}

// What each kind of colour space gives, on the whole path and in bands:
// an embedded profile is carried byte for byte (split over several
// segments when large); one that is linked, too large, outside the file
// or no ICC profile is left out with a note; a named space needs none.
TEST(ColourProfile, EachKindOfColourSpaceOnBothPaths) {
  const test::TempFolder folder;
  // A JPEG segment holds at most 65535 bytes, so 3048 bytes fit in one and 100000 need two.
  const std::vector<uint8_t> small = IccProfile(3048), large = IccProfile(100000);
  std::vector<uint8_t> notIcc = small;
  // An ICC profile carries the signature "acsp" at bytes 36 to 39. Changing its first letter
  // leaves size and place valid, so the signature alone decides the case.
  notIcc[36] = 'x';
  // Each bad value misses by little or tempts an overflow. A declared size of 4 MiB + 1 also runs
  // past the file, and its note shows that the size bound is tested first. 3049 is one byte more
  // than is stored. Offset 0xFFFFFFF0 plus 3048 would wrap in 32 bits to 3032, which lies inside
  // the file.
  const struct {
    const char* name;
    std::string bmp;
    std::vector<uint8_t> carried;
    std::string note;
  } cases[] = {
      {"embedded", V5Bmp(kEmbedded, small), small, ""},
      {"embedded, over one segment", V5Bmp(kEmbedded, large), large, ""},
      {"linked", V5Bmp(kLinked, {'/', 'e', 't', 'c', 0}), {}, "linked to a file, not followed"},
      {"larger than the bound", V5Bmp(kEmbedded, small, 0, (4u << 20) + 1), {}, "larger than 4 MiB, left out"},
      {"past the end of the file", V5Bmp(kEmbedded, small, 0, 3049), {}, "outside the file, left out"},
      {"far outside the file", V5Bmp(kEmbedded, small, 0xFFFFFFF0u), {}, "outside the file, left out"},
      {"not an ICC profile", V5Bmp(kEmbedded, notIcc), {}, "not an ICC profile, left out"},
      {"sRGB", V5Bmp(kSrgb, {}), {}, ""},
  };
  for (const auto& c : cases) {
    std::string outputs[2];
    for (const bool inBands : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inBands ? ", in bands" : ", whole"));
      const Converted converted = Convert(folder, c.bmp, inBands);
      // Comparing inside EXPECT_TRUE keeps a failure from printing up to 100000 bytes, and the
      // size is shown instead.
      EXPECT_TRUE(converted.profile == c.carried) << converted.profile.size();
      EXPECT_EQ(converted.file.colourProfileCarried, !c.carried.empty());
      EXPECT_EQ(converted.file.colourProfileNote, c.note);
      outputs[inBands] = test::ReadFile(converted.file.outputPath);
    }
    // Both paths must give the same output file byte for byte, not just the same profile.
    EXPECT_TRUE(outputs[0] == outputs[1]) << c.name;
  }
}

// A grey output keeps no colour profile; a PNG (which FreeImage reads no
// profile back from: its iCCP chunk is looked for) and a TIFF carry it as
// a JPEG does.
TEST(ColourProfile, GreyOutputsLeaveItOutAndOtherFormatsCarryIt) {
  const test::TempFolder folder;
  const std::vector<uint8_t> profile = IccProfile(600);
  const std::string bmp = V5Bmp(kEmbedded, profile);
  const Converted grey = Convert(folder, bmp, false, [](Settings& s, JobSetup& j) {
    // Automatic depth is switched off so that the 8-bit grey output asked for here is kept.
    s.doImageGreyscale = 1, j.bitDepth = 8, j.autoBitDepth = false;
  });
  EXPECT_TRUE(grey.profile.empty());
  EXPECT_FALSE(grey.file.colourProfileCarried);
  EXPECT_EQ(grey.file.colourProfileNote, "left out: the output is grey, or its format holds none");
  for (const char* format : {"png", "tiff"}) {
    SCOPED_TRACE(format);
    // The Windows build has no TIFF library.
    if (!FreeImage_FIFSupportsWriting(FreeImage_GetFIFFromFormat(format))) continue;
    const Converted other = Convert(folder, bmp, false, [format](Settings& s, JobSetup& j) {
      // The prepared setup was made for the default format, so name, format number, depth and save
      // options have to change together.
      j.conversion = format, j.formatNumber = FreeImage_GetFIFFromFormat(format), j.bitDepth = 24;
      j.autoBitDepth = false, j.save = SaveOptionsFor(s, format);
    });
    EXPECT_TRUE(other.file.colourProfileCarried);
    // PNG stores the profile compressed in its iCCP chunk, so searching for the raw profile bytes
    // would not work. For PNG this shows that the chunk is present, not what it holds.
    if (std::string_view(format) == "tiff") EXPECT_TRUE(other.profile == profile) << other.profile.size();
    else EXPECT_NE(test::ReadFile(other.file.outputPath).find("iCCP"), std::string::npos);
  }
}

// An OS/2 1.x file whose pixels start after 252 palette entries reads
// them as its palette, as a Windows file of 252 colours is read.
TEST(ColourProfile, AnOs2PaletteAsLongAsThePixelOffsetLeavesRoomFor) {
  const std::vector<uint8_t> palette = test::RandomPalette(252, 4, 8);
  const std::vector<uint8_t> pixels = test::RandomRows(kWidth, kHeight, 8, 9);
  test::BmpSpec os2;
  // The 12-byte header cannot state a colour count, so the pixel offset has to give it: pixels
  // start at 14 + 12 + 252 * 3 = 782, and (782 - 26) / 3 = 252. Reading a full 256 entries would
  // take 12 bytes of pixels as colours.
  os2.infoSize = 12, os2.width = kWidth, os2.height = kHeight, os2.bitCount = 8, os2.pixels = pixels;
  for (size_t i = 0; i < palette.size(); i += 4) {
    os2.palette.insert(os2.palette.end(), {palette[i], palette[i + 1], palette[i + 2]});
  }
  test::BmpSpec windows = os2;
  windows.infoSize = 40, windows.colorsUsed = 252, windows.palette = palette;
  // OS/2 entries have no fourth byte. It is cleared in the Windows palette because the comparison
  // below covers all four bytes of an entry.
  for (size_t i = 3; i < windows.palette.size(); i += 4) windows.palette[i] = 0;
  const BmpReadResult short_ = ReadBmpMemory(test::BuildBmp(os2));
  const BmpReadResult reference = ReadBmpMemory(test::BuildBmp(windows));
  ASSERT_NE(short_.bitmap, nullptr) << short_.error;
  ASSERT_NE(reference.bitmap, nullptr) << reference.error;
  // All 256 entries are compared, so the four beyond the stored 252 must be filled alike by both
  // ways of reading.
  EXPECT_EQ(0, std::memcmp(FreeImage_GetPalette(short_.bitmap.get()), FreeImage_GetPalette(reference.bitmap.get()),
                           256 * sizeof(RGBQUAD)));
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(0, std::memcmp(FreeImage_GetScanLine(short_.bitmap.get(), y),
                             FreeImage_GetScanLine(reference.bitmap.get(), y), kWidth));
  }
}

}  // namespace
}  // namespace quillmark
