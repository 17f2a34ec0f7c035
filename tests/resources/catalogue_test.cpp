#include "resources/catalogue.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/text.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

TEST(Catalogue, EveryBuiltInTextIsFound) {
  const TextCatalogue catalogue = LoadTextCatalogue();
  std::string group;
  int groups = 0, entries = 0;
  for (const CataloguePair& pair : BuiltInTexts()) {
    if (pair.first == "_END_") break;
    if (pair.first == "_GROUP_") {
      group = pair.second;
      ++groups;
      continue;
    }
    ++entries;
    EXPECT_EQ(LookupText(catalogue, group, pair.first), pair.second) << group << "/" << pair.first;
  }
  EXPECT_EQ(groups, 8);
  EXPECT_EQ(entries, 331);
}

TEST(Catalogue, LookupsIgnoreCaseAndMissOnlyWhatIsMissing) {
  const TextCatalogue catalogue = LoadTextCatalogue();
  for (const char* key : {"File", "file", "FILE", "fIlE"}) {
    EXPECT_EQ(LookupText(catalogue, "menu", key), "File");
  }
  EXPECT_EQ(LookupText(catalogue, "Menu", "Nope"), kNoStringError);
  EXPECT_EQ(LookupText(catalogue, "NoGroup", "File"), kNoStringError);
  EXPECT_EQ(LookupText(catalogue, "Menu", "Exit"), "Exit");
  EXPECT_EQ(LookupText(catalogue, "Menu", ""), kNoStringError);
  EXPECT_EQ(LookupText(catalogue, "Menu", "Über"), kNoStringError);
  EXPECT_EQ(LookupText(catalogue, "Preferences", "Medium"), "Medium");
  EXPECT_EQ(LookupText(catalogue, "Preferences", "Check For Updates"), "Check for Updates:");
  EXPECT_EQ(LookupText(catalogue, "Msg", "Invalid output folder"),
            "The following output folder is invalid or doesn't exist:\r\n%s1%\r\n\r\n"
            "Please, correct the output path and try again!");
}

TEST(Catalogue, LanguageFileReplacesTexts) {
  const test::TempFolder folder;
  const std::string path = folder.Write(
      "de.ini", "\xEF\xBB\xBF[menu]\r\nexit = Beenden   \r\nfile =\r\nUnknown = x\r\n[Nope]\r\nA = b\r\n");
  const TextCatalogue catalogue = LoadTextCatalogue(path);
  EXPECT_EQ(LookupText(catalogue, "Menu", "Exit"), "Beenden");
  EXPECT_EQ(LookupText(catalogue, "Menu", "File"), "");
  EXPECT_EQ(LookupText(catalogue, "Menu", "New"), "New");
  EXPECT_EQ(LookupText(catalogue, "General", "Ready"), "Ready");
  EXPECT_EQ(LookupText(LoadTextCatalogue(folder / "missing.ini"), "Menu", "Exit"), "Exit");
}

TEST(Catalogue, LookupsFromSeveralThreads) {
  const TextCatalogue catalogue = LoadTextCatalogue();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const bool menu = (i + t) % 2 == 0;
        const std::string text = menu ? LookupText(catalogue, "Menu", "Exit")
                                      : LookupText(catalogue, "General", "Ready");
        if (text != (menu ? "Exit" : "Ready")) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace quillmark
