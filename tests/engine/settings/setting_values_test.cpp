/*
 * Checks the keyword tables in both directions: KeywordToValue turns a word into its number and
 * KeywordName turns a number back into a word. Compression numbers are shared between file
 * formats, so there the name also depends on the format passed in.
 */
#include "engine/settings/setting_values.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(Keywords, WordsToValues) {
  struct Case {
    KeywordTable table;
    const char* word;
    int value;
  };
  // Words match whole and without regard to case: 48 gives 5 while 48hs gives 4. An empty word
  // gives 0.
  const Case cases[] = {
      {words::kJpegEncoding, "progressive", 3}, {words::kJpegEncoding, "Progressive", 3},
      {words::kJpegEncoding, "BASELINE", 0},    {words::kRawLoadMode, "48", 5},
      {words::kRawLoadMode, "48hs", 4},         {words::kTextEffect, "STRIKETHROUGH", 0},
      {words::kTextEffect, "strikethrought", 2}, {words::kSizeMode, "SCALED", 0},
      {words::kCompression, "LZW", 6},          {words::kCompression, "zip", 1},
      {words::kPosition, "BottomRight", 8},     {words::kDitherAlgorithm, "cluster16", 6},
      {words::kTimestampKind, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeywordToValue(c.table, c.word), c.value) << c.word;
}

TEST(Keywords, NamesOfValues) {
  EXPECT_EQ(KeywordName(words::kCompression, 6, "tiff"), "lzw");
  EXPECT_EQ(KeywordName(words::kCompression, 1, "exr"), "zip");
  EXPECT_EQ(KeywordName(words::kCompression, 2, "png"), "zlib6");
  // The number 1 is zip for exr, ccittfax3 for tiff and rle for bmp.
  EXPECT_EQ(KeywordName(words::kCompression, 1, "tiff"), "ccittfax3");
  EXPECT_EQ(KeywordName(words::kCompression, 1, "bmp"), "rle");
  EXPECT_EQ(KeywordName(words::kCompression, 0, "png"), "none");
  // A number without a word for this format gives an empty text.
  EXPECT_EQ(KeywordName(words::kCompression, 5, "png"), "");
  EXPECT_EQ(KeywordName(words::kWatermarkKind, ChoiceIndex(WatermarkKind::Image)), "image");
  EXPECT_EQ(KeywordName(words::kFrameKind, 9), "");
}

}  // namespace
}  // namespace quillmark
