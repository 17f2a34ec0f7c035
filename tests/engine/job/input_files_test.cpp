#include "engine/job/input_files.h"
#include "platform/path_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

#include "support/jobs.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

TEST(InputFiles, PathExtension) {
  struct Case {
    const char* path;
    const char* extension;
  };
  const Case cases[] = {
      {"/in/photo.BMP", "BMP"},     {"/in/a.b.rle", "rle"},   {"/in/.bmp", ""},
      {"/in/noext", ""},            {"/in.d/noext", ""},      {"/in/my file", ""},
      {"/in/a.bmp\"", "bmp"},       {"c:\\in\\a.dib", "dib"}, {".bmp", ""},
      {"/in/name.my ext", ""},      {"a.", ""},               {"/in/x\\y.bmp", "bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathExtension(c.path), c.extension) << c.path;
  // "\\" is an ordinary character of a name on Linux, a separator on
  // Windows.
  const bool windows = PathSeparators().find('\\') != std::string_view::npos;
  EXPECT_EQ(PathExtension("/in/a.b\\c"), windows ? "" : "b\\c");
  EXPECT_EQ(PathExtension("/in\\.bmp"), windows ? "" : "bmp");
  EXPECT_EQ(FolderPart("/in/x\\y.bmp"), windows ? "/in/x\\" : "/in/");
  EXPECT_EQ(FolderPart("x\\y.bmp"), windows ? "x\\" : "");
}

TEST(InputFiles, RelativeSubfolder) {
  EXPECT_EQ(RelativeSubfolder("/pics/2020/a.bmp", "/pics/"), "2020/");
  EXPECT_EQ(RelativeSubfolder("/pics/a.bmp", "/pics/"), "");
  EXPECT_EQ(RelativeSubfolder("/other/a.bmp", "/pics/"), "");
  EXPECT_EQ(RelativeSubfolder("/pics/a.bmp", ""), "");
  EXPECT_EQ(RelativeSubfolder("/Pics/2020/a.bmp", "/pics/"), "");  // letter case matters
  // The base counts only where the path begins with it.
  EXPECT_EQ(RelativeSubfolder("/data/backup/data/x.bmp", "/data/"), "backup/data/");
  EXPECT_EQ(RelativeSubfolder("/old/data/x.bmp", "/data/"), "");
}

class Collection : public ::testing::Test {
 protected:
  Collection() { ResetJobState(job, BuildFormatRegistry(), Edition{}); }
  std::string File(const std::string& name, std::string_view content = "BM data") {
    return folder.Write(name, content);
  }
  std::vector<std::pair<std::string, std::string>> Entries() const {
    std::vector<std::pair<std::string, std::string>> entries(list.files.begin(), list.files.end());
    std::ranges::sort(entries);
    return entries;
  }
  std::string Under(const std::string& name) const { return folder / name; }

  test::TempFolder folder;
  JobState job;
  InputList& list = job.inputs;
  ConversionProgress progress;
  test::RecordedEvents events;
};

TEST_F(Collection, AddInputFileFilters) {
  EXPECT_TRUE(AddInputFile(list, File("photo.BMP"), events));
  EXPECT_FALSE(AddInputFile(list, Under("photo.BMP"), events));  // already there
  EXPECT_TRUE(AddInputFile(list, File("PHOTO.bmp"), events));     // another spelling is another file
  EXPECT_TRUE(AddInputFile(list, File("a.rle"), events));
  EXPECT_TRUE(AddInputFile(list, File("a.dib"), events));
  EXPECT_FALSE(AddInputFile(list, File("empty.bmp", ""), events));
  EXPECT_FALSE(AddInputFile(list, File("photo.png"), events));
  EXPECT_FALSE(AddInputFile(list, File("noext"), events));
  EXPECT_FALSE(AddInputFile(list, Under("missing.bmp"), events));
  // A folder named like a picture is never listed as a file.
  std::filesystem::create_directories(Under("trip.bmp"));
  EXPECT_FALSE(AddInputFile(list, Under("trip.bmp"), events));
  EXPECT_EQ(list.files.Size(), 4u);
  // Only what was added is told.
  const std::vector<std::string> added = {"added " + Under("photo.BMP"), "added " + Under("PHOTO.bmp"),
                                          "added " + Under("a.rle"), "added " + Under("a.dib")};
  EXPECT_EQ(events.Lines(), added);
}

TEST_F(Collection, FolderImportKeepsSubfoldersAndSurvivesLinkLoops) {
  File("in/a.bmp");
  File("in/2020/b.bmp");
  File("in/2020/summer/c.Dib");
  File("in/2020/notes.txt");
  File("in/zero.bmp", "");
  std::filesystem::create_directory_symlink(Under("in"), Under("in/2020/loop"));
  progress.Reset();
  ScanFolderWorker(list, Under("in/"), progress, events);
  EXPECT_EQ(progress.added, 3);
  EXPECT_EQ(progress.converted, 0);  // an import converts nothing
  EXPECT_TRUE(progress.ended);
  EXPECT_EQ(list.importBase, Under("in/"));
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, std::string>>{
                           {Under("in/2020/b.bmp"), "2020/"},
                           {Under("in/2020/summer/c.Dib"), "2020/summer/"},
                           {Under("in/a.bmp"), ""}}));
  EXPECT_EQ(progress.currentIndex, 3);  // entries directly inside the folder

  progress.Reset();
  progress.Stop();  // a stopped import takes nothing
  list.files.Clear();
  ScanFolderWorker(list, Under("in/"), progress, events);
  EXPECT_EQ(list.files.Size(), 0u);
}

// Which of two pictures of a folder a run converts after the other is
// known without the run: the import's list walks them in that order.
TEST_F(Collection, WhichOfTwoPicturesARunConvertsLaterIsKnownBeforehand) {
  // Some in other buckets of the list, and three in one, where the order
  // of their names decides.
  std::vector<std::string> names;
  std::map<size_t, std::vector<std::string>> byBucket;
  for (int i = 0; byBucket.empty() || std::ranges::none_of(byBucket, [](const auto& b) { return b.second.size() >= 3; });
       ++i) {
    const std::string name = "p" + std::to_string(i) + (i % 3 ? ".bmp" : ".DIB");
    byBucket[BucketOf(Under("in/" + name))].push_back(name);
    if (i < 20) names.push_back(name);
  }
  for (const auto& [bucket, inIt] : byBucket) {
    if (inIt.size() >= 3) names.insert(names.end(), inIt.begin(), inIt.end());
  }
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) File("in/" + name);
  progress.Reset();
  ScanFolderWorker(list, Under("in/"), progress, events);
  std::vector<std::string> order;
  for (const auto& entry : list.files) order.push_back(entry.first);
  ASSERT_EQ(order.size(), names.size());
  for (size_t a = 0; a < order.size(); ++a) {
    for (size_t b = 0; b < order.size(); ++b) {
      if (a == b) continue;
      EXPECT_EQ(ConvertedAfter(order[a], order[b]), a > b) << order[a] << " " << order[b];
    }
  }
}

// A stop asked for while a deep sub-folder is read ends the import there,
// not only between the entries of the imported folder.
TEST_F(Collection, AStopReachesIntoSubfolders) {
  for (const std::string name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) File("in/deep/er/" + name);
  class StopAtFirst : public JobEvents {
   public:
    explicit StopAtFirst(ConversionProgress& progress) : progress_(progress) {}
    void FileAdded(const std::string&) override { progress_.Stop(); }

   private:
    ConversionProgress& progress_;
  } stopAtFirst(progress);
  progress.Reset();
  ScanFolderWorker(list, Under("in/"), progress, stopAtFirst);
  EXPECT_EQ(list.files.Size(), 1u);
  EXPECT_TRUE(progress.ended);
}

TEST_F(Collection, FoldersReachedThroughTwoLinksAreReadUnderBoth) {
  File("in/2020/a.bmp");
  std::filesystem::create_directory_symlink(Under("in/2020"), Under("in/latest"));
  std::filesystem::create_directory_symlink(Under("in"), Under("in/2020/up"));  // a loop
  progress.Reset();
  ScanFolderWorker(list, Under("in/"), progress, events);
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, std::string>>{
                           {Under("in/2020/a.bmp"), "2020/"}, {Under("in/latest/a.bmp"), "latest/"}}));
}

TEST_F(Collection, ImportsReadABoundedNumberOfEntries) {
  for (const std::string name : {"a.bmp", "b.bmp", "c.bmp", "sub/d.bmp", "sub/e.bmp"}) File("in/" + name);
  progress.Reset();
  ScanFolderWorker(list, Under("in/"), progress, events, 4);
  EXPECT_EQ(list.files.Size(), 3u);  // four entries: a folder and three files, in some order
  const std::vector<std::string> lines = events.Lines();
  EXPECT_EQ(std::ranges::count(lines, std::string("limit 4")), 1);
  EXPECT_TRUE(progress.ended);
}

TEST_F(Collection, ListLines) {
  EXPECT_EQ(ReadListLines("\xEF\xBB\xBF/a.bmp\r\n  /b c.bmp  \r\n\r\n/d.bmp"),
            (std::vector<std::string>{"/a.bmp", "/b c.bmp", "/d.bmp"}));
  EXPECT_EQ(ReadListLines("/a.bmp\n/b.bmp\n"), (std::vector<std::string>{"/a.bmp", "/b.bmp"}));
  EXPECT_EQ(ReadListLines(std::string("\xFF\xFE/\0a\0\r\0\n\0", 10)), std::vector<std::string>{"/a"});
  EXPECT_EQ(ReadListLines("/caf\xE9.bmp"), std::vector<std::string>{"/caf\xE9.bmp"});  // bytes kept
  EXPECT_TRUE(ReadListLines("").empty());
}

TEST_F(Collection, ListImportMixesFilesAndFolders) {
  File("pics/x.bmp");
  File("pics/deep/y.bmp");
  const std::string single = File("single.rle");
  const std::string listFile =
      File("list.lst", "\xEF\xBB\xBF" + Under("pics") + "\r\n" + single + "\r\n" + Under("missing.bmp") +
                           "\r\n\r\n" + single + "\r\n" + Under("list.lst") + "\n" + Under("pics/x.bmp"));
  progress.Reset();
  ImportListWorker(list, listFile, progress, events);
  EXPECT_EQ(progress.added, 3);
  EXPECT_EQ(list.files.Size(), 3u);
  EXPECT_TRUE(list.files.Contains(Under("pics/deep/y.bmp")));
  EXPECT_EQ(list.importBase, "");  // a list import leaves the base alone

  progress.Reset();  // an unreadable list adds nothing
  ImportListWorker(list, Under("missing.txt"), progress, events);
  EXPECT_EQ(progress.added, 0);
  EXPECT_TRUE(progress.ended);
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// Every file falls in exactly one shard, and a shard keeps the list's order.
TEST(Shards, SplitTheListAndKeepItsOrder) {
  InputList all;
  for (int i = 0; i < 200; ++i) {
    all.files.Insert("/in/sub" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".bmp",
                     "sub" + std::to_string(i % 7) + "/");
  }
  std::vector<std::string> order;
  for (const auto& [path, folder] : all.files) order.push_back(path);
  std::map<std::string, int> seen;
  for (uint32_t index = 0; index < 3; ++index) {
    InputList part = all;
    KeepShard(part, {index, 3});
    EXPECT_GT(part.files.Size(), 30u);  // roughly a third each
    std::vector<std::string> kept;
    for (const auto& [path, folder] : part.files) {
      kept.push_back(path);
      ++seen[path];
    }
    std::vector<std::string> expected;
    std::ranges::copy_if(order, std::back_inserter(expected),
                         [&](const std::string& path) { return part.files.Contains(path); });
    EXPECT_EQ(kept, expected);
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_TRUE(std::ranges::all_of(seen, [](const auto& entry) { return entry.second == 1; }));
  // The same path below another import folder lands in the same shard.
  EXPECT_EQ(ShardOf("sub1/", "/a/sub1/x.bmp", 5), ShardOf("sub1/", "/b/sub1/x.bmp", 5));
}

}  // namespace
}  // namespace quillmark
