// Held folders and the folder watch on Windows: what a path leads to is
// judged on the handle it opened; one watch hears a whole tree. Links are
// tried by the console's test (tests/windows/console.sh): Wine follows the
// links Linux makes, not those it makes itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/folder_watch.h"
#include "platform/held_folder.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

fs::path Native(const std::string& path) { return fs::u8path(path); }

TEST(HeldFolderOnWindows, ReadsBelowItselfOnly) {
  const test::TempFolder home;
  home.Write("in/sub/a.bmp", "inside");
  home.Write("outside/secret.bmp", "secret");
  const auto held = HeldFolder::Open(home / "in");
  ASSERT_TRUE(held);

  for (const char* inside : {"sub/a.bmp", "sub\\a.bmp"}) {
    EXPECT_TRUE(held->OpenFile(inside).IsOpen()) << inside;
  }
  for (const char* outside : {"../outside/secret.bmp", "sub/../../outside/secret.bmp", "..\\outside\\secret.bmp",
                              "sub/a.bmp:stream"}) {
    const ReadOnlyFile file = held->OpenFile(outside);
    EXPECT_FALSE(file.IsOpen()) << outside;
    EXPECT_EQ(file.OpenError(), EXDEV) << outside;
  }
  EXPECT_FALSE(held->OpenFile("sub").IsOpen());
  EXPECT_TRUE(held->List("..").empty());
  EXPECT_FALSE(held->Status("../outside"));

  const std::vector<HeldEntry> entries = held->ListWithStatus("sub", 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.bmp");
  EXPECT_EQ(entries[0].status.kind, FileStatus::Kind::File);
  EXPECT_EQ(entries[0].status.size, 6u);
  EXPECT_EQ(entries[0].status, held->Status("sub/a.bmp"));

  // Moved away, the folder's files are still read through it, but it no
  // longer stands at its name.
  fs::rename(Native(home / "in"), Native(home / "moved"));
  fs::create_directory(Native(home / "in"));
  EXPECT_FALSE(held->StillThere());
}

TEST(FolderWatchOnWindows, HearsTheWholeTreeButTheExcludedPart) {
  const test::TempFolder home;
  fs::create_directories(Native(home / "in/out"));
  FolderWatch watch;
  ASSERT_TRUE(watch.WatchTree(home / "in", home / "in\\out\\")) << watch.Error();
  fs::create_directory(Native(home / "in/made"));
  home.Write("in/made/a.bmp", "a");
  home.Write("in/out/skipped.bmp", "s");
  // Renamed into place inside the tree, a file arrived whole.
  home.Write("in/moved.tmp", "m");
  fs::rename(Native(home / "in/moved.tmp"), Native(home / "in/moved.bmp"));

  std::vector<FolderEvent> heard;
  const auto has = [&](FolderChange change, const std::string& path) {
    return std::ranges::any_of(heard, [&](const FolderEvent& e) { return e.change == change && e.path == path; });
  };
  for (int wait = 0; wait < 50 && !has(FolderChange::Written, home / "in\\moved.bmp"); ++wait) {
    for (FolderEvent& event : watch.Wait(100)) heard.push_back(std::move(event));
  }
  EXPECT_TRUE(has(FolderChange::FolderArrived, home / "in\\made\\"));
  EXPECT_TRUE(has(FolderChange::Changing, home / "in\\made\\a.bmp"));
  EXPECT_TRUE(has(FolderChange::Written, home / "in\\moved.bmp"));
  EXPECT_FALSE(
      std::ranges::any_of(heard, [](const FolderEvent& e) { return e.path.find("skipped") != std::string::npos; }));

  // Wake ends a wait at once.
  watch.Wake();
  const DWORD start = GetTickCount();
  watch.Wait(10'000);
  EXPECT_LT(GetTickCount() - start, 5000u);
}

}  // namespace
}  // namespace quillmark
