/*
 * Checks the INI layer from both ends. Text goes in through IniFile::Parse or IniFile::Open and is
 * asked for with Read, which returns the caller's fallback for an absent key, or with Group, which
 * hands out the entries in file order. Lookups ignore case and groups of one name are merged, so
 * the first line of a key wins even when its group is opened again later. IniWriter is checked
 * apart, against exact bytes.
 */
#include "engine/settings/ini.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

TEST(Ini, NamesAreFoundWithoutRegardToCase) {
  // The last line has no line break and must still be read.
  const IniFile file = IniFile::Parse(
      "\xEF\xBB\xBF\r\n[Output]\r\n  jpg quality =\t80 \r\n; JPG Save As = 3\r\n"
      "JPG Quality = 70\r\n[output]\r\nJPG Chroma = 2");
  EXPECT_EQ(file.Read("OUTPUT", "JPG Quality", "95"), "80");  // the first key wins
  EXPECT_EQ(file.Read("Output", "JPG Save As", "0"), "0");    // a comment
  EXPECT_EQ(file.Read("Output", "JPG Chroma", "0"), "2");     // the groups are one
  EXPECT_EQ(file.Read("Input", "Format", "bmp"), "bmp");
}

TEST(Ini, GroupKeepsKeysInFileOrder) {
  // A key with nothing after its equals sign is kept with an empty value, while a line without the
  // sign makes no entry: two entries, not three.
  const IniFile file = IniFile::Parse("[CLI]\n--B = 1\n--A=\nno equals sign\n[Other]\nX=1\n");
  const IniGroup* group = file.Group("cli");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->entries.size(), 2u);
  EXPECT_EQ(group->entries[0].key, "--B");
  EXPECT_EQ(group->entries[1].key, "--A");
  EXPECT_EQ(group->entries[1].value, "");
  EXPECT_EQ(file.Group("missing"), nullptr);
}

TEST(Ini, TextWithoutByteOrderMarkIsUtf8OrWindows1252) {
  // A9 and E9 are not valid UTF-8 here, so the text is taken as Windows-1252 and converted.
  EXPECT_EQ(IniFile::Parse("[W]\nText = \xA9 Caf\xE9").Read("W", "Text", ""), "© Café");
  EXPECT_EQ(IniFile::Parse("[W]\nText = © Café").Read("W", "Text", ""), "© Café");
}

TEST(Ini, GarbageNeverBreaksTheReader) {
  const std::string garbage[] = {
      std::string("\0\0[\0]=\0\n=\n[", 12), "[unterminated\nkey=1", "]]]\n====\n[a]b]\nk=v=w",
      std::string(100000, '['), "\xFF\xFE\x00"};
  for (const std::string& bytes : garbage) {
    const IniFile file = IniFile::Parse(bytes);
    EXPECT_EQ(file.Read("General", "CFG", "7"), "7");
  }
  // A heading without its closing bracket still opens a group, and a value starts after the first
  // equals sign.
  EXPECT_EQ(IniFile::Parse("[unterminated\nkey=1").Read("unterminated", "key", ""), "1");
  EXPECT_EQ(IniFile::Parse("[a]\nk=v=w").Read("a", "k", ""), "v=w");
}

TEST(Ini, OpenFailsOnMissingFilesAndFolders) {
  const test::TempFolder folder;
  EXPECT_FALSE(IniFile::Open(folder / "missing.ini"));
  EXPECT_FALSE(IniFile::Open(folder.Path()));
  EXPECT_TRUE(IniFile::Open(folder.Write("empty.ini", "")));
}

TEST(Ini, WriterUsesTheSettingsFileLayout) {
  IniWriter writer;
  writer.Group("General");
  writer.Value("CFG", "19");
  writer.Comment();
  EXPECT_EQ(writer.Text(), "\xEF\xBB\xBF\r\n[General]\r\nCFG = 19\r\n; \r\n");
}

// A file of many groups and keys is read in one pass: every group and the
// first line of every key are found, in file order.
TEST(Ini, ManyGroupsAndKeysKeepTheirOrderAndFirstValues) {
  std::string text;
  constexpr int kGroups = 100000;
  for (int i = 0; i < kGroups; ++i) text += "[G" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  // This reopens G7, which then holds k=7, K=later and extra=1, while Read still gives 7.
  text += "[g7]\nK = later\nextra = 1\n[CLI]\n";
  // Each of 1000 keys comes 100 times: Read finds --K999 at i = 999, but the group keeps all
  // 100000 entries.
  for (int i = 0; i < kGroups; ++i) text += "--K" + std::to_string(i % 1000) + " = " + std::to_string(i) + "\n";
  const IniFile file = IniFile::Parse(text);
  EXPECT_EQ(file.Read("g99999", "K", ""), "99999");
  EXPECT_EQ(file.Read("G7", "k", ""), "7");
  EXPECT_EQ(file.Read("G7", "EXTRA", ""), "1");
  EXPECT_EQ(file.Read("cli", "--k999", ""), "999");
  const IniGroup* group = file.Group("G7");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->entries.size(), 3u);
  EXPECT_EQ(group->entries[1].value, "later");
  ASSERT_NE(file.Group("CLI"), nullptr);
  EXPECT_EQ(file.Group("CLI")->entries.size(), size_t{kGroups});
  EXPECT_EQ(file.Group("CLI")->entries[kGroups - 1].key, "--K999");
}

}  // namespace
}  // namespace quillmark
