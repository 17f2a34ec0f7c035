#include "ui/preferences/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "engine/settings.h"
#include "resources/catalogue.h"

namespace quillmark {
namespace {

// The values a choice field may hold, as the settings table says; a table
// shared by several formats counts the words of the field's format.
size_t ValueCount(const FieldDescriptor& field) {
  if (const auto* words = std::get_if<KeywordTable>(&field.values)) {
    size_t count = 0;
    for (const Keyword& word : *words) {
      if (word.formats.empty() || word.formats.find(field.format) != std::string_view::npos) {
        count = std::max<size_t>(count, word.value + 1u);
      }
    }
    return count;
  }
  const auto& range = std::get<ValueRange>(field.values);
  return static_cast<size_t>(range.max - range.min + 1);
}

void CheckRows(const TextCatalogue& catalogue, std::span<const RowSpec> rows) {
  for (const RowSpec& row : rows) {
    EXPECT_NE(LookupText(catalogue, "Preferences", row.labelKey), kNoStringError) << row.labelKey;
    for (const std::string_view entry : row.entries) {
      EXPECT_NE(LookupText(catalogue, "Preferences", entry), kNoStringError) << entry;
    }
    if (row.key.empty()) continue;
    const FieldDescriptor* field = FindSettingsField(row.key, row.section);
    ASSERT_TRUE(field) << row.key;
    if (row.kind == RowKind::Choice) {
      EXPECT_EQ(row.entries.size(), ValueCount(*field)) << row.key;
    }
    if (row.kind == RowKind::Slider || row.kind == RowKind::Gamma) {
      EXPECT_TRUE(std::holds_alternative<ValueRange>(field->values)) << row.key;
    }
    for (const std::string_view key : {row.unitKey, row.listKey}) {
      EXPECT_TRUE(key.empty() || FindSettingsField(key)) << key;
    }
  }
}

// Every row edits a setting of the settings table, offers exactly the
// values that setting takes, and finds its texts in the catalogue.
TEST(PreferencePages, RowsMatchTheSettingsTableAndTheCatalogue) {
  const TextCatalogue catalogue = LoadTextCatalogue();
  ASSERT_EQ(PreferencePages().size(), 9u);
  for (const PageSpec& page : PreferencePages()) {
    EXPECT_NE(LookupText(catalogue, "Preferences", page.categoryKey), kNoStringError);
    CheckRows(catalogue, page.rows);
    for (const PanelSpec& panel : page.panels) CheckRows(catalogue, panel.rows);
  }
}

}  // namespace
}  // namespace quillmark
