#include "ui/preferences/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "engine/settings/settings.h"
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
    if (!row.field) continue;
    const FieldDescriptor* field = FindSettingsField(*row.field);
    ASSERT_TRUE(field) << row.labelKey;
    if (row.kind == RowKind::Choice) {
      EXPECT_EQ(row.entries.size(), ValueCount(*field)) << field->key;
    }
    if (row.kind == RowKind::Slider || row.kind == RowKind::Gamma) {
      EXPECT_TRUE(std::holds_alternative<ValueRange>(field->values)) << field->key;
    }
    for (const std::optional<FieldMember>& other : {row.unit, row.list}) {
      EXPECT_TRUE(!other || FindSettingsField(*other)) << field->key;
    }
  }
}

bool OnSomePage(const FieldMember& member) {
  const auto edits = [&](std::span<const RowSpec> rows) {
    return std::ranges::any_of(rows, [&](const RowSpec& row) { return row.field == member; });
  };
  return std::ranges::any_of(PreferencePages(), [&](const PageSpec& page) {
    return edits(page.rows) ||
           std::ranges::any_of(page.panels, [&](const PanelSpec& panel) { return edits(panel.rows); });
  });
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

// A rule whose rows or panel are on no page would do nothing, silently.
TEST(PreferencePages, EveryDependencyNamesRowsAndPanelsOfThePages) {
  for (const RowDependency& rule : RowDependencies()) {
    EXPECT_TRUE(OnSomePage(rule.controller)) << DescribedField(rule.controller).key;
    for (const FieldMember& target : rule.rows) EXPECT_TRUE(OnSomePage(target)) << DescribedField(target).key;
    if (rule.effect != RowEffect::ShowPanel) continue;
    EXPECT_TRUE(std::ranges::any_of(PreferencePages(), [&](const PageSpec& page) {
      return std::ranges::any_of(page.panels, [&](const PanelSpec& panel) { return panel.name == rule.panel; });
    })) << rule.panel;
  }
}

}  // namespace
}  // namespace quillmark
