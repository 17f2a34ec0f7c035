/*
 * Pins down the text helpers: conversion between UTF-8 and UTF-16, case mapping, decoding of text
 * files, replacement, trimming and list splitting. Bytes that are not valid UTF-8 must survive
 * conversion and case mapping instead of being rejected. The tests share no state.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(Text, InvalidUtf8BytesBecomeCodeUnitsOfTheirValue) {
  EXPECT_EQ(Utf8ToUtf16("a\xE9z"), (std::u16string{u'a', 0xE9, u'z'}));
  EXPECT_EQ(Utf8ToUtf16("\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  // ED A0 80 would decode to U+D800, a lone surrogate that UTF-8 does not allow, so each byte
  // becomes its own code unit.
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), (std::u16string{0xED, 0xA0, 0x80}));  // encoded surrogate
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600\u00E9"), "\xF0\x9F\x98\x80\xC3\xA9");
}

TEST(Text, CaseMappingIsUnicodeAndKeepsInvalidBytes) {
  EXPECT_EQ(ToUpper("été"), "ÉTÉ");
  EXPECT_EQ(ToLower("ÉTÉ Jpg"), "été jpg");
  EXPECT_EQ(ToUpper("a\xFFz"), "A\xFFZ");
  EXPECT_TRUE(EqualsIgnoreCase("Jpg Quality", "JPG QUALITY"));
  EXPECT_FALSE(EqualsIgnoreCase("", "x"));
  EXPECT_FALSE(EqualsIgnoreCase("x", ""));
  EXPECT_TRUE(EqualsIgnoreCase("", ""));
  EXPECT_FALSE(EqualsIgnoreCase("JPG", "JPGX"));
}

TEST(Text, DecodeTextFileChoosesTheEncoding) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The UTF-16 cases pass a length of 8, two mark bytes and three code units, because the zero
  // bytes inside would end a plain C string.
  const Case cases[] = {
      {"\xEF\xBB\xBFK=\xC3\xA9", "K=é"},
      {"K=\xC3\xA9", "K=é"},
      {"K=\xE9\x80", "K=é€"},  // Windows-1252
      {std::string("\xFF\xFEK\0=\0\xE9\0", 8), "K=é"},
      {std::string("\xFE\xFF\0K\0=\0\xE9", 8), "K=é"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTextFile(c.bytes), c.text) << c.bytes;
}

TEST(Text, ReplaceIgnoreCaseFindsEveryOccurrence) {
  EXPECT_EQ(ReplaceIgnoreCase("%S1% and %s1%", "%s1%", "3"), "3 and 3");
  EXPECT_EQ(ReplaceIgnoreCase("© 2024 ©", "©", "(c)"), "(c) 2024 (c)");
  EXPECT_EQ(ReplaceIgnoreCase("é%s1%", "%S1%", "x"), "éx");
  // An empty search text matches nowhere and leaves the input unchanged.
  EXPECT_EQ(ReplaceIgnoreCase("abc", "", "x"), "abc");
  EXPECT_EQ(Trim("  a b \t", " \t"), "a b");
  EXPECT_EQ(Trim("   "), "");
}

TEST(Text, SplitListTrimsEachElementAndKeepsEmptyOnes) {
  using List = std::vector<std::string_view>;
  // An empty list has no elements, but a trailing comma adds an empty one.
  const struct {
    std::string_view list;
    List elements;
  } cases[] = {{"", {}},
               {"8", {"8"}},
               {"1,4,8,24", {"1", "4", "8", "24"}},
               {" Arial , Tahoma ", {"Arial", "Tahoma"}},
               {"a,,b", {"a", "", "b"}},
               {"a,", {"a", ""}}};
  for (const auto& c : cases) EXPECT_EQ(SplitList(c.list), c.elements) << c.list;
}

}  // namespace
}  // namespace quillmark
