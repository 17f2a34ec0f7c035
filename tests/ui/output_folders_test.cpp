/*
 * Checks the tab-separated list of recent output folders as it gains a folder, is read for display
 * and is cut to length on loading, along with the comma-separated pick lists of fonts and colours.
 */
#include "ui/main/output_folders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmark {
namespace {

TEST(RememberOutputFolder, PutsTheFolderFirstOnceAndKeepsTheNumber) {
  struct Case {
    std::string recent, folder;
    int number;
    std::string expected;
  } cases[] = {
      {"", "/out", 5, "/out"},
      {"/a\t/b", "/c", 5, "/c\t/a\t/b"},
      {"/a\t/Été\t/b", "/éTÉ", 5, "/éTÉ\t/a\t/b"},  // same folder in another case
      {"/1\t/2\t/3\t/4\t/5", "/6", 5, "/6\t/1\t/2\t/3\t/4"},
      {" /a \t\t/b", "/c", 5, "/c\t/a\t/b"},        // spaces trimmed, empty fields skipped
      {"/a\t/b", "/c", 1, "/c"},
  };
  for (Case& c : cases) {
    // The list is edited in place. With five folders kept and five present, adding /6 puts it in
    // front and drops /5 from the end.
    EXPECT_TRUE(RememberOutputFolder(c.recent, c.folder, c.number));
    EXPECT_EQ(c.recent, c.expected) << c.folder;
  }
  // An empty folder is refused: the result is false and the list stays as it was.
  std::string recent = "/a";
  EXPECT_FALSE(RememberOutputFolder(recent, "", 5));
  EXPECT_EQ(recent, "/a");
}

TEST(RecentOutputFolders, TakesTheFirstFieldsThatAreNotEmpty) {
  // The blank field uses up one of the three places: the fields taken are /a, the blank and /b,
  // the blank is dropped, and /c is never reached.
  EXPECT_EQ(RecentOutputFolders("/a\t \t/b\t/c", 3), (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(RecentOutputFolders("/a\t/b", 0), std::vector<std::string>{});
}

// Lists a hand-edited settings file made long are cut as they load.
TEST(TrimLoadedLists, KeepsTheNumberOfFoldersAndShortPickLists) {
  Settings settings;
  settings.outFoldersNumber = 5;
  for (int i = 0; i < 10000; ++i) settings.recentOutFolders += (i ? "\t/f" : "/f") + std::to_string(i);
  for (int i = 0; i < 2000; ++i) settings.fonts += (i ? ",Face" : "Face") + std::to_string(i);
  settings.fontColors = "FF0000,00FF00";
  settings.backColors = "";
  TrimLoadedLists(settings);
  EXPECT_EQ(settings.recentOutFolders, "/f0\t/f1\t/f2\t/f3\t/f4");
  // A list of n names has n - 1 commas. Counting starts at 0, so Face63 is the 64th and last name
  // kept.
  EXPECT_EQ(std::ranges::count(settings.fonts, ','), static_cast<long>(kLongestPickList) - 1);
  EXPECT_TRUE(settings.fonts.ends_with(",Face63"));
  EXPECT_EQ(settings.fontColors, "FF0000,00FF00");
  EXPECT_EQ(settings.backColors, "");
}

}  // namespace
}  // namespace quillmark
