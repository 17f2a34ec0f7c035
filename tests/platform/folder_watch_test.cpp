// The folder watch on real inotify: what it tells of files and folders that
// arrive, are renamed or move out.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// Whether a change of that kind to `path` is heard within `waits` tenths
// of a second; a change that should not come is given one second.
bool Hears(FolderWatch& watch, FolderChange change, const std::string& path, int waits = 100) {
  for (int wait = 0; wait < waits; ++wait) {
    for (const FolderEvent& event : watch.Wait(100)) {
      if (event.change == change && event.path == path) return true;
    }
  }
  return false;
}

TEST(FolderWatch, HearsFilesInFoldersThatArriveOrAreRenamed) {
  test::TempFolder home;
  fs::create_directories(home / "in/old");
  FolderWatch watch;
  ASSERT_TRUE(watch.WatchTree(home / "in/")) << watch.Error();

  home.Write("in/old/a.bmp", "a");
  EXPECT_TRUE(Hears(watch, FolderChange::Written, home / "in/old/a.bmp"));

  fs::create_directories(home / "in/made/below");
  EXPECT_TRUE(Hears(watch, FolderChange::FolderArrived, home / "in/made/"));
  home.Write("in/made/below/b.bmp", "b");
  EXPECT_TRUE(Hears(watch, FolderChange::Written, home / "in/made/below/b.bmp"));

  // A renamed folder is heard under its new name, down its tree.
  fs::rename(home / "in/made", home / "in/renamed");
  EXPECT_TRUE(Hears(watch, FolderChange::FolderArrived, home / "in/renamed/"));
  home.Write("in/renamed/below/c.bmp", "c");
  EXPECT_TRUE(Hears(watch, FolderChange::Written, home / "in/renamed/below/c.bmp"));

  // A folder moved out is heard of no more; one moved in is.
  fs::rename(home / "in/old", home / "gone");
  home.Write("gone/d.bmp", "d");
  EXPECT_FALSE(Hears(watch, FolderChange::Written, home / "in/old/d.bmp", 10));
  fs::create_directories(home / "outside/tree");
  home.Write("outside/tree/e.bmp", "e");
  fs::rename(home / "outside", home / "in/moved");
  EXPECT_TRUE(Hears(watch, FolderChange::FolderArrived, home / "in/moved/"));
  home.Write("in/moved/tree/f.bmp", "f");
  EXPECT_TRUE(Hears(watch, FolderChange::Written, home / "in/moved/tree/f.bmp"));
}

TEST(FolderWatch, LeavesOutTheExcludedTreeAndWakes) {
  test::TempFolder home;
  fs::create_directories(home / "in/out");
  FolderWatch watch;
  ASSERT_TRUE(watch.WatchTree(home / "in/", home / "in/out/"));
  home.Write("in/out/x.jpg", "x");
  EXPECT_FALSE(Hears(watch, FolderChange::Written, home / "in/out/x.jpg", 10));
  watch.Wake();
  EXPECT_TRUE(watch.Wait(60'000).empty());
}

TEST(FolderWatch, NamesNetworkFileSystemsItCannotHearAndNoLocalOnes) {
  test::TempFolder home;
  EXPECT_EQ(UnheardFileSystem(home.Path()), "");
}

}  // namespace
}  // namespace quillmark
