#include "ui/main/input_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

std::vector<std::string> Files(const InputList& inputs) {
  std::vector<std::string> paths;
  for (const auto& entry : inputs.files) paths.push_back(entry.first);
  std::ranges::sort(paths);
  return paths;
}

// Deleting rows takes their files from the job, leaves the next row to
// select where the last one was, and can be undone once, until the list
// changes otherwise.
TEST(InputRows, DeleteTakesRowsAndFilesAndUndoBringsThemBackOnce) {
  InputList inputs;
  InputRows rows(inputs);
  const std::vector<std::string> paths = {"/a.bmp", "/b.bmp", "/c.bmp", "/d.bmp", "/e.bmp"};
  for (const std::string& path : paths) inputs.files.Insert(path, "");
  rows.Append(paths);
  const struct {
    const char* name;
    std::vector<size_t> selected;
    std::vector<std::string> left;
    std::optional<size_t> next;
  } cases[] = {
      {"one in the middle", {2}, {"/a.bmp", "/b.bmp", "/d.bmp", "/e.bmp"}, 2},
      {"two apart", {1, 3}, {"/a.bmp", "/c.bmp", "/e.bmp"}, 2},
      {"the last", {4}, {"/a.bmp", "/b.bmp", "/c.bmp", "/d.bmp"}, 3},
      {"all", {0, 1, 2, 3, 4}, {}, std::nullopt},
      {"none", {}, paths, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows.Delete(c.selected), c.next);
    EXPECT_EQ(rows.Rows(), c.left);
    std::vector<std::string> files = c.left;
    std::ranges::sort(files);
    EXPECT_EQ(Files(inputs), files);
    EXPECT_EQ(rows.CanUndo(), !c.selected.empty());
    if (c.selected.empty()) continue;
    EXPECT_EQ(rows.Undo(), c.selected);
    EXPECT_EQ(rows.Rows(), paths);
    EXPECT_EQ(Files(inputs), paths);
    EXPECT_FALSE(rows.CanUndo());
  }
  rows.Delete({0});
  rows.Append({"/f.bmp"});  // a change of the list ends what Undo would bring back
  EXPECT_FALSE(rows.CanUndo());
  EXPECT_TRUE(rows.Undo().empty());
  EXPECT_EQ(rows.Text({0, 2}), "/b.bmp\r\n/d.bmp");
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0u);
  EXPECT_TRUE(inputs.files.Empty());
}

}  // namespace
}  // namespace quillmark
