/*
 * Checks the path helpers against the rules of the system the tests run on, against the running
 * test program itself, and against real files in a temporary folder. The text rules need no disk,
 * so one table serves both systems and each run picks its own column. The file checks build on one
 * small tree, whose picture of ten bytes serves the later size and bound checks.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/path_text.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

// What counts from no base folder, and the separator the program writes.
TEST(Paths, AbsolutePathsAndSeparatorsAreTheSystemsOwn) {
  const bool windows = PathSeparators().find('\\') != std::string_view::npos;
  // On Windows a lone leading separator is enough, but "C:pics" counts from the drive's current
  // folder and "1:" is no drive letter.
  const struct {
    const char* path;
    bool onLinux;
    bool onWindows;
  } cases[] = {
      {"/pics/", true, true},       {"pics/", false, false},    {"", false, false},
      {"C:\\pics\\", false, true},  {"c:/pics", false, true},    {"C:pics", false, false},
      {"\\\\server\\share\\", false, true}, {"\\\\?\\C:\\x", false, true}, {"\\pics", false, true},
      {"1:\\pics", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), windows ? c.onWindows : c.onLinux) << c.path;
  EXPECT_EQ(WithSeparator("C:/out"), windows ? "C:/out\\" : "C:/out/");
  EXPECT_EQ(WithSeparator("out/"), "out/");
  // On Linux a backslash is an ordinary character in a file name, so the text must come back
  // unchanged there.
  EXPECT_EQ(NativeSeparators("C:/a\\b/"), windows ? "C:\\a\\b\\" : "C:/a\\b/");
}

TEST(Paths, TheProgramIsFoundInItsOwnFolder) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(PathSeparators().find(folder.back()), std::string_view::npos);
  EXPECT_TRUE(IsFile(ExecutablePath()));
  EXPECT_EQ(FolderPart(ExecutablePath()), folder);
  // This is the name of the test program, so renaming its build target breaks the check.
  EXPECT_EQ(ProgramName(), "platform_tests");
  EXPECT_NE(PathSeparators().find(RelativePathBase().back()), std::string_view::npos);
}

// Folders made with their parents, files told apart from folders and from
// nothing, the same file under two paths, and whole files within a bound.
TEST(Paths, FoldersAndFilesAreMadeToldAndRead) {
  const test::TempFolder folder;
  const std::string deep = folder / "a/b/c";
  EXPECT_TRUE(CreateFolders(deep));
  EXPECT_TRUE(IsFolder(deep));
  EXPECT_TRUE(CreateFolders(deep));  // there already
  EXPECT_FALSE(CreateFolder(deep));
  const std::string file = folder.Write("a/b/picture.bmp", "0123456789");
  EXPECT_TRUE(IsFile(file));
  EXPECT_FALSE(IsFile(deep));
  EXPECT_TRUE(PathExists(file) && NameTaken(file));
  EXPECT_FALSE(PathExists(folder / "missing") || NameTaken(folder / "missing"));
  EXPECT_EQ(RegularFileBytes(file), 10u);
  EXPECT_EQ(RegularFileBytes(deep), 0u);
  EXPECT_TRUE(SameFile(file, folder / "a/b/c/../picture.bmp"));
  EXPECT_FALSE(SameFile(file, deep));
  EXPECT_TRUE(SameFile(CanonicalPath(folder / "a/b/c/../picture.bmp"), file));
  EXPECT_EQ(ReadWholeFile(file, 10), "0123456789");
  // The bound is inclusive and never cuts: ten bytes fit in 10, while 9 gives nothing instead of
  // the first nine.
  EXPECT_FALSE(ReadWholeFile(file, 9));
  EXPECT_FALSE(ReadWholeFile(deep, 100));
  EXPECT_FALSE(ReadWholeFile(folder / "missing", 100));
}

}  // namespace
}  // namespace quillmark
