#include "ui/system_dialogs.h"

#include <wx/utils.h>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "ui/wx_text.h"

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

// The dialogs open in a folder: the one asked for, its nearest existing
// parent, or the home folder, never the desktop's recent files.
TEST(SystemDialogs, DialogsStartInTheNearestExistingFolderElseHome) {
  const test::TempFolder files;
  files.Write("sub/a.txt", "x");
  const std::string home = FromWx(wxGetHomeDir());
  const struct {
    std::string asked, opened;
  } cases[] = {{files / "sub", files / "sub"},
               {files / "gone/deeper/", files.Path() + "/"},
               {"/", "/"},
               {"", home},
               {"relative", home}};
  for (const auto& c : cases) EXPECT_EQ(StartFolder(c.asked), c.opened) << c.asked;
}

}  // namespace
}  // namespace quillmark
