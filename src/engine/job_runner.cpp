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
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/worker_thread.h"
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

// Large files go to the disk a few at a time, small ones by the thousand:
// each flush of a file system stalls every writer on it for a moment.
constexpr size_t kBatchBytes = size_t{32} << 20;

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
  // Takes the number of files of each batch once they are told.
  using ToldFiles = std::function<void(size_t files)>;

  // The names of a batch are given on `threads` threads, each batch once
  // the gate lets it.
  Committer(const Settings& settings, const JobSetup& setup, const InputList& inputs,
            const FormatRegistry& registry, JobEvents& events, ConversionProgress& progress, unsigned threads,
            ToldFiles told = {})
      : settings_(settings), setup_(setup), inputs_(inputs), registry_(registry), events_(events),
        progress_(progress), threads_(threads), told_(std::move(told)), batch_(std::make_unique<Batch>()) {}
  ~Committer() { disk_.Wait(); }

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
    const MaskNumbers before = masks;
    if (result == StageResult::Staged) masks = NextMasks(masks);
    if (batch_->pending.empty()) deadline_ = std::chrono::steady_clock::now() + kLongestWait;
    batch_->pending.push_back({index, std::move(file), result, std::move(error), started, before});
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
    disk_.Wait();
    toDisk_ = std::exchange(batch_, std::make_unique<Batch>());
    if (setup_.writeBatch == 1) return Tell(*toDisk_);
    disk_.Hand([this] { Tell(*toDisk_); });
  }

  // Sends the last files and waits until every file has its name.
  void Finish() {
    Flush();
    disk_.Wait();
  }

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

  // Gives the files of the batch their names and tells how each ended.
  void Tell(Batch& batch) {
    // Nothing reaches the disk while the gate is held (a question whether
    // to stop is open), and the batch under way is done before it is.
    const PauseGate::Writing writing(progress_.pause);
    KeepWithinStop(batch);
    const std::vector<bool> named = batch.files.Commit(threads_);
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
        if (!setup_.dryRun) ApplyOutputTimestamp(settings_, pending.file.inputModified, pending.file.outputPath);
        ++written_;
      }
      const std::string collision = written && setup_.dryRun ? Collision(pending.file.outputPath) : std::string();
      events_.FileDone({pending.index, pending.file, written, written ? std::string() : pending.error, false, collision,
                        milliseconds});
    }
    if (told_) told_(batch.pending.size());
  }

  // After a stop no more than one file a worker reaches the disk: the
  // first files of the batches still to be written, which come in the
  // list's order; the others are dropped as if never begun, and the mask
  // numbers become those the last file written left.
  void KeepWithinStop(Batch& batch) {
    if (progress_.Running()) return;
    if (!allowedAfterStop_) allowedAfterStop_ = threads_;
    const size_t keep = std::min(*allowedAfterStop_, batch.pending.size());
    *allowedAfterStop_ -= keep;
    if (keep == batch.pending.size()) return;
    if (!masksAfterStop_) masksAfterStop_ = batch.pending[keep].masksBefore;
    const auto staged = std::count_if(batch.pending.begin(), batch.pending.begin() + static_cast<std::ptrdiff_t>(keep),
                                      [](const PendingFile& file) { return file.result == StageResult::Staged; });
    batch.files.KeepFirst(static_cast<size_t>(staged));
    batch.pending.resize(keep);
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
  ConversionProgress& progress_;
  const unsigned threads_;
  const ToldFiles told_;
  std::unique_ptr<Batch> batch_;   // the files added since the last flush
  std::unique_ptr<Batch> toDisk_;  // the batch going to the disk, if any
  BackgroundThread disk_;          // where it goes there
  std::chrono::steady_clock::time_point deadline_;
  std::string madeFolder_ = "\n";  // the sub-folder made last; none at first
  int32_t written_ = 0;             // read once the disk thread has ended
  int32_t skipped_ = 0;
  std::unordered_set<std::string> planned_;  // a dry run's outputs so far
  std::optional<size_t> allowedAfterStop_;   // files that may still be written after a stop
  std::optional<MaskNumbers> masksAfterStop_;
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
                      ConversionProgress& progress, JobEvents& events, unsigned pictureThreads) {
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
    const bool staged = committer.Add(index, std::move(file), encoded, std::move(error), masks, skipped, start);
    duration = CountedDuration(staged, NowMilliseconds() - start);
    if (committer.Due()) committer.Flush();
  }
  committer.Finish();
  masks = committer.MasksAfterStop().value_or(masks);
  return CountsOf(committer);
}

// One file of the job, from its conversion on a worker to its commit.
struct Slot {
  bool ready = false;
  bool skipped = false;  // its output exists, found before its conversion
  bool stagedAhead = false;  // written to a temporary file by its worker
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
        events_(events), committer_(settings, setup, inputs, registry, events, progress, static_cast<unsigned>(threads),
                   [this](size_t files) { Told(files); }),
        masks_(masks), namedMasks_(masks) {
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
    masks = committer_.MasksAfterStop().value_or(namedMasks_);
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
      if (running && next_ < slots_.size() && Room() == 0) {
        // Woken only once there is room for a few files each: waking for
        // every commit had the workers fight over the lock for one file.
        ++waitingWorkers_;
        workerWake_.wait(lock, [this] { return next_ >= slots_.size() || Room() >= ResumeRoom() || commitsEnded_; });
        --waitingWorkers_;
      }
      if (!running || !progress_.Running() || next_ >= slots_.size() || commitsEnded_) break;
      const size_t index = next_++;
      Slot& slot = slots_[index];
      // The mask numbers as the files committed so far have left them.
      const MaskNumbers masks = masks_;
      Publish(progress_, static_cast<int32_t>(next_), slot.file.inputFile, lastDuration_);
      if (index == awaited_) committerWake_.notify_one();  // it waits for this file to start
      lock.unlock();
      Convert(slot, masks, PictureThreads(slots_.size() - index));
      lock.lock();
      slot.ready = true;
      waitingBytes_ += slot.encoded.Held();
      // Only the run of files the committer waits for wakes it.
      if (awaited_ != kNone && index >= awaited_ && RunReady(awaited_)) committerWake_.notify_one();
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

  // Files the workers may take now, beyond those taken: no more than they
  // may write ahead, so that the committer finds them written, and no
  // further ahead of the files with their names than two batches. Files of
  // one folder are made and named under its lock: workers that ran far
  // ahead would keep it from the naming, and wait for it all the same.
  size_t Room() const {
    const size_t ahead = waitingBytes_ < kWaitingBudget ? MostStagedAhead() : Window();
    const size_t limit = std::min(committed_ + ahead, told_ + std::max(Window(), 2 * setup_.writeBatch));
    return limit > next_ ? limit - next_ : 0;
  }

  // The files of a batch have their names: the workers may run further.
  void Told(size_t files) {
    const std::lock_guard guard(mutex_);
    const size_t room = Room();
    told_ += files;
    if (waitingWorkers_ > 0 && room < ResumeRoom() && Room() >= ResumeRoom()) workerWake_.notify_all();
  }
  // Files the workers write ahead of the commits, each open until it is
  // named: a share of the files a process may open.
  size_t MostStagedAhead() const { return std::max(Window(), std::min(kLongestWindow, openFiles_ / 4)); }
  // The room that wakes workers who wait for it: a few files each.
  size_t ResumeRoom() const { return 2 * threads_; }

  // The threads a picture's steps may take when `left` files are still to
  // convert, this one included: the cores the others leave idle.
  unsigned PictureThreads(size_t left) const {
    return static_cast<unsigned>(std::max<size_t>(1, threads_ / std::min(left, threads_)));
  }

  void Convert(Slot& slot, MaskNumbers masks, unsigned pictureThreads) {
    slot.started = NowMilliseconds();
    progress_.pause.Pass();
    const auto checkpoint = [this] {
      progress_.pause.Pass();
      return true;
    };
    slot.skipped = OutputExistsBeforeConversion(settings_, setup_, slot.file);
    if (!slot.skipped) {
      BmpFile input = OpenInput(setup_, slot.file);
      const PicturePlan plan = PlanPicture(settings_, setup_, input);
      const uint64_t cost = plan.Refused() ? 0 : plan.memoryBytes;
      EnterBudget(cost);
      const ConversionContext context{settings_, setup_, registry_, masks, checkpoint, pictureThreads};
      slot.encoded = ConvertForWriting(context, slot.file, input, slot.error);
      LeaveBudget(cost);
      // A large file goes to the disk beside the conversions of the others,
      // not one after the other as the commits name them.
      if (slot.encoded.Size() >= kSettledBytes) slot.encoded.Settle();
      StageAhead(slot, masks);
    }
    slot.elapsed = NowMilliseconds() - slot.started;
  }

  // Writes the converted file to a temporary file beside its output, so
  // that the committer, who decides the names in the list's order, only
  // names it: creating and writing the files goes on on every worker.
  // Bounded, since each such file stays open until it has its name.
  void StageAhead(Slot& slot, MaskNumbers masks) {
    if (setup_.dryRun || !slot.encoded.InMemory()) return;
    progress_.pause.Pass();
    {
      const std::lock_guard guard(mutex_);
      if (stagedAhead_ >= MostStagedAhead()) return;
      ++stagedAhead_;
    }
    // The name as the masks stand now; a file whose name moves to another
    // folder by the time it is named is moved there then.
    const std::optional<std::string> path = BuildOutputPath(settings_, setup_, slot.file, masks);
    if (path) {
      if (nameFixed_) slot.file.outputPath = *path;
      MakeSubfolder(slot.file.relativeFolder);
      slot.stagedAhead = slot.encoded.SpoolInto(std::string(FolderPart(*path)));
    }
    if (slot.stagedAhead) return;
    const std::lock_guard guard(mutex_);
    --stagedAhead_;
  }

  // The file's sub-folder below the output folder, made once by each
  // worker for the files of one folder, which come one after the other.
  void MakeSubfolder(const std::string& relativeFolder) const {
    thread_local std::string made = "\n";
    const std::string folder = setup_.outputFolder + relativeFolder;
    if (!settings_.keepSubfolders || folder == made) return;
    EnsureOutputSubfolders(setup_.outputFolder, relativeFolder);
    made = folder;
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
    size_t index = 0;
    while (index < slots_.size()) {
      seeStop();
      if (afterStop == size_t{0}) break;
      if (!WaitFor(index, [&] { return next_ > index; })) break;
      events_.FileStarted(static_cast<int32_t>(index + 1), slots_[index].file.inputFile);
      WaitFor(index, [&] { return RunReady(index); });
      if (!Ready(index)) break;
      // The files after it that are ready go with it, the lock taken once.
      const size_t first = index, end = ReadyRunEnd(first);
      Committed done;
      for (; index < end; ++index) {
        if (index > first) {
          seeStop();
          if (afterStop == size_t{0}) break;
          events_.FileStarted(static_cast<int32_t>(index + 1), slots_[index].file.inputFile);
        }
        progress_.pause.Pass();
        // A stop that came while this file was converted counts it too.
        seeStop();
        if (afterStop) --*afterStop;
        CommitSlot(index, done);
      }
      Record(index, done);
    }
    committer_.Finish();
    // After a stop no more room comes: the workers that wait for it end.
    const std::lock_guard guard(mutex_);
    commitsEnded_ = true;
    workerWake_.notify_all();
  }

  // What a run of commits frees and leaves for the workers to see.
  struct Committed {
    uint64_t bytes = 0;  // held by the files committed
    size_t stagedAhead = 0;
    int64_t duration = 0;
  };

  // Whether the file is ready, and, while the files waiting are small, the
  // files taken after it, up to eight a worker: the committer then takes
  // them in one go instead of waking for each, which on few cores takes a
  // worker's core every file. Big files are taken one by one as they come,
  // so that the room they free lets the workers go on. Under the lock.
  bool RunReady(size_t index) const {
    if (!slots_[index].ready) return false;
    const size_t run = waitingBytes_ < kWaitingBudget ? 8 * threads_ : 1;
    const size_t end = std::min({slots_.size(), index + run, next_});
    for (size_t i = index + 1; i < end; ++i) {
      if (!slots_[i].ready) return false;
    }
    return true;
  }
  bool Ready(size_t index) {
    const std::lock_guard guard(mutex_);
    return slots_[index].ready;
  }

  // The end of the run of ready files from `index` on, at most a batch.
  size_t ReadyRunEnd(size_t index) {
    constexpr size_t kLongestRun = 256;
    const std::lock_guard guard(mutex_);
    size_t end = index + 1;
    while (end < slots_.size() && end < index + kLongestRun && end < next_ && slots_[end].ready) ++end;
    return end;
  }

  void CommitSlot(size_t index, Committed& done) {
    Slot& slot = slots_[index];
    const int64_t start = NowMilliseconds();
    // Counted before the commit stages a spooled file away from the slot.
    done.bytes += slot.encoded.Held();
    done.stagedAhead += slot.stagedAhead ? 1 : 0;
    const bool staged = committer_.Add(static_cast<int32_t>(index + 1), std::move(slot.file), slot.encoded,
                                       std::move(slot.error), namedMasks_, slot.skipped, slot.started);
    done.duration = CountedDuration(staged, slot.elapsed + NowMilliseconds() - start);
    slot.encoded = EncodedPicture();
    if (committer_.Due()) committer_.Flush();
  }

  // Lets the workers see the commits up to `committed`: their room grows,
  // and those who wait for room are woken once it is a few files each.
  void Record(size_t committed, const Committed& done) {
    const std::lock_guard guard(mutex_);
    const size_t room = Room();
    waitingBytes_ -= done.bytes;
    stagedAhead_ -= done.stagedAhead;
    lastDuration_ = done.duration;
    masks_ = namedMasks_;
    committed_ = committed;
    if (waitingWorkers_ > 0 && room < ResumeRoom() && Room() >= ResumeRoom()) workerWake_.notify_all();
  }

  const Settings& settings_;
  const JobSetup& setup_;
  const FormatRegistry& registry_;
  ConversionProgress& progress_;
  JobEvents& events_;
  const size_t openFiles_ = OpenFileLimit();
  static constexpr uint64_t kSettledBytes = uint64_t{16} << 20;
  const bool nameFixed_ = NameIsFixed(settings_);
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
  MaskNumbers masks_;        // as the commits so far have left them, for the workers
  MaskNumbers namedMasks_;   // the committer's own, ahead of masks_ within a run
  size_t next_ = 0;
  size_t committed_ = 0;
  size_t told_ = 0;  // files named, or failed, and told
  bool commitsEnded_ = false;
  size_t inFlight_ = 0;
  uint64_t inFlightBytes_ = 0;
  uint64_t waitingBytes_ = 0;  // encoded files waiting for their commit, in memory or spooled
  size_t stagedAhead_ = 0;     // of those, the files the workers wrote
  size_t finished_ = 0;
  int64_t lastDuration_ = 0;
};

}  // namespace

namespace {

// The threads the user asked for, or one a core the program may use.
int WantedThreads(const Settings& settings) {
  return settings.threads > 0 ? settings.threads : static_cast<int>(UsableCores());
}

}  // namespace

int ConversionThreads(const Settings& settings) { return NeedsFileOrder(settings) ? 1 : WantedThreads(settings); }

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
  // One thread, one file, or no worker thread could be started. Files
  // taken in turn for their order still have their steps on every core.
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
