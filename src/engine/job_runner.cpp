#include "engine/job_runner.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/edit_steps.h"
#include "engine/naming.h"
#include "engine/pipeline.h"
#include "platform/text.h"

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
  added = 0;
  converted = 0;
  running = true;
  ended = false;
}

void ConversionProgress::Stop() {
  {
    const std::lock_guard guard(lock);
    running = false;
  }
  pause.Release();
}

bool ConversionProgress::Running() {
  const std::lock_guard guard(lock);
  return running;
}

void ConversionProgress::End() {
  const std::lock_guard guard(lock);
  running = false;
  ended = true;
}

bool ConversionProgress::Ended() {
  const std::lock_guard guard(lock);
  return ended;
}

namespace {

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

// Gives converted files their names in list order, a batch at a time: one
// flush of the disk serves many files. Tells the events how each file
// ended once it has its name (or has failed), so the events keep the list
// order. Used by one thread.
class Committer {
 public:
  Committer(const Settings& settings, const JobSetup& setup, const InputList& inputs,
            JobEvents& events)
      : settings_(settings), setup_(setup), inputs_(inputs), events_(events) {}

  // Names the file from the mask numbers and writes it to a temporary file;
  // the numbers move on when it was written. True when it was.
  bool Add(int32_t index, FileValues file, const EncodedPicture& encoded, std::string error,
           MaskNumbers& masks) {
    if (settings_.keepSubfolders) EnsureOutputSubfolders(setup_.outputFolder, file.relativeFolder);
    const bool staged = encoded.Valid() &&
                        StageConverted(settings_, setup_, inputs_, masks, file, encoded, batch_, error);
    if (staged) masks = NextMasks(masks);
    if (pending_.empty()) deadline_ = std::chrono::steady_clock::now() + kLongestWait;
    pending_.push_back({index, std::move(file), staged, std::move(error)});
    return staged;
  }

  bool Pending() const { return !pending_.empty(); }
  // When the files added first have waited long enough for their names.
  std::chrono::steady_clock::time_point Deadline() const { return deadline_; }
  bool Due() const {
    return pending_.size() >= setup_.writeBatch || batch_.StagedBytes() >= kLargestBatchBytes ||
           (Pending() && std::chrono::steady_clock::now() >= deadline_);
  }

  // Gives the files added so far their names and tells how each ended.
  void Flush() {
    const std::vector<bool> named = batch_.Commit();
    size_t next = 0;
    for (PendingFile& pending : pending_) {
      const bool written = pending.staged && named[next++];
      if (pending.staged && !written) pending.error = "the output file could not be written";
      if (written) {
        ApplyOutputTimestamp(settings_, pending.file.inputFile, pending.file.outputPath);
        ++written_;
      }
      events_.FileDone({pending.index, pending.file, written, written ? std::string() : pending.error});
    }
    pending_.clear();
  }

  int32_t Written() const { return written_; }

 private:
  static constexpr size_t kLargestBatchBytes = size_t{64} << 20;
  static constexpr std::chrono::milliseconds kLongestWait{500};

  struct PendingFile {
    int32_t index;
    FileValues file;
    bool staged;
    std::string error;
  };

  const Settings& settings_;
  const JobSetup& setup_;
  const InputList& inputs_;
  JobEvents& events_;
  FileBatch batch_;
  std::vector<PendingFile> pending_;
  std::chrono::steady_clock::time_point deadline_;
  int32_t written_ = 0;
};

// One thread converts and writes each file in turn: nothing is handed
// between threads. Returns the number of files written.
int32_t ConvertInTurn(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                      const FormatRegistry& registry, MaskNumbers& masks,
                      ConversionProgress& progress, JobEvents& events) {
  const auto checkpoint = [&] { progress.pause.Pass(); };
  Committer committer(settings, setup, inputs, events);
  int32_t index = 0;
  int64_t duration = 0;
  for (const auto& [path, relativeFolder] : inputs.files) {
    if (!progress.Running()) break;
    Publish(progress, ++index, path, duration);
    events.FileStarted(index, path);
    checkpoint();
    const int64_t start = NowMilliseconds();
    FileValues file;
    file.inputFile = path;
    file.relativeFolder = relativeFolder;
    std::string error;
    const EncodedPicture encoded = ConvertToMemory(settings, setup, registry, masks, file, error, checkpoint);
    checkpoint();
    const bool staged = committer.Add(index, std::move(file), encoded, std::move(error), masks);
    duration = CountedDuration(staged, NowMilliseconds() - start);
    if (committer.Due()) committer.Flush();
  }
  committer.Flush();
  return committer.Written();
}

// One file of the job, from its conversion on a worker to its commit.
struct Slot {
  bool ready = false;
  uint64_t cost = 0;  // bytes its picture may take while it is worked on
  FileValues file;
  EncodedPicture encoded;
  std::string error;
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
        events_(events), committer_(settings, setup, inputs, events), masks_(masks) {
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

  // Commits every file the workers convert. Returns the number of files
  // written; `masks` become those the last file leaves.
  int32_t Finish(MaskNumbers& masks) {
    Commit();
    for (std::thread& worker : workers_) worker.join();
    masks = masks_;
    return committer_.Written();
  }

 private:
  // Pictures in flight are bounded by the thread count and by memory: a
  // worker does not start a picture that would take the total above the
  // budget while another one is being worked on.
  static constexpr uint64_t kMemoryBudget = uint64_t{1} << 31;

  void Work() {
    while (true) {
      const bool running = progress_.Running();
      std::unique_lock lock(mutex_);
      const auto mayStart = [this] {
        if (next_ >= slots_.size()) return true;
        const bool withinWindow = next_ < committed_ + Window();
        const bool fits = inFlight_ == 0 || inFlightBytes_ + Cost(next_) <= kMemoryBudget;
        return withinWindow && fits;
      };
      if (running) changed_.wait(lock, mayStart);
      if (!running || !progress_.Running() || next_ >= slots_.size()) break;
      Slot& slot = slots_[next_++];
      ++inFlight_;
      inFlightBytes_ += slot.cost;
      // The mask numbers as the files committed so far have left them.
      const MaskNumbers masks = masks_;
      Publish(progress_, static_cast<int32_t>(next_), slot.file.inputFile, lastDuration_);
      changed_.notify_all();  // the committer may wait for this file to start
      lock.unlock();
      progress_.pause.Pass();
      Convert(slot, masks);
      lock.lock();
      slot.ready = true;
      --inFlight_;
      inFlightBytes_ -= slot.cost;
      changed_.notify_all();
    }
    const std::lock_guard guard(mutex_);
    ++finished_;
    changed_.notify_all();
  }

  // Files a worker may run ahead of the commits. Finished files wait as
  // encoded bytes, so a wider window costs little memory.
  size_t Window() const { return 4 * threads_; }

  uint64_t Cost(size_t index) {
    Slot& slot = slots_[index];
    if (slot.cost == 0) slot.cost = std::max<uint64_t>(PictureCost(slot.file.inputFile), 1);
    return slot.cost;
  }

  // Three pictures of 4 bytes a pixel at most live during one conversion,
  // each as large as the picture read or as what rotation and resize make.
  uint64_t PictureCost(const std::string& path) const {
    const PictureSize read = DeclaredPictureSize(path);
    const PictureSize rotated = RotatedSize(read, settings_);
    const PictureSize resized = ResizedSize(rotated, settings_).value_or(rotated);
    const auto pixels = [](PictureSize size) { return static_cast<uint64_t>(size.width * size.height); };
    return 3 * 4 * std::max({pixels(read), pixels(rotated), pixels(resized)});
  }

  void Convert(Slot& slot, MaskNumbers masks) {
    const int64_t start = NowMilliseconds();
    const auto checkpoint = [this] { progress_.pause.Pass(); };
    slot.encoded = ConvertToMemory(settings_, setup_, registry_, masks, slot.file, slot.error, checkpoint);
    slot.elapsed = NowMilliseconds() - start;
  }

  // Waits until the condition holds or no worker is left; false when it
  // will never hold (the job was stopped). Files waiting for their names
  // get them when they have waited long enough.
  template <typename Condition>
  bool WaitFor(Condition condition) {
    std::unique_lock lock(mutex_);
    const auto done = [&] { return condition() || finished_ == threads_; };
    while (!done()) {
      if (!committer_.Pending()) {
        changed_.wait(lock, done);
      } else if (!changed_.wait_until(lock, committer_.Deadline(), done)) {
        lock.unlock();
        committer_.Flush();
        lock.lock();
      }
    }
    return condition();
  }

  void Commit() {
    for (size_t index = 0; index < slots_.size(); ++index) {
      Slot& slot = slots_[index];
      if (!WaitFor([&] { return next_ > index; })) break;
      const auto number = static_cast<int32_t>(index + 1);
      events_.FileStarted(number, slot.file.inputFile);
      if (!WaitFor([&] { return slot.ready; })) break;
      progress_.pause.Pass();
      const int64_t start = NowMilliseconds();
      MaskNumbers masks = masks_;
      const bool staged =
          committer_.Add(number, std::move(slot.file), slot.encoded, std::move(slot.error), masks);
      const int64_t duration = CountedDuration(staged, slot.elapsed + NowMilliseconds() - start);
      slot.encoded = EncodedPicture();
      {
        const std::lock_guard guard(mutex_);
        masks_ = masks;
        lastDuration_ = duration;
        committed_ = index + 1;
        changed_.notify_all();
      }
      if (committer_.Due()) committer_.Flush();
    }
    committer_.Flush();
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
  std::condition_variable changed_;
  size_t threads_ = 1;
  MaskNumbers masks_;
  size_t next_ = 0;
  size_t committed_ = 0;
  size_t inFlight_ = 0;
  uint64_t inFlightBytes_ = 0;
  size_t finished_ = 0;
  int64_t lastDuration_ = 0;
};

}  // namespace

int ConversionThreads(const Settings& settings) {
  if (NeedsFileOrder(settings)) return 1;
  if (settings.threads > 0) return settings.threads;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void RunConversionJob(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                      const FormatRegistry& registry, MaskNumbers& masks,
                      ConversionProgress& progress, JobEvents& events) {
  const int threads = ConversionThreads(settings);
  int32_t done = -1;
  if (threads > 1 && inputs.files.Size() > 1) {
    ParallelJob job(settings, setup, inputs, registry, masks, progress, events, threads);
    if (job.Start()) done = job.Finish(masks);
  }
  // One thread, one file, or no worker thread could be started.
  if (done < 0) done = ConvertInTurn(settings, setup, inputs, registry, masks, progress, events);
  {
    const std::lock_guard guard(progress.lock);
    progress.converted = done;
  }
  progress.End();
}

}  // namespace quillmark
