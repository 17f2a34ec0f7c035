#include "platform/folder_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// Whatever order the names were made in and the file system keeps them,
// they come back as NTFS lists them: by their upper-cased UTF-16 code units,
// so "_" after "Z", an astral character (a surrogate pair) before a
// full-width letter, and names that differ only in case by their bytes
// (where the file system tells them apart: on NTFS the first one made
// stays).
TEST(FolderListing, NamesComeInTheOrderOfWindows) {
  test::TempFolder folder;
  folder.Write("probe", "x");
  const bool caseKept = !std::filesystem::exists(folder / "PROBE");
  std::filesystem::remove(folder / "probe");
  std::vector<std::string> expected = {"1.bmp", "A.bmp", "a.BMP", "b", "pic03.bmp", "pic27.bmp",
                                       "Z.bmp", "_x.bmp", "é.bmp", "\xF0\x9F\x98\x80.bmp",
                                       "\xEF\xBD\x9A.bmp"};
  for (const size_t i : {6u, 3u, 10u, 0u, 8u, 5u, 1u, 9u, 2u, 7u, 4u}) {
    if (expected[i] == "b") {
      folder.Write("b/inside.bmp", "x");
    } else {
      folder.Write(expected[i], "x");
    }
  }
  if (!caseKept) std::erase(expected, "a.BMP");
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(folder / "")) names.push_back(entry.name);
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(ListFolder(folder / "missing/").empty());
}

}  // namespace
}  // namespace quillmark
