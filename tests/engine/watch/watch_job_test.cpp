// The watch as an engine job: what it reads of a folder that strangers
// write into, and what it does when the system cannot hear the folder.
#include "engine/watch/watch_job.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/chain/conversion.h"
#include "platform/held_folder.h"
#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// Whether anything opened or read a file of the folder since the watch on
// it began.
class ReadsOf {
 public:
  explicit ReadsOf(const std::string& folder) : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(inotify_, folder.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~ReadsOf() { close(inotify_); }
  bool Any() const {
    alignas(inotify_event) char buffer[4096];
    return read(inotify_, buffer, sizeof buffer) > 0;
  }

 private:
  int inotify_;
};

// Between the look that found a picture and its conversion, a stranger who
// may write into the watched folder swaps a name for a link: a link that
// leads outside is refused without a byte of what it leads to read, one
// that stays inside is followed; where the kernel lacks openat2, the walk
// follows no link at all.
TEST(WatchJob, ANameSwappedForALinkAfterTheLookReadsNothingOutside) {
  const test::TempFolder folder;
  const std::string outside = folder / "private/";
  folder.Write("private/a.bmp", test::RandomBmp(6, 5, 1));
  folder.Write("private/s.bmp", test::RandomBmp(6, 5, 2));
  const std::string in = folder / "in/";
  const auto swapLink = [](const std::string& target, const std::string& name) {
    fs::remove_all(name + ".new");
    fs::create_symlink(target, name + ".new");
    fs::rename(name + ".new", name);  // over the file, at once
  };
  const struct {
    const char* name;
    std::string picture;  // below the watched folder
    std::function<void()> swap;
    bool converted;
    bool walkOpens;
  } cases[] = {
      {"a file for a link outside", "a.bmp", [&] { swapLink(outside + "a.bmp", in + "a.bmp"); }, false, false},
      {"a file for a relative link outside", "a.bmp", [&] { swapLink("../private/a.bmp", in + "a.bmp"); }, false,
       false},
      {"a folder for a link outside", "sub/s.bmp",
       [&] {
         fs::rename(in + "sub", in + "old");
         fs::create_symlink(outside, in + "sub");
       },
       false, false},
      {"a file for a link inside", "a.bmp", [&] { swapLink("other/b.bmp", in + "a.bmp"); }, true, false},
      {"nothing swapped", "a.bmp", [] {}, true, true},
  };
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  const FormatRegistry registry = BuildFormatRegistry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(in);
    folder.Write("in/a.bmp", test::RandomBmp(6, 5, 3));
    folder.Write("in/sub/s.bmp", test::RandomBmp(6, 5, 4));
    folder.Write("in/other/b.bmp", test::RandomBmp(6, 5, 5));
    fs::create_directories(folder / "out");
    const std::shared_ptr<const HeldFolder> held = HeldFolder::Open(in);
    ASSERT_TRUE(held);
    const std::optional<FileStatus> looked = held->Status(c.picture);
    ASSERT_TRUE(looked && looked->kind == FileStatus::Kind::File);
    c.swap();
    const ReadsOf reads(outside);
    JobSetup setup = test::PreparedSetup(settings, folder / "out/");
    setup.heldInputs = held;
    FileValues file;
    file.inputFile = in + c.picture;
    std::string error;
    EXPECT_EQ(ConvertFile({settings, setup, registry, {}}, InputList{}, file, error), c.converted) << error;
    if (!c.converted) {
      EXPECT_EQ(error, kLeadsOutside);
    }
    const int root = open(in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int walked = OpenFileByWalk(root, c.picture);
    EXPECT_EQ(walked >= 0, c.walkOpens);
    if (walked >= 0) close(walked);
    close(root);
    EXPECT_FALSE(reads.Any());
  }
}

// Its events, as the front end hears them.
class HeardWatch : public WatchEvents, public JobEvents {
 public:
  void Watching(const std::string&, int interval, const std::string& why) override {
    const std::lock_guard guard(mutex_);
    intervals.push_back(interval);
    reasons.push_back(why);
  }
  void FileDone(const FileOutcome& outcome) override {
    const std::lock_guard guard(mutex_);
    if (outcome.written) written.push_back(outcome.file.outputPath);
  }
  template <typename Read>
  auto Seen(Read read) {
    const std::lock_guard guard(mutex_);
    return read(*this);
  }

  std::vector<int> intervals;
  std::vector<std::string> reasons;
  std::vector<std::string> written;

 private:
  std::mutex mutex_;
};

// A tree of more folders than the system lets a watch hear of (here a
// limit of the watch's own, standing in for fs.inotify.max_user_watches),
// there at the start or made later by a stranger, is looked at instead,
// said once, and its pictures are converted.
TEST(WatchJob, BeyondTheLimitOfWatchesItLooksInstead) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "folders made while watching" : "folders there at the start");
    const test::TempFolder folder;
    const auto pictures = [&] {
      for (int i = 0; i < 5; ++i) {
        const std::string picture = folder.Write("in/f" + std::to_string(i) + "/p.bmp", test::RandomBmp(6, 5, i));
        // Written long ago: a look takes them at once.
        fs::last_write_time(picture, fs::last_write_time(picture) - std::chrono::hours(1));
      }
    };
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    if (!later) pictures();
    Settings settings;
    ApplyDefaultSettings(settings, true, Edition{}, {});
    PreparedJob prepared;
    prepared.input = {InputKind::Folder, folder / "in/"};
    prepared.setup = test::PreparedSetup(settings, folder / "out/");
    prepared.setup.skipExisting = true;
    const FormatRegistry registry = BuildFormatRegistry();
    JobState job;
    ResetJobState(job, registry, Edition{});
    HeardWatch heard;
    WatchOptions options;
    options.mostWatches = 3;
    WatchJob watch(settings, prepared, registry, job.inputs, job.masks, options, heard, heard);
    std::thread stranger([&] {
      if (later) {
        test::Eventually([&] { return !heard.Seen([](HeardWatch& h) { return h.intervals.empty(); }); });
        pictures();
      }
      test::Eventually([&] { return heard.Seen([](HeardWatch& h) { return h.written.size(); }) == 5; });
      watch.Stop();
    });
    const WatchEnd end = watch.Run();
    stranger.join();
    EXPECT_EQ(end.kind, WatchEnd::Kind::Stopped);
    EXPECT_EQ(heard.written.size(), 5u);
    EXPECT_EQ(heard.intervals, (later ? std::vector<int>{0, 5} : std::vector<int>{5}));
    EXPECT_NE(heard.reasons.back().find("limit of inotify watches"), std::string::npos) << heard.reasons.back();
  }
}

}  // namespace
}  // namespace quillmark
