#include "engine/job_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/naming.h"
#include "engine/picture_plan.h"
#include "engine/conversion.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/resource_limits.h"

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


// %n% and %rnd% in a watermark depend on the files before: such a job is
// converted on one thread so that it draws exactly what one thread draws.
bool NeedsFileOrder(const Settings& settings) {
  if (settings.doWatermark != WatermarkKind::Text) return false;
  const std::string text = ToLower(settings.text);
  return text.find("%n%") != std::string::npos || text.find("%rnd%") != std::string::npos;
}

// What a progress display shows: the file taken last and how long the
// file done last took.
void Publish(ConversionProgress& progress, int32_t index, const std::string& path, int64_t duration) {
  const std::lock_guard guard(progress.lock);
  progress.currentIndex = index;
  progress.currentFile = path;
  progress.lastDuration = duration;
}

// How long a file counts for the estimate of the time left: at least a
// second when it was written, nothing when it failed.
int64_t CountedDuration(bool written, int64_t elapsed) {
  return written ? std::max<int64_t>(elapsed, 1000) : 0;
}

MaskNumbers NextMasks(MaskNumbers masks) { return {RandomMaskNumber(), masks.counter + 1}; }

// Large files go to the disk a few at a time, small ones by the hundred.
constexpr size_t kBatchBytes = size_t{4} << 20;

// The events of a job from two threads, one call at a time: files are
// started on the converting thread and done on the thread that brings them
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

// Gives converted files their names in list order, a batch at a time: one
// flush of the disk serves many files, and while a batch goes to the disk
// on a thread of its own the next files are converted. Tells the events
// how each file ended once it has its name (or has failed), in list order.
// Used by one thread.
class Committer {
 public:
  Committer(const Settings& settings, const JobSetup& setup, const InputList& inputs,
            const FormatRegistry& registry, JobEvents& events)
      : settings_(settings), setup_(setup), inputs_(inputs), registry_(registry), events_(events),
        batch_(std::make_unique<Batch>()) {}
  ~Committer() { WaitForDisk(); }

  // Names the file from the mask numbers and writes it to a temporary file;
  // the numbers move on when it was written. A file found `skipped` before
  // its conversion is only told. True when the file was staged.
  // `started` is when its conversion started.
  bool Add(int32_t index, FileValues file, EncodedPicture& encoded, std::string error,
           MaskNumbers& masks, bool skipped, int64_t started) {
    // Files of one folder come one after the other: its sub-folder is made once.
    if (settings_.keepSubfolders && !setup_.dryRun && file.relativeFolder != madeFolder_) {
      EnsureOutputSubfolders(setup_.outputFolder, file.relativeFolder);
      madeFolder_ = file.relativeFolder;
    }
    StageResult result = StageResult::Skipped;
    if (!skipped) {
      const ConversionContext context{settings_, setup_, registry_, masks};
      result = encoded.Valid() ? StageConverted(context, inputs_, file, encoded, batch_->files, error)
                               : StageResult::Failed;
    }
    if (result == StageResult::Staged) masks = NextMasks(masks);
    if (batch_->pending.empty()) deadline_ = std::chrono::steady_clock::now() + kLongestWait;
    batch_->pending.push_back({index, std::move(file), result, std::move(error), started});
    return result == StageResult::Staged;
  }

  bool Pending() const { return !batch_->pending.empty(); }
  // When the files added first have waited long enough for their names.
  std::chrono::steady_clock::time_point Deadline() const { return deadline_; }
  bool Due() const {
    return batch_->pending.size() >= setup_.writeBatch || batch_->files.StagedBytes() >= kBatchBytes ||
           (Pending() && std::chrono::steady_clock::now() >= deadline_);
  }

  // Sends the files added so far to the disk, behind the conversion of the
  // next ones. With a batch of one file, each file is done before the next
  // one starts.
  void Flush() {
    if (!Pending()) return;
    WaitForDisk();
    std::unique_ptr<Batch> batch = std::exchange(batch_, std::make_unique<Batch>());
    if (setup_.writeBatch == 1) return Tell(*batch);
    try {
      disk_ = std::thread([this, batch = std::move(batch)] { Tell(*batch); });
    } catch (const std::system_error&) {
      Tell(*batch);
    }
  }

  // Sends the last files and waits until every file has its name.
  void Finish() {
    Flush();
    WaitForDisk();
  }

  int32_t Written() const { return written_; }
  int32_t Skipped() const { return skipped_; }

 private:
  static constexpr std::chrono::milliseconds kLongestWait{500};

  struct PendingFile {
    int32_t index;
    FileValues file;
    StageResult result;
    std::string error;
    int64_t started;
  };
  struct Batch {
    FileBatch files;
    std::vector<PendingFile> pending;
  };

  void WaitForDisk() {
    if (disk_.joinable()) disk_.join();
  }

  // Gives the files of the batch their names and tells how each ended.
  void Tell(Batch& batch) {
    const std::vector<bool> named = batch.files.Commit();
    size_t next = 0;
    for (PendingFile& pending : batch.pending) {
      const int64_t milliseconds = NowMilliseconds() - pending.started;
      if (pending.result == StageResult::Skipped) {
        ++skipped_;
        events_.FileDone({pending.index, pending.file, false, "its output exists", true, {}, milliseconds});
        continue;
      }
      // A dry run stages nothing: a file named is one that would be written.
      const bool staged = pending.result == StageResult::Staged;
      const bool written = staged && (setup_.dryRun || named[next++]);
      if (staged && !written) pending.error = "the output file could not be written";
      if (written) {
        if (!setup_.dryRun) ApplyOutputTimestamp(settings_, pending.file.inputFile, pending.file.outputPath);
        ++written_;
      }
      const std::string collision = written && setup_.dryRun ? Collision(pending.file.outputPath) : std::string();
      events_.FileDone({pending.index, pending.file, written, written ? std::string() : pending.error, false, collision,
                        milliseconds});
    }
  }

  // What a dry run's output would replace.
  std::string Collision(const std::string& path) {
    if (!planned_.insert(path).second) return "same name as an earlier file, which it would replace";
    return NameTaken(path) ? "replaces an existing file" : std::string();
  }

  const Settings& settings_;
  const JobSetup& setup_;
  const InputList& inputs_;
  const FormatRegistry& registry_;
  JobEvents& events_;
  std::unique_ptr<Batch> batch_;  // the files added since the last flush
  std::thread disk_;              // the batch going to the disk, if any
  std::chrono::steady_clock::time_point deadline_;
  std::string madeFolder_ = "\n";  // the sub-folder made last; none at first
  int32_t written_ = 0;             // read once the disk thread has ended
  int32_t skipped_ = 0;
  std::unordered_set<std::string> planned_;  // a dry run's outputs so far
};

// What a job's files came to.
struct JobCounts {
  int32_t written = 0;
  int32_t skipped = 0;
};

JobCounts CountsOf(const Committer& committer) { return {committer.Written(), committer.Skipped()}; }

// One thread converts and writes each file in turn: nothing is handed
// between threads.
JobCounts ConvertInTurn(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                      const FormatRegistry& registry, MaskNumbers& masks,
                      ConversionProgress& progress, JobEvents& events) {
  const auto checkpoint = [&] {
    progress.pause.Pass();
    return true;
  };
  Committer committer(settings, setup, inputs, registry, events);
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
      BmpFile input(path);
      encoded = ConvertForWriting({settings, setup, registry, masks, checkpoint}, file, input, error);
    }
    checkpoint();
    const bool staged = committer.Add(index, std::move(file), encoded, std::move(error), masks, skipped, start);
    duration = CountedDuration(staged, NowMilliseconds() - start);
    if (committer.Due()) committer.Flush();
  }
  committer.Finish();
  return CountsOf(committer);
}

// One file of the job, from its conversion on a worker to its commit.
struct Slot {
  bool ready = false;
  bool skipped = false;  // its output exists, found before its conversion
  FileValues file;
  EncodedPicture encoded;
  std::string error;
  int64_t started = 0;  // when a worker took it
  int64_t elapsed = 0;
};

// Converts the files on a pool of workers and commits them (names, writes,
// mask numbers, events, progress) strictly in the list's order, so the
// result is the one a single thread gives.
class ParallelJob {
 public:
  ParallelJob(const Settings& settings, const JobSetup& setup, const InputList& inputs,
              const FormatRegistry& registry, MaskNumbers masks, ConversionProgress& progress,
              JobEvents& events, int threads)
      : settings_(settings), setup_(setup), registry_(registry), progress_(progress),
        events_(events), committer_(settings, setup, inputs, registry, events), masks_(masks) {
    for (const auto& [path, relativeFolder] : inputs.files) {
      Slot& slot = slots_.emplace_back();
      slot.file.inputFile = path;
      slot.file.relativeFolder = relativeFolder;
    }
    threads_ = std::clamp<size_t>(static_cast<size_t>(threads), 1, std::max<size_t>(slots_.size(), 1));
  }

  // Starts the workers, as many as the system lets it; false when not one
  // could be started.
  bool Start() {
    const std::lock_guard guard(mutex_);
    for (size_t i = 0; i < threads_; ++i) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    threads_ = workers_.size();
    return threads_ > 0;
  }

  // Commits every file the workers convert; `masks` become those the last
  // file leaves.
  JobCounts Finish(MaskNumbers& masks) {
    Commit();
    for (std::thread& worker : workers_) worker.join();
    masks = masks_;
    return CountsOf(committer_);
  }

 private:
  // Pictures in flight are bounded by the thread count and by the job's
  // memory budget: a worker does not start a picture that would take the
  // total above it. A picture that alone takes more is refused unread.

  void Work() {
    while (true) {
      const bool running = progress_.Running();
      std::unique_lock lock(mutex_);
      const auto mayStart = [this] {
        return next_ >= slots_.size() || next_ < committed_ + Window() ||
               (waitingBytes_ < kWaitingBudget && next_ < committed_ + kLongestWindow);
      };
      if (running && !mayStart()) {
        ++waitingWorkers_;
        workerWake_.wait(lock, mayStart);
        --waitingWorkers_;
      }
      if (!running || !progress_.Running() || next_ >= slots_.size()) break;
      const size_t index = next_++;
      Slot& slot = slots_[index];
      // The mask numbers as the files committed so far have left them.
      const MaskNumbers masks = masks_;
      Publish(progress_, static_cast<int32_t>(next_), slot.file.inputFile, lastDuration_);
      if (index == awaited_) committerWake_.notify_one();  // it waits for this file to start
      lock.unlock();
      Convert(slot, masks);
      lock.lock();
      slot.ready = true;
      waitingBytes_ += slot.encoded.Held();
      // Only the file the committer waits for wakes it.
      if (index == awaited_) committerWake_.notify_one();
      if (waitingWorkers_ > 0) workerWake_.notify_one();
    }
    const std::lock_guard guard(mutex_);
    ++finished_;
    committerWake_.notify_one();
    workerWake_.notify_all();
  }

  // Holds the worker until the picture fits in the memory budget beside
  // those being worked on, then counts it; another picture only when none is.
  void EnterBudget(uint64_t cost) {
    std::unique_lock lock(mutex_);
    const auto fits = [&] { return inFlight_ == 0 || inFlightBytes_ + cost <= setup_.memoryBudget; };
    budgetWake_.wait(lock, fits);
    ++inFlight_;
    inFlightBytes_ += cost;
  }

  void LeaveBudget(uint64_t cost) {
    {
      const std::lock_guard guard(mutex_);
      --inFlight_;
      inFlightBytes_ -= cost;
    }
    budgetWake_.notify_all();
  }

  // Files a worker may run ahead of the commits. Finished files wait as
  // encoded bytes, so a wider window costs little memory; while those
  // take little, the workers run further ahead, so that they go on while
  // the committer waits for the disk. A picture converted in bands waits
  // in its spooled file, which counts too: huge files keep the window
  // narrow, and with it the open files and the disk they take.
  size_t Window() const { return 4 * threads_; }
  static constexpr uint64_t kWaitingBudget = uint64_t{32} << 20;
  static constexpr size_t kLongestWindow = 4096;

  void Convert(Slot& slot, MaskNumbers masks) {
    slot.started = NowMilliseconds();
    progress_.pause.Pass();
    const auto checkpoint = [this] {
      progress_.pause.Pass();
      return true;
    };
    slot.skipped = OutputExistsBeforeConversion(settings_, setup_, slot.file);
    if (!slot.skipped) {
      BmpFile input(slot.file.inputFile);
      const PicturePlan plan = PlanPicture(settings_, setup_, input);
      const uint64_t cost = plan.Refused() ? 0 : plan.memoryBytes;
      EnterBudget(cost);
      slot.encoded = ConvertForWriting({settings_, setup_, registry_, masks, checkpoint}, slot.file, input, slot.error);
      LeaveBudget(cost);
    }
    slot.elapsed = NowMilliseconds() - slot.started;
  }

  // Waits until the condition holds or no worker is left; false when it
  // will never hold (the job was stopped). Files waiting for their names
  // get them when they have waited long enough.
  template <typename Condition>
  bool WaitFor(size_t index, Condition condition) {
    std::unique_lock lock(mutex_);
    const auto done = [&] { return condition() || finished_ == threads_; };
    awaited_ = index;
    while (!done()) {
      if (!committer_.Pending()) {
        committerWake_.wait(lock, done);
      } else if (!committerWake_.wait_until(lock, committer_.Deadline(), done)) {
        lock.unlock();
        committer_.Flush();
        lock.lock();
      }
    }
    awaited_ = kNone;
    return condition();
  }

  void Commit() {
    // After a stop, at most one more file a worker is written: the next
    // ones in the list, which the workers were converting. Files they had
    // converted further ahead are dropped, as if never begun.
    std::optional<size_t> afterStop;
    const auto seeStop = [&] {
      if (!afterStop && !progress_.Running()) afterStop = threads_;
    };
    for (size_t index = 0; index < slots_.size(); ++index) {
      seeStop();
      if (afterStop == size_t{0}) break;
      Slot& slot = slots_[index];
      if (!WaitFor(index, [&] { return next_ > index; })) break;
      const auto number = static_cast<int32_t>(index + 1);
      events_.FileStarted(number, slot.file.inputFile);
      if (!WaitFor(index, [&] { return slot.ready; })) break;
      progress_.pause.Pass();
      // A stop that came while this file was converted counts it too.
      seeStop();
      if (afterStop) --*afterStop;
      const int64_t start = NowMilliseconds();
      MaskNumbers masks = masks_;
      // Counted before the commit stages a spooled file away from the slot.
      const uint64_t encodedBytes = slot.encoded.Held();
      const bool staged = committer_.Add(number, std::move(slot.file), slot.encoded, std::move(slot.error),
                                         masks, slot.skipped, slot.started);
      const int64_t duration = CountedDuration(staged, slot.elapsed + NowMilliseconds() - start);
      slot.encoded = EncodedPicture();
      {
        const std::lock_guard guard(mutex_);
        waitingBytes_ -= encodedBytes;
        masks_ = masks;
        lastDuration_ = duration;
        committed_ = index + 1;
        if (waitingWorkers_ > 0) workerWake_.notify_all();
      }
      if (committer_.Due()) committer_.Flush();
    }
    committer_.Finish();
  }

  const Settings& settings_;
  const JobSetup& setup_;
  const FormatRegistry& registry_;
  ConversionProgress& progress_;
  JobEvents& events_;
  Committer committer_;  // used by the committing thread alone
  std::vector<Slot> slots_;
  std::vector<std::thread> workers_;

  // Guards what follows and the slots' ready flags; the commits change the
  // mask numbers under it, the workers read them under it.
  std::mutex mutex_;
  std::condition_variable committerWake_;
  std::condition_variable workerWake_;
  std::condition_variable budgetWake_;
  static constexpr size_t kNone = SIZE_MAX;
  size_t awaited_ = kNone;  // the file the committer waits for
  size_t waitingWorkers_ = 0;
  size_t threads_ = 1;
  MaskNumbers masks_;
  size_t next_ = 0;
  size_t committed_ = 0;
  size_t inFlight_ = 0;
  uint64_t inFlightBytes_ = 0;
  uint64_t waitingBytes_ = 0;  // encoded files waiting for their commit, in memory or spooled
  size_t finished_ = 0;
  int64_t lastDuration_ = 0;
};

}  // namespace

int ConversionThreads(const Settings& settings) {
  if (NeedsFileOrder(settings)) return 1;
  if (settings.threads > 0) return settings.threads;
  return static_cast<int>(UsableCores());
}

void RunConversionJob(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                      const FormatRegistry& registry, MaskNumbers& masks,
                      ConversionProgress& progress, JobEvents& events) {
  const int threads = ConversionThreads(settings);
  SerialEvents serial(events);
  std::optional<JobCounts> done;
  if (threads > 1 && inputs.files.Size() > 1) {
    ParallelJob job(settings, setup, inputs, registry, masks, progress, serial, threads);
    if (job.Start()) done = job.Finish(masks);
  }
  // One thread, one file, or no worker thread could be started.
  if (!done) done = ConvertInTurn(settings, setup, inputs, registry, masks, progress, serial);
  {
    const std::lock_guard guard(progress.lock);
    progress.converted = done->written;
    progress.skipped = done->skipped;
  }
  progress.End();
}

}  // namespace quillmark
