/*
 * Checks the table of interface texts, which are looked up by group and key. LoadTextCatalogue
 * gives the built-in texts and, when passed a path, lays a language file over them. The fixture
 * and BuiltInTexts are compared in both directions, so neither a missing nor an extra text goes
 * unnoticed.
 */
#include "resources/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <tuple>

#include "platform/text.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

// Line breaks in the fixture are written "\r\n".
std::string FixtureText(std::string text) {
  // Each search starts again from the beginning; the loop ends because the two control characters
  // put in contain no backslash to match again.
  for (size_t at; (at = text.find("\\r\\n")) != std::string::npos;) text.replace(at, 4, "\r\n");
  return text;
}

TEST(Catalogue, EveryTextOfTheTableAndNoOther) {
  const TextCatalogue catalogue = LoadTextCatalogue();
  std::set<std::tuple<std::string, std::string, std::string>> expected;
  for (const auto& row : test::FixtureRows("catalogue.tsv")) {
    ASSERT_EQ(row.size(), 3u);
    const std::string text = FixtureText(row[2]);
    EXPECT_EQ(LookupText(catalogue, row[0], row[1]), text) << row[0] << "/" << row[1];
    expected.emplace(row[0], row[1], text);
  }
  EXPECT_EQ(expected.size(), 330u);  // 331 entries, one of them twice
  std::string group;
  int entries = 0;
  // The pairs form one flat list: a "_GROUP_" pair names the group of those that follow it, and
  // "_END_" closes the list, so the current group is carried along.
  for (const CataloguePair& pair : BuiltInTexts()) {
    if (pair.first == "_END_") break;
    if (pair.first == "_GROUP_") {
      group = pair.second;
      continue;
    }
    ++entries;
    const auto entry = std::make_tuple(group, std::string(pair.first), std::string(pair.second));
    EXPECT_TRUE(expected.contains(entry)) << group << "/" << pair.first;
  }
  // The counter includes the repeated entry, which the set holds once, hence one more than 330.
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
  // The file starts with a UTF-8 byte order mark, writes names in another letter case and pads a
  // value with trailing spaces, none of which may show in the results.
  const std::string path = folder.Write(
      "de.ini", "\xEF\xBB\xBF[menu]\r\nexit = Beenden   \r\nfile =\r\nUnknown = x\r\n[Nope]\r\nA = b\r\n");
  const TextCatalogue catalogue = LoadTextCatalogue(path);
  EXPECT_EQ(LookupText(catalogue, "Menu", "Exit"), "Beenden");
  // A key with nothing after its "=" yields an empty text, not the built-in one or kNoStringError.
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
        // Neighbouring threads ask for different texts at the same step: at i = 0 thread 0 reads
        // "Exit" and thread 1 "Ready".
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
