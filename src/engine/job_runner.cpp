#include "engine/job_runner.h"

#include <chrono>
#include <random>

#include "engine/naming.h"
#include "engine/pipeline.h"
#include "engine/signatures.h"
#include "platform/console.h"

namespace quillmark {
namespace {

int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int RandomMaskNumber() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 99999)(generator);
}

}  // namespace

void PauseGate::Hold() {
  const std::lock_guard guard(mutex_);
  held_ = true;
}

void PauseGate::Release() {
  {
    const std::lock_guard guard(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

void PauseGate::Pass() {
  std::unique_lock guard(mutex_);
  released_.wait(guard, [this] { return !held_; });
}

void ConversionProgress::Reset() {
  const std::lock_guard guard(lock);
  currentIndex = 0;
  currentFile.clear();
  lastDuration = 0;
  converted = 0;
  running = true;
}

void ConversionProgress::Stop() {
  const std::lock_guard guard(lock);
  running = false;
}

bool ConversionProgress::Running() {
  const std::lock_guard guard(lock);
  return running;
}

void RunConversionJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                      ConversionProgress& progress) {
  const bool debug = job.fromCommandLine && job.runMode == "DEBUG";
  int32_t started = 0, done = 0;
  int64_t duration = 0;
  const auto checkpoint = [&progress] { progress.pause.Pass(); };
  for (const auto& [path, relativeFolder] : job.inputFiles) {
    if (!progress.Running()) break;
    FileValues file;
    file.inputFile = path;
    file.relativeFolder = relativeFolder;
    job.inputFile = path;
    {
      const std::lock_guard guard(progress.lock);
      progress.currentIndex = ++started;
      progress.currentFile = path;
      progress.lastDuration = duration;
    }
    progress.pause.Pass();
    if (settings.keepSubfolders) EnsureOutputSubfolders(job.setup.outputFolder, relativeFolder);
    if (debug) {
      PrintLine("Processing: " + path);
      PrintLine("File Format: " + IdentifyFileType(path));
    }
    const int64_t start = NowMilliseconds();
    std::string error;
    if (!ConvertFile(settings, job.setup, registry, job.masks, file, error, checkpoint)) {
      if (debug) {
        PrintLine("[ERROR] Unable to convert the file!");
        PrintLine("Reason: " + error);
      }
      duration = 0;
      continue;
    }
    if (debug) PrintLine("[OK] Saving As: " + file.outputPath);
    const int64_t elapsed = NowMilliseconds() - start;
    job.masks = {RandomMaskNumber(), job.masks.counter + 1};
    ApplyOutputTimestamp(settings, path, file.outputPath);
    ++done;
    duration = std::max<int64_t>(elapsed, 1000);
  }
  const std::lock_guard guard(progress.lock);
  progress.converted = done;
}

}  // namespace quillmark
