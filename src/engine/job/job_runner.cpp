#include "engine/job/job_runner.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/job/committer.h"
#include "engine/job/scheduler.h"
#include "platform/file_batch.h"
#include "platform/resource_limits.h"
#include "platform/text.h"

namespace quillmark {
namespace {

// %n% and %rnd% in a watermark depend on the files before: such a job is
// converted on one thread so that it draws exactly what one thread draws.
bool NeedsFileOrder(const Settings& settings) {
  if (settings.doWatermark != WatermarkKind::Text) return false;
  const std::string text = ToLower(settings.text);
  return text.find("%n%") != std::string::npos || text.find("%rnd%") != std::string::npos;
}

// The threads the user asked for, or one a core the program may use.
int WantedThreads(const Settings& settings) {
  return settings.threads > 0 ? settings.threads : static_cast<int>(UsableCores());
}

// The events of a job from two threads, one call at a time: files are
// started on the committing thread and done on the thread that brings them
// to the disk.
class SerialEvents : public JobEvents {
 public:
  explicit SerialEvents(JobEvents& events) : events_(events) {}
  void FileAdded(const std::string& path) override {
    const std::lock_guard guard(mutex_);
    events_.FileAdded(path);
  }
  void EntryLimitReached(size_t limit) override {
    const std::lock_guard guard(mutex_);
    events_.EntryLimitReached(limit);
  }
  void FileStarted(int32_t index, const std::string& path) override {
    const std::lock_guard guard(mutex_);
    events_.FileStarted(index, path);
  }
  void FileDone(const FileOutcome& outcome) override {
    const std::lock_guard guard(mutex_);
    events_.FileDone(outcome);
  }

 private:
  JobEvents& events_;
  std::mutex mutex_;
};

// One thread converts and writes each file in turn: nothing is handed
// between threads but the batches going to the disk. The picture's own
// steps may still take `pictureThreads`.
JobCounts ConvertInTurn(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                        const FormatRegistry& registry, MaskNumbers& masks, ConversionProgress& progress,
                        JobEvents& events, unsigned pictureThreads) {
  const auto checkpoint = [&] {
    progress.pause.Pass();
    return true;
  };
  Committer committer(settings, setup, inputs, registry, events, progress, 1);
  int32_t index = 0;
  int64_t duration = 0;
  for (const auto& [path, relativeFolder] : inputs.files) {
    if (!progress.Running()) break;
    Publish(progress, ++index, path, duration);
    events.FileStarted(index, path);
    const int64_t start = NowMilliseconds();
    checkpoint();
    FileValues file;
    file.inputFile = path;
    file.relativeFolder = relativeFolder;
    std::string error;
    const bool skipped = OutputExistsBeforeConversion(settings, setup, file);
    EncodedPicture encoded;
    if (!skipped) {
      BmpFile input = OpenInput(setup, file);
      encoded = ConvertForWriting({settings, setup, registry, masks, checkpoint, pictureThreads}, file, input, error);
    }
    checkpoint();
    if (!committer.Admits(index)) break;
    const bool staged = committer.Add(index, std::move(file), encoded, std::move(error), masks, skipped, start);
    duration = CountedDuration(staged, NowMilliseconds() - start);
    if (committer.Due()) committer.Flush();
  }
  committer.Finish();
  masks = committer.MasksAfterStop().value_or(masks);
  return {committer.Written(), committer.Skipped()};
}

}  // namespace

int ConversionThreads(const Settings& settings) { return NeedsFileOrder(settings) ? 1 : WantedThreads(settings); }

void RunConversionJob(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                      const FormatRegistry& registry, MaskNumbers& masks, ConversionProgress& progress,
                      JobEvents& events) {
  const int threads = ConversionThreads(settings);
  if (!setup.dryRun) RemoveStaleTemporaries(setup.outputFolder);
  SerialEvents serial(events);
  std::optional<JobCounts> done;
  if (threads > 1 && inputs.files.Size() > 1) {
    done = ConvertSideBySide(settings, setup, inputs, registry, masks, progress, serial,
                             static_cast<unsigned>(threads));
  }
  // One thread, one file, or no thread could be had. Files taken in turn
  // for their order still have their steps on every core.
  if (!done) {
    done = ConvertInTurn(settings, setup, inputs, registry, masks, progress, serial,
                         static_cast<unsigned>(std::max(1, WantedThreads(settings))));
  }
  {
    const std::lock_guard guard(progress.lock);
    progress.converted = done->written;
    progress.skipped = done->skipped;
  }
  progress.End();
}

}  // namespace quillmark
