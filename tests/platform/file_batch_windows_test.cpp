#include "platform/file_batch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::ranges::sort(names);
  return names;
}

// Files take their names only when committed, the later one of a name
// wins, a file never committed leaves nothing, a read-only file stays.
TEST(FileBatchOnWindows, FilesTakeTheirNamesOnlyWhenCommitted) {
  const test::TempFolder folder;
  folder.Write("b.jpg", "old");
  const std::string locked = folder.Write("locked.jpg", "old");
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  {
    FileBatch batch;
    ASSERT_TRUE(batch.Stage(folder / "a.jpg", "first"));
    ASSERT_TRUE(batch.Stage(folder / "b.jpg", "second"));
    ASSERT_TRUE(batch.Stage(folder / "a.jpg", "third"));
    ASSERT_TRUE(batch.Stage(locked, "new"));
    EXPECT_EQ(test::ReadFile(folder / "b.jpg"), "old");
    EXPECT_EQ(batch.Commit(4), (std::vector<bool>{true, true, true, false}));
  }
  EXPECT_EQ(test::ReadFile(folder / "a.jpg"), "third");
  EXPECT_EQ(test::ReadFile(folder / "b.jpg"), "second");
  EXPECT_EQ(test::ReadFile(locked), "old");
  {
    FileBatch dropped;
    ASSERT_TRUE(dropped.Stage(folder / "c.jpg", "lost"));
  }
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"a.jpg", "b.jpg", "locked.jpg"}));
}

// The first file written into a folder sweeps the temporaries that no
// writer holds; one a writer holds stays, and a user's own file of a
// like name too.
TEST(FileBatchOnWindows, TheSweepTakesOnlyUnheldTemporaries) {
  const test::TempFolder folder;
  folder.Write(".quillmark-AbCd1234", "left by a run that ended");
  folder.Write(".quillmark-notes.txt", "the user's");
  const HANDLE held = CreateFileA((folder / ".quillmark-Held5678").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteFileAtomically(folder / "out.jpg", "new"));
  CloseHandle(held);
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{".quillmark-Held5678", ".quillmark-notes.txt", "out.jpg"}));
}

TEST(StreamedFileOnWindows, TakesItsNameOnlyWhenWhole) {
  const test::TempFolder folder;
  StreamedFile file;
  ASSERT_TRUE(file.Open(folder / "big.jpg"));
  file.Append("part one, ");
  file.Append("part two");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder / "big.jpg")));
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(test::ReadFile(folder / "big.jpg"), "part one, part two");
}

}  // namespace
}  // namespace quillmark
