#include "ui/system_dialogs.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(SystemDialogs, FilterPatternsMatchEitherCaseAndTitlesStay) {
  const struct {
    std::string_view filter, expected;
  } cases[] = {
      {"Portable Network Graphics|*.png", "Portable Network Graphics|*.[pP][nN][gG]"},
      {"All Supported Files|*.jpg;*.JPE|All Files (*.*)|*.*",
       "All Supported Files|*.[jJ][pP][gG];*.[jJ][pP][eE]|All Files (*.*)|*.*"},
      {"Text Files|*.txt;*.lst", "Text Files|*.[tT][xX][tT];*.[lL][sS][tT]"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CaseInsensitiveFilter(c.filter), c.expected) << c.filter;
}

}  // namespace
}  // namespace quillmark
