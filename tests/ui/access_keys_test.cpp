/*
 * Checks how menu texts get the "&" that marks the letter used as their access key. One test
 * compares fixed lists of texts with the expected marks; the other takes the texts of the
 * program's own menus from the catalogue and looks for missing or repeated keys.
 */
#include "ui/main/access_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/main/commands.h"
#include "ui/wx_text.h"
#include "resources/catalogue.h"

namespace quillmark {
namespace {

// In the first list "Exit" finds E and i taken and gets x. In the fourth, capitals and small
// letters count as the same: "AB" gets B because a is taken, which leaves nothing for "ba". An "&"
// of the text itself comes out doubled.
TEST(AccessKeys, FirstFreeWordLetterThenAnyFreeLetter) {
  const struct {
    std::vector<std::string> texts;
    std::vector<std::string> marked;
  } cases[] = {
      {{"New", "Add Input Files...", "Select Output Folder...", "Import Files...", "Export Files...", "Exit"},
       {"&New", "&Add Input Files...", "&Select Output Folder...", "&Import Files...", "&Export Files...", "E&xit"}},
      {{"Save", "Select", "Set"}, {"&Save", "S&elect", "Se&t"}},
      {{"Copy & Paste", "C&"}, {"&Copy && Paste", "C&&"}},  // no free letter: no key
      {{"ab", "AB", "ba"}, {"&ab", "A&B", "ba"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> marked;
    for (const wxString& text : WithAccessKeys(c.texts)) marked.push_back(FromWx(text));
    EXPECT_EQ(marked, c.marked);
  }
}

// Every entry of every menu gets a key of its own within its menu.
TEST(AccessKeys, EveryMenuEntryHasAUniqueKey) {
  const TextCatalogue catalogue = LoadTextCatalogue();
  for (const MenuDefinition& menu : MainMenus()) {
    std::vector<std::string> texts;
    for (const MenuSlot& slot : menu.slots) {
      // Empty slots have no text and take no part.
      if (slot) texts.push_back(LookupText(catalogue, "Menu", slot->textKey));
    }
    std::set<wxUniChar> keys;
    for (const wxString& text : WithAccessKeys(texts)) {
      const int mark = text.Find('&');
      ASSERT_NE(mark, wxNOT_FOUND) << text;
      // The key is the character behind the mark, in lower case; insert reports false when the
      // menu already has it.
      EXPECT_TRUE(keys.insert(text.Lower()[static_cast<size_t>(mark) + 1]).second) << text;
    }
  }
}

}  // namespace
}  // namespace quillmark
