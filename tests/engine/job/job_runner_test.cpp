#include "engine/job/job_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/job/input_files.h"
#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

class JobRunner : public ::testing::Test {
 public:
  JobRunner() {
    ApplyDefaultSettings(settings, true, Edition{}, {});
    settings.threads = 1;  // the held-worker scenarios count files one by one
    ResetJobState(job, registry, Edition{});
    std::filesystem::create_directories(outputFolder);
    setup = test::PreparedSetup(settings, outputFolder);
  }
  // Cuts the file that the worker takes at `position` (from 0).
  void BreakFileAt(int position) { std::filesystem::resize_file(InputAt(position), 60); }
  std::string InputAt(int position) const {
    auto entry = job.inputs.files.begin();
    std::advance(entry, position);
    return entry->first;
  }
  void AddPictures(int count) {
    const std::string picture = test::RandomBmp(8, 8, 1);
    for (int i = 0; i < count; ++i) {
      const std::string path = folder.Write("in" + std::to_string(i) + ".bmp", picture);
      ASSERT_TRUE(AddInputFile(job.inputs, path, events));
    }
    events.Clear();
  }
  void Run() { RunConversionJob(settings, setup, job.inputs, registry, job.masks, progress, events); }
  // Waits until the worker has published file `index`.
  void WaitForFile(int index) {
    for (int i = 0; i < 2000; ++i) {
      {
        const std::lock_guard guard(progress.lock);
        if (progress.currentIndex >= index) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the worker never reached file " << index;
  }
  // Runs the job on `threads` threads, held once it has taken `taken`
  // files; does `whileHeld`, lets it go on and waits for its end.
  void RunHeld(int threads, int taken, const std::function<void()>& whileHeld) {
    settings.threads = threads;
    events.Clear();
    progress.Reset();
    progress.pause.Hold();
    std::thread worker([&] { Run(); });
    WaitForFile(taken);
    whileHeld();
    progress.pause.Release();
    worker.join();
  }
  // The outputs (name and bytes) and events of a run on `threads` threads
  // into an empty folder, the masks starting at 1.
  using Outcome = std::pair<std::map<std::string, std::string>, std::vector<std::string>>;
  Outcome RunOn(int threads) {
    settings.threads = threads;
    std::filesystem::remove_all(outputFolder);
    std::filesystem::create_directories(outputFolder);
    job.masks = {1, 1};
    events.Clear();
    progress.Reset();
    Run();
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(outputFolder)) {
      files[entry.path().filename().string()] = test::ReadFile(entry.path().string());
    }
    return {files, events.lines};
  }
  size_t OutputCount() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(outputFolder),
                                             std::filesystem::directory_iterator()));
  }

  test::TempFolder folder;
  const std::string outputFolder = folder.Path() + "/out/";
  Settings settings;
  FormatRegistry registry = BuildFormatRegistry();
  JobState job;
  JobSetup setup;
  ConversionProgress progress;
  test::RecordedEvents events;
};

TEST_F(JobRunner, FailedFilesAreCountedAndLeaveTheMaskAlone) {
  AddPictures(3);
  BreakFileAt(1);
  job.masks = {5, 1};
  progress.Reset();
  Run();
  EXPECT_EQ(progress.converted, 2);
  EXPECT_EQ(progress.added, 0);  // a conversion adds nothing
  EXPECT_EQ(progress.currentIndex, 3);
  EXPECT_EQ(job.masks.counter, 3);
  EXPECT_EQ(progress.lastDuration, 0);  // the file before the last one failed
  EXPECT_TRUE(progress.ended);
  EXPECT_FALSE(progress.running);
  EXPECT_EQ(OutputCount(), 2u);
}

TEST_F(JobRunner, ParallelWorkersCommitAndReportInTheListOrder) {
  AddPictures(8);
  BreakFileAt(3);
  settings.filenameMask = "%n%.%ext%";
  setup.writeBatch = 1;  // each file done before the next is started
  const Outcome one = RunOn(1);
  EXPECT_EQ(progress.converted, 7);
  EXPECT_EQ(one.first.size(), 7u);
  EXPECT_TRUE(one.first.contains("00007.jpg"));
  ASSERT_EQ(one.second.size(), 16u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(one.second[2 * i], "started " + std::to_string(i + 1) + " " + InputAt(i));
    const std::string outcome = i == 3 ? "failed " : "written ";
    EXPECT_EQ(one.second[2 * i + 1], outcome + std::to_string(i + 1) + " " + InputAt(i));
  }
  EXPECT_EQ(events.reasons, std::vector<std::string>{"truncated pixel data"});
  EXPECT_TRUE(RunOn(4) == one);
  EXPECT_EQ(job.masks.counter, 8);
  // The same in bands of three rows, each picture spooled by its worker and
  // named by the committer.
  const BandLimits whole = setup.bands;
  setup.bands = {0, 8 * 4 * 3};
  EXPECT_TRUE(RunOn(4) == one);
  EXPECT_TRUE(RunOn(1) == one);
  // Large files are converted first, wherever they stand (the broken one
  // among them): names, numbers and events keep the list's order.
  job.inputs.largeFiles = {{InputAt(7), 2}, {InputAt(3), 1}, {InputAt(5), 3}};
  EXPECT_TRUE(RunOn(4) == one);
  setup.bands = whole;
  EXPECT_TRUE(RunOn(3) == one);
}

// More large files than the workers may run ahead of the commits: the file
// the commits wait for is taken all the same.
TEST_F(JobRunner, LargeFilesBeyondTheRoomAheadLeaveNoFileUntaken) {
  AddPictures(40);
  settings.filenameMask = "%n%.%ext%";
  setup.writeBatch = 1;
  const Outcome one = RunOn(1);
  for (int i = 1; i < 40; i += 2) job.inputs.largeFiles[InputAt(i)] = static_cast<uint64_t>(i);
  EXPECT_TRUE(RunOn(2) == one);
  EXPECT_EQ(progress.converted, 40);
}

TEST_F(JobRunner, EmptyListPublishesZeroAndEnds) {
  progress.Reset();
  Run();
  EXPECT_EQ(progress.converted, 0);
  EXPECT_TRUE(progress.Ended());
  progress.Reset();
  EXPECT_FALSE(progress.Ended());
}

TEST_F(JobRunner, DurationsAreAtLeastOneSecond) {
  AddPictures(2);
  progress.Reset();
  Run();
  EXPECT_EQ(progress.lastDuration, 1000);  // published with the second file; the first took less
}

TEST_F(JobRunner, FilesAreNamedAsTheirConversionStarts) {
  AddPictures(3);
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    RunHeld(threads, 1, [&] {
      // Held inside the first file: named, not yet written.
      for (int i = 0; i < 2000 && events.Lines().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(events.Lines(), std::vector<std::string>{"started 1 " + InputAt(0)});
      EXPECT_EQ(OutputCount(), 0u);
    });
    EXPECT_EQ(events.Lines().size(), 6u);
    std::filesystem::remove_all(outputFolder);
    std::filesystem::create_directories(outputFolder);
  }
}

// A file's time runs from the moment a worker takes it, not from the
// moment the commits reach it: files converted side by side each count the
// time they were held.
TEST_F(JobRunner, FileTimesStartWithTheirConversion) {
  constexpr int kFiles = 3;
  AddPictures(kFiles);
  static constexpr int64_t kHeld = 300;
  for (const int threads : {1, kFiles}) {
    SCOPED_TRACE(threads);
    RunHeld(threads, threads, [] { std::this_thread::sleep_for(std::chrono::milliseconds(kHeld)); });
    ASSERT_EQ(events.milliseconds.size(), size_t{kFiles});
    for (int i = 0; i < threads; ++i) EXPECT_GE(events.milliseconds[static_cast<size_t>(i)], kHeld) << i;
  }
}

// A picture whose conversion needs more memory than the job may use is
// refused unread, and the job converts the others, on one thread or many.
TEST_F(JobRunner, PicturesBeyondTheMemoryBudgetFailAndTheJobGoesOn) {
  const std::string big = folder.Write("big.bmp", test::RandomBmp(200, 200, 2));
  ASSERT_TRUE(AddInputFile(job.inputs, big, events));
  AddPictures(3);
  settings.doImageRotation = 1, settings.imageRotation = 30;
  setup = test::PreparedSetup(settings, outputFolder);
  setup.memoryBudget = 64 << 10;
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    settings.threads = threads;
    events.Clear();
    progress.Reset();
    Run();
    EXPECT_EQ(progress.converted, 3);
    ASSERT_EQ(events.reasons.size(), 1u);
    EXPECT_EQ(events.reasons[0], "converting the picture takes 564 KiB of memory, more than the 64 KiB conversions may use");
  }
}

TEST_F(JobRunner, StopLetsAHeldWorkerGoOnAndEndAfterTheFileInProgress) {
  AddPictures(4);
  progress.Reset();
  progress.pause.Hold();
  std::thread worker([&] { Run(); });
  WaitForFile(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(OutputCount(), 0u);  // held inside the first file
  progress.Stop();  // releases the hold by itself
  worker.join();
  EXPECT_EQ(progress.converted, 1);
  EXPECT_EQ(OutputCount(), 1u);
}

// Runs the worker held after it has published file 1, does `fault`, lets
// it go on and waits for the end.
template <typename Fault>
void RunWithFault(JobRunner& test, Fault fault) {
  test.progress.Reset();
  test.progress.pause.Hold();
  std::thread worker([&] { test.Run(); });
  test.WaitForFile(1);
  fault();
  test.progress.pause.Release();
  worker.join();
}

TEST_F(JobRunner, OutputFolderRemovedDuringTheRun) {
  AddPictures(3);
  RunWithFault(*this, [&] { std::filesystem::remove_all(outputFolder); });
  EXPECT_EQ(progress.converted, 0);
  EXPECT_EQ(progress.currentIndex, 3);
  EXPECT_FALSE(std::filesystem::exists(outputFolder));
}

TEST_F(JobRunner, InputsDeletedOrTruncatedDuringTheRun) {
  AddPictures(3);
  RunWithFault(*this, [&] {
    std::filesystem::resize_file(InputAt(0), 100);
    std::filesystem::remove(InputAt(2));
  });
  EXPECT_EQ(progress.converted, 1);
  EXPECT_EQ(OutputCount(), 1u);  // nothing half-written for the cut file
}

TEST_F(JobRunner, StopDuringAConversionSavesThatFileWhole) {
  AddPictures(3);
  RunWithFault(*this, [&] { progress.Stop(); });
  EXPECT_EQ(progress.converted, 1);
  ASSERT_EQ(OutputCount(), 1u);
  const auto output = std::filesystem::directory_iterator(outputFolder)->path();
  const Bitmap saved(FreeImage_Load(FIF_JPEG, output.string().c_str(), 0));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(saved.get()), 8u);
}

// Events whose first FileDone waits until the test lets it go, as a slow
// disk would hold the commits while the workers convert ahead.
class HeldCommits : public test::RecordedEvents {
 public:
  void FileDone(const FileOutcome& outcome) override {
    test::RecordedEvents::FileDone(outcome);
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return open_; });
  }
  void Open() {
    {
      const std::lock_guard guard(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

// A stop writes at most one more file a worker, however far the workers
// had converted ahead of the commits.
TEST_F(JobRunner, StopDropsFilesConvertedAheadOfTheCommits) {
  AddPictures(60);
  settings.threads = 2;
  setup.writeBatch = 1;  // each file is told as it is named
  HeldCommits held;
  progress.Reset();
  std::thread worker([&] { RunConversionJob(settings, setup, job.inputs, registry, job.masks, progress, held); });
  WaitForFile(8);  // taken ahead, as far as they may, while the first commit waits
  progress.Stop();
  held.Open();
  worker.join();
  EXPECT_LE(progress.converted, 1 + settings.threads);
  EXPECT_EQ(OutputCount(), static_cast<size_t>(progress.converted));
}

}  // namespace
}  // namespace quillmark
