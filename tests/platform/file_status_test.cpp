/*
 * Checks what a path and an open file tell about the same file, using ten known bytes written in a
 * temporary folder. Missing names must come back as empty or failed results, and a moved file must
 * change owner.
 */
#include "platform/file_status.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

constexpr FileTime kSecond = 1'000'000'000;

// A file read where its bytes lie and told as it stands, under names of
// any script and paths beyond 260 characters.
TEST(FileStatus, AFileIsToldAndReadWhereItsBytesLie) {
  const test::TempFolder folder;
  // Grows until the whole path reaches 300 characters, so it passes 260 however short the
  // temporary folder's own path is.
  std::string deep = "d";
  while ((folder.Path() + "/" + deep).size() < 300) deep += "/folder-of-a-long-path";
  const std::string names[] = {"plain.bmp", "\xE4\xBE\x8B\xE3\x81\x88-\xC3\xA9t\xC3\xA9.bmp", deep + "/deep.bmp"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = folder.Write(name, "0123456789");
    const std::optional<FileStatus> status = StatusOf(path);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, FileStatus::Kind::File);
    EXPECT_EQ(status->size, 10u);
    // Whole seconds read back exactly even where the file system stores times more coarsely than
    // nanoseconds.
    ASSERT_TRUE(SetModified(path, 1'300'000'000 * kSecond));
    EXPECT_EQ(StatusOf(path)->modified, 1'300'000'000 * kSecond);

    const ReadOnlyFile file(path);
    ASSERT_TRUE(file.IsOpen());
    const std::optional<FileStatus> opened = file.Status();
    ASSERT_TRUE(opened);
    // Id and device together show that the handle and the name lead to one file.
    EXPECT_EQ(opened->id, StatusOf(path)->id);
    EXPECT_EQ(opened->device, StatusOf(path)->device);
    char bytes[8] = {};
    EXPECT_EQ(file.ReadAt(3, bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "3456");
    // Offset 8 of 10 leaves two bytes, so the count is short rather than an error.
    EXPECT_EQ(file.ReadAt(8, bytes, 8), 2);  // what is left at the end
    EXPECT_EQ(std::string(bytes, 2), "89");
  }
}

TEST(FileStatus, FoldersAndMissingNamesAreToldApart) {
  const test::TempFolder folder;
  EXPECT_EQ(StatusOf(folder.Path())->kind, FileStatus::Kind::Folder);
  EXPECT_EQ(NameStatusOf(folder.Path())->kind, FileStatus::Kind::Folder);
  EXPECT_FALSE(StatusOf(folder / "missing.bmp"));
  EXPECT_FALSE(SetModified(folder / "missing.bmp", kSecond));
  EXPECT_FALSE(ReadOnlyFile(folder / "missing.bmp").IsOpen());
  ReadOnlyFile moved(folder.Write("a.bmp", "a"));
  const ReadOnlyFile taker = std::move(moved);
  // The source must give up its handle, or both objects would close it.
  EXPECT_FALSE(moved.IsOpen());
  EXPECT_TRUE(taker.IsOpen());
}

}  // namespace
}  // namespace quillmark
