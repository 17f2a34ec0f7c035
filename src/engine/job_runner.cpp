#include "engine/job_runner.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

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

// One file of the job, from its conversion on a worker to its commit.
struct Slot {
  bool ready = false;
  uint64_t cost = 0;  // bytes its picture may take while it is worked on
  FileValues file;
  EncodedPicture encoded;
  std::string error;
  int64_t elapsed = 0;
};

// %n% and %rnd% in a watermark depend on the files before: such a job is
// converted on one thread so that it draws exactly what one thread draws.
bool NeedsFileOrder(const Settings& settings) {
  if (settings.doWatermark != WatermarkKind::Text) return false;
  const std::string text = ToLower(settings.text);
  return text.find("%n%") != std::string::npos || text.find("%rnd%") != std::string::npos;
}

// Converts the files on a pool of workers and commits them (names, writes,
// mask numbers, debug lines, progress) strictly in the map's order, so the
// result is the one a single thread gives.
class ParallelJob {
 public:
  ParallelJob(const Settings& settings, const JobSetup& setup, const InputList& inputs,
              const FormatRegistry& registry, MaskNumbers masks, ConversionProgress& progress,
              JobEvents& events, int threads)
      : settings_(settings), setup_(setup), registry_(registry), progress_(progress),
        events_(events), masks_(masks) {
    for (const auto& [path, relativeFolder] : inputs.files) {
      Slot& slot = slots_.emplace_back();
      slot.file.inputFile = path;
      slot.file.relativeFolder = relativeFolder;
    }
    threads_ = std::clamp<size_t>(static_cast<size_t>(threads), 1, std::max<size_t>(slots_.size(), 1));
  }

  // Returns the mask numbers the last file leaves.
  MaskNumbers Run() {
    std::vector<std::thread> workers;
    for (size_t i = 0; i < threads_; ++i) workers.emplace_back([this] { Work(); });
    const int32_t done = Commit();
    for (std::thread& worker : workers) worker.join();
    {
      const std::lock_guard guard(progress_.lock);
      progress_.converted = done;
    }
    progress_.End();
    return masks_;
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
      // The mask numbers as the files before have left them; with one
      // thread this file starts only after the one before is committed.
      const MaskNumbers masks = masks_;
      Publish(static_cast<int32_t>(next_), slot.file.inputFile, lastDuration_);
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
  // encoded bytes, so a wider window costs little memory; one thread keeps
  // a window of one so that each file sees the mask numbers of the last.
  size_t Window() const { return threads_ == 1 ? 1 : 4 * threads_; }

  uint64_t Cost(size_t index) {
    Slot& slot = slots_[index];
    // Three pictures of 4 bytes a pixel at most live during one conversion.
    if (slot.cost == 0) slot.cost = std::max<uint64_t>(DeclaredPictureBytes(slot.file.inputFile) * 3, 1);
    return slot.cost;
  }

  void Convert(Slot& slot, MaskNumbers masks) {
    const int64_t start = NowMilliseconds();
    const auto checkpoint = [this] { progress_.pause.Pass(); };
    slot.encoded = ConvertToMemory(settings_, setup_, registry_, masks, slot.file, slot.error, checkpoint);
    slot.elapsed = NowMilliseconds() - start;
  }

  // Waits for the slot; false when it will never be converted (stopped).
  bool WaitFor(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slots_[index].ready || finished_ == threads_; });
    return slots_[index].ready;
  }

  int32_t Commit() {
    int32_t done = 0;
    for (size_t index = 0; index < slots_.size() && WaitFor(index); ++index) {
      Slot& slot = slots_[index];
      progress_.pause.Pass();
      const int64_t start = NowMilliseconds();
      const bool written = CommitFile(static_cast<int32_t>(index + 1), slot);
      const int64_t duration =
          written ? std::max<int64_t>(slot.elapsed + NowMilliseconds() - start, 1000) : 0;
      done += written ? 1 : 0;
      slot.encoded = EncodedPicture();
      const std::lock_guard guard(mutex_);
      lastDuration_ = duration;
      committed_ = index + 1;
      changed_.notify_all();
    }
    return done;
  }

  // What a progress display shows: the file taken last and how long the
  // file committed last took.
  void Publish(int32_t index, const std::string& path, int64_t duration) {
    const std::lock_guard guard(progress_.lock);
    progress_.currentIndex = index;
    progress_.currentFile = path;
    progress_.lastDuration = duration;
  }

  bool CommitFile(int32_t index, Slot& slot) {
    if (settings_.keepSubfolders) EnsureOutputSubfolders(setup_.outputFolder, slot.file.relativeFolder);
    events_.FileStarted(index, slot.file.inputFile);
    const bool saved = slot.encoded.Valid() &&
                       SaveConverted(settings_, setup_, masks_, slot.file, slot.encoded, slot.error);
    if (saved) {
      {
        const std::lock_guard guard(mutex_);
        masks_ = {RandomMaskNumber(), masks_.counter + 1};
      }
      ApplyOutputTimestamp(settings_, slot.file.inputFile, slot.file.outputPath);
    }
    events_.FileDone({index, slot.file, saved, saved ? std::string() : slot.error});
    return saved;
  }

  const Settings& settings_;
  const JobSetup& setup_;
  const FormatRegistry& registry_;
  ConversionProgress& progress_;
  JobEvents& events_;
  size_t threads_ = 1;
  std::vector<Slot> slots_;

  // Guards what follows and the slots' ready flags; the commits change the
  // mask numbers under it, the workers read them under it.
  std::mutex mutex_;
  std::condition_variable changed_;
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
  masks = ParallelJob(settings, setup, inputs, registry, masks, progress, events,
                      ConversionThreads(settings))
              .Run();
}

}  // namespace quillmark
