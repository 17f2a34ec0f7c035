#include "platform/file_batch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(FileBatch, FilesTakeTheirNamesOnlyWhenCommitted) {
  const test::TempFolder folder;
  folder.Write("b.jpg", "old");
  {
    FileBatch batch;
    ASSERT_TRUE(batch.Stage(folder / "a.jpg", "first"));
    ASSERT_TRUE(batch.Stage(folder / "b.jpg", "second"));
    ASSERT_TRUE(batch.Stage(folder / "a.jpg", "third"));  // the later one wins
    EXPECT_EQ(batch.Staged(), 3u);
    EXPECT_EQ(batch.StagedBytes(), 16u);
    EXPECT_EQ(test::ReadFile(folder / "b.jpg"), "old");
    EXPECT_FALSE(fs::exists(folder / "a.jpg"));
    EXPECT_EQ(batch.Commit(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(batch.Staged(), 0u);
  }
  EXPECT_EQ(test::ReadFile(folder / "a.jpg"), "third");
  EXPECT_EQ(test::ReadFile(folder / "b.jpg"), "second");
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));

  {
    FileBatch dropped;  // never committed: nothing is left behind
    ASSERT_TRUE(dropped.Stage(folder / "c.jpg", "lost"));
  }
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST(FileBatch, ReplacedFilesKeepTheirModeAndReadOnlyOnesStay) {
  const test::TempFolder folder;
  const std::string secret = folder.Write("secret.jpg", "old");
  const std::string locked = folder.Write("locked.jpg", "old");
  chmod(secret.c_str(), 0600);
  chmod(locked.c_str(), 0444);
  EXPECT_TRUE(WriteFileAtomically(secret, "new"));
  EXPECT_EQ(ModeOf(secret), 0600u);
  if (geteuid() != 0) {  // root writes read-only files
    EXPECT_FALSE(WriteFileAtomically(locked, "new"));
    EXPECT_EQ(test::ReadFile(locked), "old");
  }
  const mode_t saved = umask(027);
  EXPECT_TRUE(WriteFileAtomically(folder / "new.jpg", "new"));
  umask(saved);
  EXPECT_EQ(ModeOf(folder / "new.jpg"), 0640u);
  EXPECT_FALSE(WriteFileAtomically(folder / "missing/x.jpg", "new"));
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"locked.jpg", "new.jpg", "secret.jpg"}));
}

// Only a file under the name lends the new one its permissions, and never
// its set-id bits; a link there lends nothing, whatever it leads to, and is
// replaced itself while what it leads to stays as it was.
TEST(FileBatch, NoLinkLendsAModeAndNoSetIdBitIsCarried) {
  const test::TempFolder folder;
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t fresh = 0666 & ~mask;
  const std::string theirs = folder.Write("theirs", "planted");
  chmod(theirs.c_str(), 06777);
  const struct {
    const char* name;
    mode_t fileMode;  // 0 for a link to `theirs`, or to nothing with `dangling`
    bool dangling;
    mode_t expected;
  } cases[] = {
      {"link.jpg", 0, false, fresh},
      {"dangling.jpg", 0, true, fresh},
      {"setid.jpg", 06755, false, 0755},
      {"private.jpg", 0600, false, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    if (c.fileMode != 0) {
      folder.Write(c.name, "old");
      chmod(path.c_str(), c.fileMode);
    } else {
      ASSERT_EQ(symlink(c.dangling ? "nothing" : theirs.c_str(), path.c_str()), 0);
    }
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(test::ReadFile(path), "new");
  }
  EXPECT_EQ(test::ReadFile(theirs), "planted");
  EXPECT_EQ(ModeOf(theirs), 06777u);
}

// A batch naming new files after replaced ones and the other way round
// (a run over part of an earlier one's outputs): each is placed as it would
// be alone, its mode kept, a read-only file left, a link replaced.
TEST(FileBatch, ABatchMixingNewAndReplacedNamesPlacesEachAsAlone) {
  const mode_t mask = umask(0);
  umask(mask);
  const struct {
    const char* name;
    mode_t oldMode;  // 0: no file there; 1: a link to nothing
    mode_t expected;
    bool replaced;
  } files[] = {
      {"a.jpg", 0600, 0600, true},        {"b.jpg", 0, 0666 & ~mask, true},
      {"c.jpg", 0640, 0640, true},        {"d.jpg", 1, 0666 & ~mask, true},
      {"e.jpg", 0, 0666 & ~mask, true},   {"f.jpg", 0444, 0444, geteuid() == 0},
      {"g.jpg", 0, 0666 & ~mask, true},   {"h.jpg", 0604, 0604, true},
  };
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    const test::TempFolder folder;
    FileBatch batch;
    for (const auto& file : files) {
      const std::string path = folder / file.name;
      if (file.oldMode == 1) {
        ASSERT_EQ(symlink("nothing", path.c_str()), 0);
      }
      if (file.oldMode > 1) {
        folder.Write(file.name, "old");
        chmod(path.c_str(), file.oldMode);
      }
      ASSERT_TRUE(batch.Stage(path, "new"));
    }
    const std::vector<bool> named = batch.Commit(threads);
    for (size_t i = 0; i < std::size(files); ++i) {
      SCOPED_TRACE(files[i].name);
      const std::string path = folder / files[i].name;
      EXPECT_EQ(named[i], files[i].replaced);
      EXPECT_EQ(test::ReadFile(path), files[i].replaced ? "new" : "old");
      EXPECT_EQ(ModeOf(path), files[i].expected);
    }
    EXPECT_EQ(Names(folder.Path()).size(), std::size(files));
  }
}

// A temporary file with data that no writer holds has no writer, whatever
// its age; an empty one may be one a writer has just made and not locked
// yet, so it stays until it is old.
TEST(FileBatch, TemporaryFilesLeftByEndedRunsAreRemoved) {
  const test::TempFolder folder;
  folder.Write(".quillmark-stale001", "x");
  folder.Write(".quillmark-fresh001", "x");
  folder.Write(".quillmark-newborn1", "");
  const std::string oldEmpty = folder.Write(".quillmark-empty001", "");
  fs::last_write_time(oldEmpty, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const std::string held = folder.Write(".quillmark-held0001", "x");
  // A run still writing holds its temporary file locked.
  const int writer = open(held.c_str(), O_RDONLY);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_TRUE(WriteFileAtomically(folder / "a.jpg", "new"));
  close(writer);
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{".quillmark-held0001", ".quillmark-newborn1", "a.jpg"}));
}

// Only names of the very form the program makes are its own: files of the
// user's that share the prefix stay, and so do those of other users.
TEST(FileBatch, TheSweepLeavesFilesOfOtherNamesAndOwners) {
  const test::TempFolder folder;
  const std::string old = folder.Write(".quillmark-a1B2c3D4", "x");
  const std::vector<std::string> kept = {".quillmark-", ".quillmark-a1B2c3D", ".quillmark-a1B2c3D45", ".quillmark-a1B2-3D4",
                                         ".quillmark-history", ".quillmark-notes.txt", ".quillmark-profile.ini"};
  for (const std::string& name : kept) folder.Write(name, "the user's own");
  std::vector<std::string> expected = kept;
  if (geteuid() == 0) {
    const std::string theirs = folder.Write(".quillmark-Z9y8X7w6", "another user's");
    ASSERT_EQ(chown(theirs.c_str(), 4242, 4242), 0);
    expected.push_back(".quillmark-Z9y8X7w6");
  }
  EXPECT_TRUE(WriteFileAtomically(folder / "a.jpg", "new"));
  expected.push_back("a.jpg");
  std::ranges::sort(expected);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(Names(folder.Path()), expected);
}

// A streamed file keeps the old one under its name until it is whole, and
// leaves nothing when it is never committed.
TEST(StreamedFile, TakesItsNameOnlyWhenWhole) {
  const test::TempFolder folder;
  const std::string path = folder.Write("report.jsonl", "old");
  {
    StreamedFile file;
    ASSERT_TRUE(file.Open(path));
    const std::string piece(100000, 'x');
    for (int i = 0; i < 3; ++i) file.Append(piece);
    EXPECT_EQ(test::ReadFile(path), "old");
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(test::ReadFile(path).size(), 300000u);
  {
    StreamedFile abandoned;
    ASSERT_TRUE(abandoned.Open(path));
    abandoned.Append("never named");
  }
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"report.jsonl"});
  EXPECT_FALSE(StreamedFile().Open(folder / "missing/report.jsonl"));
}

// A spooled file, written before its name is known, waits in its folder
// under a temporary name, moves to its target's folder when staged, keeps
// the mode of the file it replaces, and leaves nothing when dropped.
TEST(SpooledFile, TakesItsNameWhenStagedAndCommitted) {
  const test::TempFolder folder;
  fs::create_directories(folder / "sub");
  const std::string target = folder.Write("sub/big.jpg", "old");
  chmod(target.c_str(), 0600);
  {
    SpooledFile spool;
    ASSERT_TRUE(spool.Open(folder.Path() + "/"));
    const std::string piece(700000, 'x');
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(spool.Append(piece));
    ASSERT_TRUE(spool.Finish());
    EXPECT_EQ(spool.Size(), 2100000u);
    FileBatch batch;
    ASSERT_TRUE(batch.Stage(target, std::move(spool)));
    EXPECT_EQ(test::ReadFile(target), "old");
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"sub"}));
    EXPECT_EQ(batch.Commit(), std::vector<bool>{true});
  }
  EXPECT_EQ(test::ReadFile(target).size(), 2100000u);
  EXPECT_EQ(ModeOf(target), 0600u);
  {
    SpooledFile dropped;
    ASSERT_TRUE(dropped.Open(folder.Path() + "/"));
    dropped.Append("never named");
    FileBatch batch;
    EXPECT_FALSE(batch.Stage(folder / "missing/x.jpg", std::move(dropped)));
  }
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(Names(folder / "sub"), (std::vector<std::string>{"big.jpg"}));
}

}  // namespace
}  // namespace quillmark
