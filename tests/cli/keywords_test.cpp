/*
 * Checks the keyword tables in both directions: words of options and profiles to the numbers of
 * settings, and numbers back to words. The way back can depend on the file format, since formats
 * share the compression numbers.
 */
#include "cli/keywords.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

namespace kw = keywords;

TEST(Keywords, WordsToValues) {
  struct Case {
    const KeywordTable* table;
    const char* word;
    int value;
  };
  // Words match in any case but only whole: "48hs" is not "48". The effect table spells its word
  // "strikethrought", so the usual spelling falls to 0, as the empty word does.
  const Case cases[] = {
      {&kw::kJpegEncoding, "progressive", 3}, {&kw::kJpegEncoding, "Progressive", 3},
      {&kw::kJpegEncoding, "BASELINE", 0},    {&kw::kRawLoadMode, "48", 5},
      {&kw::kRawLoadMode, "48hs", 4},         {&kw::kFontEffect, "STRIKETHROUGH", 0},
      {&kw::kFontEffect, "strikethrought", 2}, {&kw::kSizeMode, "SCALED", 0},
      {&kw::kCompression, "LZW", 6},          {&kw::kCompression, "zip", 1},
      {&kw::kPosition, "BottomRight", 8},     {&kw::kDitherAlgorithm, "cluster16", 6},
      {&kw::kTimestamp, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeywordToValue(*c.table, c.word), c.value) << c.word;
}

TEST(Keywords, NamesOfValues) {
  // Value 1 is "zip", "ccittfax3" or "rle" by format; a number without a name gives an empty
  // string.
  EXPECT_EQ(KeywordName(kw::kCompression, 6, "tiff"), "lzw");
  EXPECT_EQ(KeywordName(kw::kCompression, 1, "exr"), "zip");
  EXPECT_EQ(KeywordName(kw::kCompression, 2, "png"), "zlib6");
  EXPECT_EQ(KeywordName(kw::kCompression, 1, "tiff"), "ccittfax3");
  EXPECT_EQ(KeywordName(kw::kCompression, 1, "bmp"), "rle");
  EXPECT_EQ(KeywordName(kw::kCompression, 0, "png"), "none");
  EXPECT_EQ(KeywordName(kw::kCompression, 5, "png"), "");
  EXPECT_EQ(KeywordName(kw::kWatermarkType, 2), "image");
  EXPECT_EQ(KeywordName(kw::kFrameType, 9), "");
}

}  // namespace
}  // namespace quillmark
