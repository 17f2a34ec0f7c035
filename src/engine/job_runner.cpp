#include "engine/job_runner.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "engine/naming.h"
#include "engine/overlay.h"
#include "engine/pipeline.h"
#include "engine/signatures.h"
#include "platform/console.h"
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
  if (settings.doWatermark != 1) return false;
  const std::string text = ToLower(settings.text);
  return text.find("%n%") != std::string::npos || text.find("%rnd%") != std::string::npos;
}

// Converts the files on a pool of workers and commits them (names, writes,
// mask numbers, debug lines, progress) strictly in the map's order, so the
// result is the one a single thread gives.
class ParallelJob {
 public:
  ParallelJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
              ConversionProgress& progress, int threads)
      : settings_(settings), job_(job), registry_(registry), progress_(progress),
        debug_(job.fromCommandLine && job.runMode == "DEBUG") {
    for (const auto& [path, relativeFolder] : job.inputFiles) {
      Slot& slot = slots_.emplace_back();
      slot.file.inputFile = path;
      slot.file.relativeFolder = relativeFolder;
    }
    threads_ = std::clamp<size_t>(static_cast<size_t>(threads), 1, std::max<size_t>(slots_.size(), 1));
  }

  void Run() {
    std::vector<std::thread> workers;
    for (size_t i = 0; i < threads_; ++i) workers.emplace_back([this] { Work(); });
    const int32_t done = Commit();
    for (std::thread& worker : workers) worker.join();
    const std::lock_guard guard(progress_.lock);
    progress_.converted = done;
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
      const MaskNumbers masks = job_.masks;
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
    slot.encoded = ConvertToMemory(settings_, job_.setup, registry_, masks, slot.file, slot.error, checkpoint);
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
      job_.inputFile = slot.file.inputFile;
      progress_.pause.Pass();
      const int64_t start = NowMilliseconds();
      const bool written = CommitFile(slot);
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

  bool CommitFile(Slot& slot) {
    if (settings_.keepSubfolders) EnsureOutputSubfolders(job_.setup.outputFolder, slot.file.relativeFolder);
    if (debug_) {
      PrintLine("Processing: " + slot.file.inputFile);
      PrintLine("File Format: " + IdentifyFileType(slot.file.inputFile));
    }
    const bool saved = slot.encoded.Valid() &&
                       SaveConverted(settings_, job_.setup, job_.masks, slot.file, slot.encoded, slot.error);
    if (!saved) {
      if (debug_) {
        PrintLine("[ERROR] Unable to convert the file!");
        PrintLine("Reason: " + slot.error);
      }
      return false;
    }
    if (debug_) PrintLine("[OK] Saving As: " + slot.file.outputPath);
    {
      const std::lock_guard guard(mutex_);
      job_.masks = {RandomMaskNumber(), job_.masks.counter + 1};
    }
    ApplyOutputTimestamp(settings_, slot.file.inputFile, slot.file.outputPath);
    return true;
  }

  const Settings& settings_;
  JobState& job_;
  const FormatRegistry& registry_;
  ConversionProgress& progress_;
  const bool debug_;
  size_t threads_ = 1;
  std::vector<Slot> slots_;

  // Guards what follows, the slots' ready flags and, while
  // workers run, the job's mask numbers.
  std::mutex mutex_;
  std::condition_variable changed_;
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

void RunConversionJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                      ConversionProgress& progress) {
  job.setup.watermarkCache = std::make_shared<WatermarkCache>();
  ParallelJob(settings, job, registry, progress, ConversionThreads(settings)).Run();
  job.setup.watermarkCache.reset();
}

}  // namespace quillmark
