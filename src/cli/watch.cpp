#include "cli/watch.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "cli/report.h"
#include "cli/run.h"
#include "engine/arrivals.h"
#include "engine/input_files.h"
#include "engine/job_preparation.h"
#include "engine/job_runner.h"
#include "platform/console.h"
#include "platform/folder_watch.h"
#include "platform/memory.h"
#include "platform/path_text.h"
#include "platform/parallel.h"
#include "platform/paths.h"
#include "platform/resource_limits.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "platform/worker_thread.h"

namespace quillmark {
namespace {

using Clock = std::chrono::steady_clock;

// A file still open for writing is taken as whole once it has not changed
// for this long.
constexpr auto kSettle = std::chrono::seconds(5);
// Whole files wait this long for others to join them, so that a burst is
// converted in large batches on every core.
constexpr auto kGather = std::chrono::milliseconds(20);
// The longest a whole file waits for others while they keep coming.
constexpr auto kLongestGather = std::chrono::seconds(1);
constexpr size_t kBatchFiles = 4096;
// Seconds between looks when the file system's changes cannot be heard.
constexpr int kFallbackInterval = 5;
// Failed files remembered so that a look does not try them again until
// they change; beyond this many the oldest are tried again.
constexpr size_t kRememberedFailures = 65'536;

int64_t ModifiedNanoseconds(const struct stat& info) {
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// The files that failed, each as it was then: a look leaves one alone
// until it changes.
class Failures {
 public:
  void Add(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return;
    if (stamps_.size() >= kRememberedFailures) stamps_.erase(stamps_.begin());
    stamps_[path] = Stamp{info.st_ino, info.st_size, ModifiedNanoseconds(info)};
  }
  void Remove(const std::string& path) { stamps_.erase(path); }
  bool Unchanged(const std::string& path) const {
    const auto found = stamps_.find(path);
    if (found == stamps_.end()) return false;
    struct stat info {};
    return stat(path.c_str(), &info) == 0 &&
           found->second == Stamp{info.st_ino, info.st_size, ModifiedNanoseconds(info)};
  }

 private:
  struct Stamp {
    ino_t inode;
    off_t size;
    int64_t modified;
    bool operator==(const Stamp&) const = default;
  };
  std::unordered_map<std::string, Stamp> stamps_;
};

// A line for each file converted or failed; failures also when quiet.
class WatchLines : public JobEvents {
 public:
  WatchLines(bool quiet, Failures& failures) : quiet_(quiet), failures_(failures) {}

  void FileDone(const FileOutcome& outcome) override {
    const FileValues& file = outcome.file;
    if (outcome.skipped) {
      ++skipped;
    } else if (outcome.written) {
      ++converted;
      failures_.Remove(file.inputFile);
      if (!quiet_) PrintLine("Converted: " + file.inputFile + " -> " + file.outputPath);
    } else {
      ++failed;
      failures_.Add(file.inputFile);
      PrintLine("Failed: " + file.inputFile + " (" + outcome.reason + ")");
    }
  }

  int converted = 0;
  int skipped = 0;
  int failed = 0;

 private:
  const bool quiet_;
  Failures& failures_;
};

// Whether a path leads outside a folder: to a file elsewhere through a
// link of its own or of a folder on its way. The last folder's answer is
// kept, as a folder's files come one after the other.
class Outside {
 public:
  // `folder`: the watched folder under its canonical name, ending in "/".
  explicit Outside(const std::string& folder) : folder_(folder) {}

  // `own`: the path's own lstat.
  bool Leads(const std::string& path, const struct stat& own) {
    if (S_ISLNK(own.st_mode)) return !Inside(CanonicalPath(path));
    const std::string folder(FolderPart(path));
    if (folder != lastFolder_) {
      lastFolder_ = folder;
      lastOutside_ = !Inside(CanonicalPath(folder) + "/");
    }
    return lastOutside_;
  }

 private:
  bool Inside(const std::string& canonical) const { return canonical.starts_with(folder_); }

  const std::string& folder_;
  std::string lastFolder_ = "\n";
  bool lastOutside_ = false;
};

// Where the output folder lies below the input folder, under the names
// the file system knows them by: "" for the input folder itself, "sub/"
// below it; nothing when it lies elsewhere.
std::optional<std::string> OutputBelowInput(const JobSetup& setup, const std::string& input) {
  const std::string outer = CanonicalPath(input) + "/";
  const std::string output = CanonicalPath(setup.outputFolder) + "/";
  if (!output.starts_with(outer)) return std::nullopt;
  return output.substr(outer.size());
}

// What a look does with a file it found.
enum class Found : char { Convert, Leave, Hold };

class WatchRun {
 public:
  WatchRun(const Settings& settings, JobState& job, const FormatRegistry& registry, const PreparedJob& prepared,
           const RunFlags& flags)
      : settings_(settings), job_(job), registry_(registry), setup_(prepared.setup),
        folder_(prepared.input.path), canonicalFolder_(CanonicalPath(folder_) + "/"), flags_(flags),
        lines_(flags.quiet, failures_), outside_(canonicalFolder_) {
    if (!flags.report.empty()) report_.emplace(lines_, flags.report);
  }

  RunOutcome Run() {
    if (report_ && !OpenReport()) return RunOutcome::NotStarted;
    int interval = flags_.watchInterval;
    if (interval == 0) {
      const std::string unheard = UnheardFileSystem(folder_);
      if (!unheard.empty()) {
        Say("The input folder is on a " + unheard + " file system, whose changes from other machines are not "
            "heard: it is looked at every " + std::to_string(kFallbackInterval) + " seconds instead.");
        interval = kFallbackInterval;
      }
    }
    if (interval == 0 && !ListenFromStart(interval)) return RunOutcome::NotStarted;
    if (interval > 0) {
      Say("Watching " + folder_ + ", looking every " + std::to_string(interval) + " seconds.");
      LookEvery(interval);
    }
    Say("Watch ended: " + std::to_string(lines_.converted) + " converted, " + std::to_string(lines_.failed) +
        " failed.");
    // A watch ends by a signal, or by an error: the pictures that failed on
    // its way are told each, and are no failure of the watch, which a
    // service manager would restart for them.
    if (watchFailed_) return RunOutcome::Incomplete;
    return cutShort_ ? RunOutcome::Stopped : RunOutcome::Done;
  }

  void Stop() {
    {
      const std::lock_guard guard(mutex_);
      stopped_ = true;
    }
    progress_.Stop();
    changed_.notify_all();
    watch_.Wake();
  }

 private:
  bool OpenReport() {
    const std::string problem = report_->Place(folder_, setup_, true);
    if (!problem.empty()) PrintLine(report_->ErrorLine(problem));
    return problem.empty();
  }

  // Starts hearing of changes, or says why it cannot: false for the
  // system's limit of watches, a look every few seconds otherwise.
  bool ListenFromStart(int& interval) {
    if (watch_.Error().empty()) watch_.WatchTree(folder_, ExcludedFolder());
    if (watch_.LimitReached()) {
      PrintLine("Error: the input folder cannot be watched: " + watch_.Error() +
                "; raise it, or look for new pictures with --watch-interval");
      return false;
    }
    if (!watch_.Error().empty()) {
      Say("The input folder's changes cannot be heard (" + watch_.Error() + "): it is looked at every " +
          std::to_string(kFallbackInterval) + " seconds instead.");
      interval = kFallbackInterval;
      return true;
    }
    Say("Watching " + folder_ + " for new pictures.");
    std::thread listener([this] { Listen(); });
    Look(false);
    ReportSkipped();
    ConvertArrivals();
    listener.join();
    return true;
  }

  // The outputs' folder inside the input folder is no place pictures
  // arrive in.
  std::string ExcludedFolder() const {
    const std::optional<std::string> below = OutputBelowInput(setup_, folder_);
    return below && !below->empty() ? folder_ + *below : std::string();
  }

  // The thread that hears of the changes and keeps the arrivals.
  void Listen() {
    while (!Stopped()) {
      const std::vector<FolderEvent> events = watch_.Wait(1000);
      const std::string error = watch_.Error();
      const std::lock_guard guard(mutex_);
      const Clock::time_point now = Clock::now();
      for (const FolderEvent& event : events) Hear(event, now);
      if (!error.empty()) watchError_ = error;
      changed_.notify_all();
    }
  }

  void Hear(const FolderEvent& event, Clock::time_point now) {
    switch (event.change) {
      case FolderChange::Written:
        arrivals_.Written(event.path);
        lastWhole_ = now;
        break;
      case FolderChange::Changing:
        arrivals_.Changing(event.path, now);
        break;
      case FolderChange::FolderArrived:
        arrivals_.FolderArrived(event.path);
        break;
      case FolderChange::Lost:
        lost_ = true;
        break;
    }
  }

  // Converts what arrives, batch after batch, until the watch is stopped.
  void ConvertArrivals() {
    while (true) {
      std::vector<std::string> files, folders;
      bool lost = false;
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kGather, [this] { return stopped_ || arrivals_.WholeCount() >= kBatchFiles; });
        if (stopped_) return;
        if (!watchError_.empty()) {
          PrintLine("Error: the watch cannot go on: " + watchError_);
          watchFailed_ = true;
          stopped_ = true;
          return;
        }
        lost = std::exchange(lost_, false);
        folders = arrivals_.TakeFolders();
        files = TakeBatch(Clock::now());
      }
      if (lost) Look(false);
      for (const std::string& folder : folders) LookIn(folder);
      if (!files.empty()) ConvertArrived(files);
      if (!files.empty() && Idle()) ReturnFreeMemory();
    }
  }

  // Whether no file waits to be converted.
  bool Idle() {
    const std::lock_guard guard(mutex_);
    return arrivals_.WholeCount() == 0;
  }

  // The whole files once no other has come for a moment, the batch is
  // full, or the first has waited long enough.
  std::vector<std::string> TakeBatch(Clock::time_point now) {
    arrivals_.Settle(now);
    if (arrivals_.WholeCount() == 0) {
      gatherStart_.reset();
      return {};
    }
    if (!gatherStart_) gatherStart_ = now;
    const bool ready = now - lastWhole_ >= kGather || now - *gatherStart_ >= kLongestGather ||
                       arrivals_.WholeCount() >= kBatchFiles;
    if (!ready) return {};
    gatherStart_.reset();
    return arrivals_.TakeWhole(kBatchFiles);
  }

  // Looks every `interval` seconds for pictures whose outputs are missing
  // or outdated, leaving those changed since the last look for the next.
  void LookEvery(int interval) {
    const auto period = std::chrono::seconds(interval);
    for (bool first = true; !Stopped(); first = false) {
      Look(true, period);
      if (first) ReportSkipped();
      ReturnFreeMemory();
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, period, [this] { return stopped_; });
    }
  }

  // Converts the pictures of the whole tree whose outputs are missing or
  // outdated, as a run with --skip-existing would. Files changed within
  // `settle` wait: for the next look (`nextLook`), or, when changes are
  // heard, until they are whole.
  void Look(bool nextLook, Clock::duration settle = kSettle) {
    InputList list = EmptyList();
    RunWorker([&] { ScanFolderWorker(list, folder_, progress_, silent_); });
    ConvertFound(list, nextLook, settle);
  }

  void LookIn(const std::string& folder) {
    InputList list = EmptyList();
    RunWorker([&] { ScanBelowBaseWorker(list, folder, progress_, silent_); });
    ConvertFound(list, false, kSettle);
  }

  void ConvertFound(InputList& list, bool nextLook, Clock::duration settle) {
    KeepShard(list, flags_.shard);
    const std::vector<Found> found = JudgeFound(list, SystemNanoseconds() - std::chrono::nanoseconds(settle).count());
    size_t next = 0;
    list.files.EraseIf([&](const std::string& path, const std::string&) {
      const Found verdict = found[next++];
      if (verdict == Found::Hold && !nextLook) HoldChanging(path);
      return verdict != Found::Convert;
    });
    Convert(list, false);
  }

  // Looks at the files found on every core, in the list's order: a large
  // tree starts as fast as an import.
  std::vector<Found> JudgeFound(const InputList& list, int64_t recent) const {
    std::vector<const std::string*> paths;
    paths.reserve(list.files.Size());
    for (const auto& [path, relativeFolder] : list.files) paths.push_back(&path);
    std::vector<Found> found(paths.size());
    constexpr size_t kEach = 256;
    ParallelFor((paths.size() + kEach - 1) / kEach, UsableCores(), [&](size_t part) {
      Outside outside(canonicalFolder_);
      for (size_t i = part * kEach; i < std::min(paths.size(), part * kEach + kEach); ++i) {
        found[i] = Judge(*paths[i], outside, recent);
      }
    });
    return found;
  }

  // Left alone when it leads outside or failed as it is; held when it
  // changed since `recent`.
  Found Judge(const std::string& path, Outside& outside, int64_t recent) const {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || outside.Leads(path, info)) return Found::Leave;
    // A link inside counts by what it leads to.
    if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) return Found::Leave;
    if (failures_.Unchanged(path)) return Found::Leave;
    return ModifiedNanoseconds(info) < recent ? Found::Convert : Found::Hold;
  }

  // A file found while it may still be written waits until it is whole.
  void HoldChanging(const std::string& path) {
    const std::lock_guard guard(mutex_);
    arrivals_.Changing(path, Clock::now());
  }

  void ConvertArrived(const std::vector<std::string>& files) {
    InputList list = EmptyList();
    for (const std::string& path : files) {
      struct stat own {};
      if (lstat(path.c_str(), &own) != 0) continue;
      if (outside_.Leads(path, own)) {
        if (IsNonEmptyFile(path)) PrintLine("Left alone: " + path + " (it leads outside the watched folder)");
        continue;
      }
      AddInputFile(list, path, silent_);
    }
    KeepShard(list, flags_.shard);
    Convert(list, true);
  }

  // Converts the files; those that arrived replace their outputs, those
  // found keep the outputs that still stand for them.
  void Convert(const InputList& list, bool arrived) {
    if (list.files.Size() == 0) return;
    JobSetup setup = setup_;
    setup.skipExisting = !arrived;
    setup.remakeOutdated = !arrived;
    JobEvents& events = report_ ? static_cast<JobEvents&>(*report_) : lines_;
    RunWorker([&] { RunConversionJob(settings_, setup, list, registry_, job_.masks, progress_, events); });
    if (progress_.converted + progress_.skipped < static_cast<int32_t>(list.files.Size()) && Stopped()) {
      cutShort_ = true;
    }
  }

  InputList EmptyList() const {
    InputList list;
    list.acceptedExtensions = job_.inputs.acceptedExtensions;
    list.importBase = folder_;
    return list;
  }

  template <typename Body>
  void RunWorker(Body body) {
    progress_.Reset();
    if (Stopped()) progress_.Stop();
    const WorkerThread worker(body);
  }

  void ReportSkipped() {
    if (lines_.skipped > 0 && !flags_.quiet) {
      PrintLine("Files skipped, their output existing: " + std::to_string(lines_.skipped));
    }
  }

  void Say(const std::string& line) const {
    if (!flags_.quiet) PrintLine(line);
  }

  bool Stopped() {
    const std::lock_guard guard(mutex_);
    return stopped_;
  }

  static int64_t SystemNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  const Settings& settings_;
  JobState& job_;
  const FormatRegistry& registry_;
  JobSetup setup_;
  const std::string folder_;
  const std::string canonicalFolder_;
  const RunFlags& flags_;
  Failures failures_;
  WatchLines lines_;
  JobEvents silent_;
  Outside outside_;
  std::optional<RunReport> report_;
  ConversionProgress progress_;
  FolderWatch watch_;

  std::mutex mutex_;  // guards what follows, shared with the listening thread
  std::condition_variable changed_;
  Arrivals arrivals_{kSettle};
  Clock::time_point lastWhole_ = Clock::now();
  std::optional<Clock::time_point> gatherStart_;
  std::string watchError_;
  bool stopped_ = false;
  bool lost_ = false;
  bool watchFailed_ = false;  // read by the main thread once the listener has ended
  bool cutShort_ = false;
};

// Whether the outputs would land in the watched tree as pictures it takes.
bool OutputsWouldArrive(const PreparedJob& prepared, const InputList& inputs) {
  return OutputBelowInput(prepared.setup, prepared.input.path) &&
         std::ranges::find(inputs.acceptedExtensions, ToLower(prepared.setup.conversion)) !=
             inputs.acceptedExtensions.end();
}

// A watch prepared as a run that skips existing outputs, or its error line
// printed and nothing.
std::optional<PreparedJob> PrepareWatch(const Settings& settings, const JobState& job, const FormatRegistry& registry,
                                        const Edition& edition, const JobRequest& request, const RunFlags& flags) {
  if (request.dryRun) {
    PrintLine("Error: --watch and --dry-run cannot be used together");
    return std::nullopt;
  }
  JobRequest watched = request;
  watched.skipExisting = true;
  const PreparedJob prepared =
      PrepareJob(settings, registry, edition, watched, [](const std::string& line) { PrintLine(line); });
  if (prepared.failed == JobCheck::SkipExisting) {
    PrintLine("Error: --watch needs outputs that come out the same in every run, but " + prepared.subject);
  } else if (!prepared.Ready()) {
    PrintLine(JobErrorLine(prepared));
  } else if (prepared.input.kind != InputKind::Folder) {
    PrintLine("Error: --watch needs an input folder");
  } else if (OutputsWouldArrive(prepared, job.inputs)) {
    PrintLine("Error: --watch cannot write outputs of a format it converts into the folder it watches");
  } else {
    if (!prepared.madeOutputFolder.empty() && !flags.quiet) PrintLine(MadeOutputFolderLine(prepared.madeOutputFolder));
    return prepared;
  }
  return std::nullopt;
}

}  // namespace

RunOutcome RunWatchJob(const Settings& settings, JobState& job, const FormatRegistry& registry, const Edition& edition,
                       const JobRequest& request, const RunFlags& flags) {
  // Watched before the job is prepared, which may start threads of its own
  // (they inherit the blocked signals); a request that comes before the
  // watch runs is kept for it.
  std::mutex mutex;
  WatchRun* running = nullptr;
  bool requested = false;
  const StopRequests requests([&] {
    const std::lock_guard guard(mutex);
    requested = true;
    if (running) running->Stop();
  });
  const std::optional<PreparedJob> prepared = PrepareWatch(settings, job, registry, edition, request, flags);
  if (!prepared) return RunOutcome::NotStarted;
  WatchRun run(settings, job, registry, *prepared, flags);
  {
    const std::lock_guard guard(mutex);
    running = &run;
    if (requested) run.Stop();
  }
  const RunOutcome outcome = run.Run();
  const std::lock_guard guard(mutex);
  running = nullptr;
  return outcome;
}

}  // namespace quillmark
