/*
 * Runs small BMP files that are too large, too costly or just acceptable through the planner, the
 * converter and, for some, the preview, and expects the same verdict from each. Every case edits
 * the settings first, since the job setup is prepared from them, and then the limits on that
 * setup. A refusal is compared as whole text, so a change to its wording or to the memory estimate
 * has to be followed here.
 */
#include "engine/chain/picture_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/chain/conversion.h"
#include "engine/chain/preview.h"
#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A run-length encoded picture of any size whose stream is only its end:
// a few bytes that claim all those pixels.
std::string EmptyRunLengths(int width, int height) {
  test::BmpSpec spec;
  spec.width = width, spec.height = height, spec.bitCount = 8, spec.compression = 1;
  spec.palette = test::RandomPalette(256, 4, 3);
  // In 8-bit run-length coding (compression 1) a zero followed by a one is the code that ends the
  // bitmap.
  spec.pixels = {0, 1};
  return Text(test::BuildBmp(spec));
}

std::string Uncompressed(int width, int height) { return test::RandomBmp(width, height, 4); }

// Pictures refused before a row is read, whole, in bands and in the
// preview alike, and the settings or limits that let them through.
TEST(PicturePlan, RefusesWhatNoPathCanConvertBeforeReadingIt) {
  const test::TempFolder folder;
  const FormatRegistry registry = BuildFormatRegistry();
  const std::string output = folder / "out/";
  std::filesystem::create_directories(output);
  using Edit = std::function<void(Settings&)>;
  using Limit = std::function<void(JobSetup&)>;
  // The accepted cases sit at or under a limit: 70,000 halved is 35,000 a side, the quarter turn
  // gives exactly 65,500 wide, and 300 x 200 is 60,000 pixels, which a limit of 60,000 still lets
  // through. The uncompressed picture of that size passes even at 50,000, because that limit
  // counts run-length pictures only.
  const struct {
    const char* name;
    std::string bytes;
    Edit edit;
    Limit limit;
    const char* refusal;  // empty: it converts
    // Not set for the cases that change a limit: PreviewConversion is given no JobSetup, so the
    // change would not reach it.
    bool previewed = false;  // the preview, which prepares its own job, refuses it too
  } cases[] = {
      {"2,000,000,000 x 40 of one run-length code", EmptyRunLengths(2000000000, 40), {}, {},
       "the picture would be 2000000000 x 40 pixels, more than the 65500 a side a JPEG holds", true},
      {"70,000 pixels wide", Uncompressed(70000, 2), {}, {},
       "the picture would be 70000 x 2 pixels, more than the 65500 a side a JPEG holds", true},
      {"70,000 pixels wide, resized to half", Uncompressed(70000, 2),
       [](Settings& s) {
         s.doImageResize = 1, s.imageWidth = s.imageHeight = 50;
         s.imageWidthUnit = s.imageHeightUnit = SizeUnit::Percent;
       },
       {}, ""},
      {"65,500 pixels tall, turned by a quarter", Uncompressed(3, 65500),
       [](Settings& s) { s.doImageRotation = 1, s.imageRotation = 90; }, {}, ""},
      {"run-length encoded, beyond the pixel limit", EmptyRunLengths(300, 200), {},
       [](JobSetup& j) { j.bmpLimits.maxRunLengthPixels = 50000; },
       "a run-length encoded picture of 300 x 200 pixels, more than the 50000 allowed (--max-pixels)"},
      {"run-length encoded, the limit raised", EmptyRunLengths(300, 200), {},
       [](JobSetup& j) { j.bmpLimits.maxRunLengthPixels = 60000; }, ""},
      {"uncompressed, beyond that pixel limit", Uncompressed(300, 200), {},
       [](JobSetup& j) { j.bmpLimits.maxRunLengthPixels = 50000; }, ""},
      {"more memory than the job may use", Uncompressed(300, 200),
       [](Settings& s) { s.doImageRotation = 1, s.imageRotation = 30; }, [](JobSetup& j) { j.memoryBudget = 512 << 10; },
       "converting the picture takes 869 KiB of memory, more than the 512 KiB conversions may use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = folder.Write("in.bmp", c.bytes);
    Settings settings;
    ApplyDefaultSettings(settings, true, Edition{}, {});
    // Cases that need no change leave the function empty, and calling an empty std::function
    // throws.
    if (c.edit) c.edit(settings);
    const bool refused = *c.refusal != 0;
    for (const bool banded : {false, true}) {
      JobSetup setup = test::PreparedSetup(settings, output);
      if (c.limit) c.limit(setup);
      // Both ways must give the same answer: zero asks for bands whatever the size, the largest
      // number keeps the picture whole.
      setup.bands = banded ? BandLimits{0, 4096} : BandLimits{UINT64_MAX};
      EXPECT_EQ(PlanPicture(settings, setup, BmpFile(input)).refusal, c.refusal);
      FileValues file;
      file.inputFile = input;
      std::string error;
      EXPECT_EQ(ConvertFile({settings, setup, registry, {}}, InputList{}, file, error), !refused) << error;
      if (refused) {
        EXPECT_EQ(error, c.refusal);
      }
      // The input has the same name in both passes, so the folder is emptied to keep the first
      // output from meeting the second.
      std::filesystem::remove_all(output);
      std::filesystem::create_directories(output);
    }
    if (c.previewed) {
      const PreviewResult preview = PreviewConversion(settings, registry, Edition{}, {input, "", output, "", {}});
      EXPECT_FALSE(preview.converts);
      EXPECT_EQ(preview.error, c.refusal);
    }
  }
}

}  // namespace
}  // namespace quillmark
