/*
 * Covers how files get onto a job's input list: one at a time, from a folder tree and from a list
 * file. Two plain tests pin the path helpers; the others share a fixture with a temporary folder,
 * a job state and a progress record. Most of them write real files, call the import function
 * directly and then read back the list and the counts.
 */
#include "engine/input_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

TEST(InputFiles, PathExtension) {
  struct Case {
    const char* path;
    const char* extension;
  };
  // The text after the last dot counts, in its own letter case. A dot in a folder name or at the
  // start of a file name does not make an extension, one with a space inside counts as none, and a
  // closing quote is dropped.
  const Case cases[] = {
      {"/in/photo.BMP", "BMP"},     {"/in/a.b.rle", "rle"},   {"/in/.bmp", ""},
      {"/in/noext", ""},            {"/in.d/noext", ""},      {"/in/my file", ""},
      {"/in/a.bmp\"", "bmp"},       {"c:\\in\\a.dib", "dib"}, {".bmp", ""},
      {"/in/name.my ext", ""},      {"a.", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathExtension(c.path), c.extension) << c.path;
}

TEST(InputFiles, RelativeSubfolder) {
  EXPECT_EQ(RelativeSubfolder("/pics/2020/a.bmp", "/pics/"), "2020/");
  EXPECT_EQ(RelativeSubfolder("/pics/a.bmp", "/pics/"), "");
  EXPECT_EQ(RelativeSubfolder("/other/a.bmp", "/pics/"), "");
  EXPECT_EQ(RelativeSubfolder("/pics/a.bmp", ""), "");
  EXPECT_EQ(RelativeSubfolder("/Pics/2020/a.bmp", "/pics/"), "");  // letter case matters
}

class Collection : public ::testing::Test {
 protected:
  Collection() {
    ResetJobState(job, BuildFormatRegistry(), Edition{}, "/program/");
    // With this set, added files are not passed to showAddedInputFile, which only the window test
    // fills in.
    job.fromCommandLine = true;
  }
  // The default content matters only in that it is not empty: a file of no bytes is refused.
  std::string File(const std::string& name, std::string_view content = "BM data") {
    return folder.Write(name, content);
  }
  std::vector<std::pair<std::string, std::string>> Entries() const {
    std::vector<std::pair<std::string, std::string>> entries(job.inputFiles.begin(), job.inputFiles.end());
    // Sorted, so that the expectations do not depend on the order in which the list walks its
    // entries.
    std::ranges::sort(entries);
    return entries;
  }
  std::string Under(const std::string& name) const { return folder / name; }

  test::TempFolder folder;
  JobState job;
  ConversionProgress progress;
};

TEST_F(Collection, AddInputFileFilters) {
  EXPECT_TRUE(AddInputFile(job, File("photo.BMP")));
  EXPECT_FALSE(AddInputFile(job, Under("photo.BMP")));  // already there
  EXPECT_TRUE(AddInputFile(job, File("PHOTO.bmp")));     // another spelling is another file
  EXPECT_TRUE(AddInputFile(job, File("a.rle")));
  EXPECT_TRUE(AddInputFile(job, File("a.dib")));
  EXPECT_FALSE(AddInputFile(job, File("empty.bmp", "")));
  EXPECT_FALSE(AddInputFile(job, File("photo.png")));
  EXPECT_FALSE(AddInputFile(job, File("noext")));
  EXPECT_FALSE(AddInputFile(job, Under("missing.bmp")));
  EXPECT_EQ(job.inputFiles.Size(), 4u);
}

TEST_F(Collection, WindowIsToldOfAddedFilesOnlyWithoutCommandLine) {
  std::vector<std::string> shown;
  job.showAddedInputFile = [&](const std::string& path) { shown.push_back(path); };
  AddInputFile(job, File("a.bmp"));
  job.fromCommandLine = false;
  AddInputFile(job, File("b.bmp"));
  // a.bmp went in while fromCommandLine was still true, so only b.bmp is told.
  EXPECT_EQ(shown, std::vector<std::string>{Under("b.bmp")});
}

TEST_F(Collection, FolderImportKeepsSubfoldersAndSurvivesLinkLoops) {
  File("in/a.bmp");
  File("in/2020/b.bmp");
  File("in/2020/summer/c.Dib");
  File("in/2020/notes.txt");
  File("in/zero.bmp", "");
  // The link leads back to the imported folder; a scan that simply followed it would meet the same
  // pictures again under ever longer paths.
  std::filesystem::create_directory_symlink(Under("in"), Under("in/2020/loop"));
  job.inputPath = Under("in/");
  progress.Reset();
  ScanFolderWorker(job, progress);
  EXPECT_EQ(progress.converted, 3);
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, std::string>>{
                           {Under("in/2020/b.bmp"), "2020/"},
                           {Under("in/2020/summer/c.Dib"), "2020/summer/"},
                           {Under("in/a.bmp"), ""}}));
  // The three are a.bmp, zero.bmp and 2020, refused or not. The equal count above is another
  // three: a.bmp, b.bmp and c.Dib.
  EXPECT_EQ(progress.currentIndex, 3);  // entries directly inside the folder

  progress.Reset();
  progress.Stop();  // a stopped import takes nothing
  // Emptied so that the three files of the first scan cannot hide what the second one does.
  job.inputFiles.Clear();
  ScanFolderWorker(job, progress);
  EXPECT_EQ(job.inputFiles.Size(), 0u);
}

TEST_F(Collection, ListLines) {
  EXPECT_EQ(ReadListLines("\xEF\xBB\xBF/a.bmp\r\n  /b c.bmp  \r\n\r\n/d.bmp"),
            (std::vector<std::string>{"/a.bmp", "/b c.bmp", "/d.bmp"}));
  EXPECT_EQ(ReadListLines("/a.bmp\n/b.bmp\n"), (std::vector<std::string>{"/a.bmp", "/b.bmp"}));
  // FF FE marks UTF-16 with the low byte first, so the ten bytes are the mark and four characters:
  // "/a" and a line end.
  EXPECT_EQ(ReadListLines(std::string("\xFF\xFE/\0a\0\r\0\n\0", 10)), std::vector<std::string>{"/a"});
  EXPECT_EQ(ReadListLines("/caf\xE9.bmp"), std::vector<std::string>{"/caf\xE9.bmp"});  // bytes kept
  EXPECT_TRUE(ReadListLines("").empty());
}

TEST_F(Collection, ListImportMixesFilesAndFolders) {
  File("pics/x.bmp");
  File("pics/deep/y.bmp");
  const std::string single = File("single.rle");
  // The folder gives x.bmp and deep/y.bmp, and single.rle makes three. The missing file, the blank
  // line, the second single.rle, the list itself and the repeated x.bmp add nothing.
  job.inputFile = File("list.lst", "\xEF\xBB\xBF" + Under("pics") + "\r\n" + single + "\r\n" +
                                       Under("missing.bmp") + "\r\n\r\n" + single + "\r\n" +
                                       Under("list.lst") + "\n" + Under("pics/x.bmp"));
  progress.Reset();
  ImportListWorker(job, progress);
  EXPECT_EQ(progress.converted, 3);
  EXPECT_EQ(job.inputFiles.Size(), 3u);
  EXPECT_TRUE(job.inputFiles.Contains(Under("pics/deep/y.bmp")));

  job.inputFile = Under("missing.txt");  // an unreadable list adds nothing
  progress.Reset();
  ImportListWorker(job, progress);
  EXPECT_EQ(progress.converted, 0);
}

}  // namespace
}  // namespace quillmark
