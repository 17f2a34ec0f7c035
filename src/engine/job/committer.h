#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/chain/conversion.h"
#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/job/job_events.h"
#include "engine/job/progress.h"
#include "engine/settings/settings.h"
#include "platform/file_batch.h"
#include "platform/worker_thread.h"

// The end of a conversion job's road: converted files named in the list's
// order, a batch at a time, and told how they ended. Shared by the serial
// and the parallel ways of running a job.
namespace quillmark {

// What a progress display shows: the file taken last and how long the
// file done last took.
void Publish(ConversionProgress& progress, int32_t index, const std::string& path, int64_t duration);

// How long a file counts for the estimate of the time left: at least a
// second when it was written, nothing when it failed.
int64_t CountedDuration(bool written, int64_t elapsed);

int64_t NowMilliseconds();

// After a stop, one more file a worker reaches the disk: the next ones in
// the list after those told by the time the stop was seen; the others are
// dropped as if never begun. The one place of that rule; any thread may
// ask.
class AfterStop {
 public:
  explicit AfterStop(unsigned threads) : threads_(threads) {}
  // Whether the file at `index` (from 1) may still be written, `told`
  // files having been told so far.
  bool Allows(int32_t index, bool running, int32_t told);

 private:
  const unsigned threads_;
  std::mutex mutex_;
  std::optional<int32_t> last_;  // the last file written once a stop was seen
};

// Gives converted files their names in list order, a batch at a time: one
// flush of the disk serves many files, and while a batch goes to the disk
// on a thread of its own the next files are converted. Tells the events
// how each file ended once it has its name (or has failed), in list order,
// on that thread. Used by one thread.
class Committer {
 public:
  // Takes the number of files of each batch once they are told.
  using ToldFiles = std::function<void(size_t files)>;

  // The names of a batch are given on `threads` threads, as many as convert.
  Committer(const Settings& settings, const JobSetup& setup, const InputList& inputs,
            const FormatRegistry& registry, JobEvents& events, ConversionProgress& progress, unsigned threads,
            ToldFiles told = {});
  ~Committer() { disk_.Wait(); }

  // Whether the file at `index` may still be added: always while the job
  // runs, the next few after a stop.
  bool Admits(int32_t index) { return afterStop_.Allows(index, progress_.Running(), toldCount_); }

  // Names the file from the mask numbers and writes it to a temporary file;
  // the numbers move on when it was written. A file found `skipped` before
  // its conversion is only told. True when the file was staged.
  // `started` is when its conversion started.
  bool Add(int32_t index, FileValues file, EncodedPicture& encoded, std::string error, MaskNumbers& masks,
           bool skipped, int64_t started);

  bool Pending() const { return !batch_->pending.empty(); }
  // When the files added first have waited long enough for their names.
  std::chrono::steady_clock::time_point Deadline() const { return deadline_; }
  bool Due() const;

  // Sends the files added so far to the disk, behind the conversion of the
  // next ones. With a batch of one file, each file is done before the next
  // one starts.
  void Flush();
  // Sends the last files and waits until every file has its name.
  void Finish();

  int32_t Written() const { return written_; }
  int32_t Skipped() const { return skipped_; }
  // The mask numbers the last file written left, when a stop dropped files
  // named after it; read once every file has its name.
  std::optional<MaskNumbers> MasksAfterStop() const { return masksAfterStop_; }

 private:
  static constexpr std::chrono::milliseconds kLongestWait{500};

  struct PendingFile {
    int32_t index;
    FileValues file;
    StageResult result;
    std::string error;
    int64_t started;
    MaskNumbers masksBefore;
  };
  struct Batch {
    FileBatch files;
    std::vector<PendingFile> pending;
  };

  void Tell(Batch& batch);
  void KeepWithinStop(Batch& batch);
  std::string Collision(const std::string& path);

  const Settings& settings_;
  const JobSetup& setup_;
  const InputList& inputs_;
  const FormatRegistry& registry_;
  JobEvents& events_;
  ConversionProgress& progress_;
  const unsigned threads_;
  const ToldFiles told_;
  AfterStop afterStop_;
  std::unique_ptr<Batch> batch_;   // the files added since the last flush
  std::unique_ptr<Batch> toDisk_;  // the batch going to the disk, if any
  BackgroundThread disk_;          // where it goes there
  std::chrono::steady_clock::time_point deadline_;
  std::string madeFolder_;  // the sub-folder made last
  int32_t written_ = 0;  // read once the disk thread has ended
  int32_t skipped_ = 0;
  std::atomic<int32_t> toldCount_{0};
  std::unordered_set<std::string> planned_;  // a dry run's outputs so far
  std::optional<MaskNumbers> masksAfterStop_;
};

}  // namespace quillmark
