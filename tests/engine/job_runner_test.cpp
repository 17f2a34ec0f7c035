/*
 * Runs whole conversion jobs over small BMP files in a temporary folder and checks the counters,
 * the mask numbers and the files written. AddPictures fills job.inputFiles, the test resets
 * progress, and RunConversionJob works through the list. Tests that interfere with a run start it
 * on a second thread, held by progress.pause, and use WaitForFile to learn that a file has been
 * taken. Such a thread must be released or stopped before it is joined.
 */
#include "engine/job_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "engine/input_files.h"
#include "engine/pipeline.h"
#include "support/bmp_builder.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

// The members are public because RunWithFault, a free function template, works on them.
class JobRunner : public ::testing::Test {
 public:
  JobRunner() {
    ApplyDefaultSettings(settings, true, Edition{}, {});
    settings.threads = 1;  // the held-worker scenarios count files one by one
    ResetJobState(job, registry, Edition{}, "/program/");
    job.fromCommandLine = true;
    job.setup.outputFolder = folder.Path() + "/out/";
    job.setup.conversion = "jpg";
    job.setup.formatNumber = FIF_JPEG;
    job.setup.autoBitDepth = true;
    job.setup.saveFlags = SaveFlagsFor(settings, "jpg");
    std::filesystem::create_directories(job.setup.outputFolder);
  }
  // Cuts the file that the worker takes at `position` (from 0).
  void BreakFileAt(int position) {
    // The position must be below the number of files added, as advancing past the end is
    // undefined. Only the file on disk is cut; its entry stays in the list, so the job meets the
    // damage when it reads the file.
    auto entry = job.inputFiles.begin();
    std::advance(entry, position);
    std::filesystem::resize_file(entry->first, 60);
  }
  void AddPictures(int count) {
    const std::string picture = test::RandomBmp(8, 8, 1);
    for (int i = 0; i < count; ++i) {
      // A failed assertion leaves only this helper, and the calling test goes on with the files
      // added so far.
      ASSERT_TRUE(AddInputFile(job, folder.Write("in" + std::to_string(i) + ".bmp", picture)));
    }
  }
  // Waits until the worker has published file `index`.
  void WaitForFile(int index) {
    // Gives up after 2000 naps of 1 ms, so at least two seconds. The lock is dropped before each
    // nap, or the worker could hardly publish its progress.
    for (int i = 0; i < 2000; ++i) {
      {
        const std::lock_guard guard(progress.lock);
        if (progress.currentIndex >= index) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This ends only the helper: the caller still lets the worker go and joins it.
    FAIL() << "the worker never reached file " << index;
  }
  // Throws if the output folder does not exist, so the test that removes the folder asks for its
  // existence instead.
  size_t OutputCount() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(job.setup.outputFolder),
                                             std::filesystem::directory_iterator()));
  }

  test::TempFolder folder;
  Settings settings;
  FormatRegistry registry = BuildFormatRegistry();
  JobState job;
  ConversionProgress progress;
};

TEST_F(JobRunner, FailedFilesAreCountedAndLeaveTheMaskAlone) {
  AddPictures(3);
  BreakFileAt(1);
  job.masks = {5, 1};
  progress.Reset();
  RunConversionJob(settings, job, registry, progress);
  EXPECT_EQ(progress.converted, 2);
  EXPECT_EQ(progress.currentIndex, 3);
  // The counter starts at 1 and moves on for the two converted files only: 1 + 2 = 3.
  EXPECT_EQ(job.masks.counter, 3);
  EXPECT_EQ(progress.lastDuration, 0);  // the file before the last one failed
  EXPECT_EQ(OutputCount(), 2u);
}

TEST_F(JobRunner, ParallelWorkersCommitInTheMapOrder) {
  AddPictures(8);
  BreakFileAt(3);
  settings.filenameMask = "%n%.%ext%";
  // Each run starts with an empty folder and the counter at 1, so the results of two thread counts
  // can be compared by name and by content.
  const auto names = [&](int threads) {
    settings.threads = threads;
    std::filesystem::remove_all(job.setup.outputFolder);
    std::filesystem::create_directories(job.setup.outputFolder);
    job.masks = {1, 1};
    progress.Reset();
    RunConversionJob(settings, job, registry, progress);
    EXPECT_EQ(progress.converted, 7);
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(job.setup.outputFolder)) {
      files[entry.path().filename().string()] = test::ReadFile(entry.path().string());
    }
    return files;
  };
  const auto one = names(1);
  EXPECT_EQ(one.size(), 7u);
  // Seven of the eight files succeed and the broken one uses up no number, so the names run from
  // 00001 to 00007 without a gap.
  EXPECT_TRUE(one.contains("00007.jpg"));
  EXPECT_TRUE(names(4) == one);
  EXPECT_EQ(job.masks.counter, 8);
}

TEST_F(JobRunner, EmptyMapPublishesZero) {
  progress.Reset();
  RunConversionJob(settings, job, registry, progress);
  EXPECT_EQ(progress.converted, 0);
}

TEST_F(JobRunner, DurationsAreAtLeastOneSecond) {
  AddPictures(2);
  progress.Reset();
  RunConversionJob(settings, job, registry, progress);
  EXPECT_EQ(progress.lastDuration, 1000);  // published with the second file; the first took less
}

TEST_F(JobRunner, HeldWorkerWaitsAndAStopEndsAfterTheFileInProgress) {
  AddPictures(4);
  progress.Reset();
  progress.pause.Hold();
  std::thread worker([&] { RunConversionJob(settings, job, registry, progress); });
  WaitForFile(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(OutputCount(), 0u);  // held inside the first file
  // Stop comes before Release; the other way round, the worker could take a second file before it
  // saw the stop.
  progress.Stop();
  progress.pause.Release();
  worker.join();
  EXPECT_EQ(progress.converted, 1);
  EXPECT_EQ(OutputCount(), 1u);
}

// Runs the worker held after it has published file `held`, does `fault`,
// lets it go on and waits for the end.
template <typename Fault>
void RunWithFault(JobRunner& test, Fault fault) {
  test.progress.Reset();
  // The hold is in place before the thread starts, so the worker cannot finish the first file
  // before the fault happens.
  test.progress.pause.Hold();
  std::thread worker([&] { RunConversionJob(test.settings, test.job, test.registry, test.progress); });
  test.WaitForFile(1);
  fault();
  test.progress.pause.Release();
  worker.join();
}

std::string InputAt(const JobState& job, int position) {
  auto entry = job.inputFiles.begin();
  std::advance(entry, position);
  return entry->first;
}

TEST_F(JobRunner, OutputFolderRemovedDuringTheRun) {
  AddPictures(3);
  RunWithFault(*this, [&] { std::filesystem::remove_all(job.setup.outputFolder); });
  EXPECT_EQ(progress.converted, 0);
  EXPECT_EQ(progress.currentIndex, 3);
  EXPECT_FALSE(std::filesystem::exists(job.setup.outputFolder));
}

TEST_F(JobRunner, InputsDeletedOrTruncatedDuringTheRun) {
  AddPictures(3);
  // The first file is cut after it was published and still fails, so its data are read after the
  // hold. The third is gone when its turn comes, which leaves the second as the one converted.
  RunWithFault(*this, [&] {
    std::filesystem::resize_file(InputAt(job, 0), 100);
    std::filesystem::remove(InputAt(job, 2));
  });
  EXPECT_EQ(progress.converted, 1);
  EXPECT_EQ(OutputCount(), 1u);  // nothing half-written for the cut file
}

TEST_F(JobRunner, StopDuringAConversionSavesThatFileWhole) {
  AddPictures(3);
  RunWithFault(*this, [&] { progress.Stop(); });
  EXPECT_EQ(progress.converted, 1);
  // Must stop the test if the folder is empty, since the next line dereferences the first
  // directory entry.
  ASSERT_EQ(OutputCount(), 1u);
  const auto output = std::filesystem::directory_iterator(job.setup.outputFolder)->path();
  const Bitmap saved(FreeImage_Load(FIF_JPEG, output.c_str(), 0));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(saved.get()), 8u);
}

}  // namespace
}  // namespace quillmark
