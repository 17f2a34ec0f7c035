#include "engine/watch/watch_job.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/watch/arrivals.h"
#include "engine/chain/conversion.h"
#include "engine/job/job_runner.h"
#include "engine/job/naming.h"
#include "engine/watch/watch_rules.h"
#include "platform/folder_watch.h"
#include "platform/held_folder.h"
#include "platform/memory.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/resource_limits.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using namespace std::chrono_literals;

// A file still open for writing is taken as whole once it has not changed
// for this long.
constexpr auto kSettle = 5s;
// Seconds between looks where the folder's changes cannot be heard.
constexpr int kFallbackInterval = 5;
// Pictures that could not be written for want of an output folder are
// tried again this long after.
constexpr auto kRetryLater = 5s;

int64_t SystemNanoseconds() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// Where the output folder lies below the input folder, under the names the
// file system knows them by: "" for the input folder itself, "sub/" below
// it; nothing when it lies elsewhere.
std::optional<std::string> OutputBelowInput(const std::string& output, const std::string& input) {
  const std::string outer = WithSeparator(CanonicalPath(input));
  const std::string inner = WithSeparator(CanonicalPath(output));
  if (!inner.starts_with(outer)) return std::nullopt;
  return inner.substr(outer.size());
}

bool Accepted(const InputList& model, std::string_view path) {
  return std::ranges::find(model.acceptedExtensions, ToLower(PathExtension(path))) != model.acceptedExtensions.end();
}

bool LeftAloneReason(std::string_view reason) { return reason == kLeadsOutside || reason == kNoRegularFile; }

// A picture found below the watched folder, by its path below it.
struct Found {
  std::string relative;
  FileStatus status;
};

// The file events of the watch's conversions, passed on to the front end's:
// what a watch leaves alone is told apart, and what failed is noted for
// the watch to remember. Called by the conversion's threads one at a time.
class BatchEvents : public ForwardingEvents {
 public:
  using ForwardingEvents::ForwardingEvents;

  void FileDone(const FileOutcome& outcome) override {
    ++done;
    if (outcome.skipped) ++skipped;
    const std::string& path = outcome.file.inputFile;
    if (!outcome.written && LeftAloneReason(outcome.reason)) {
      leftAlone.push_back({path, outcome.reason});
      return;
    }
    ForwardingEvents::FileDone(outcome);
    if (outcome.written) written.push_back(path);
    if (!outcome.written && !outcome.skipped) failed.push_back({path, outcome.reason});
  }

  size_t done = 0;
  int skipped = 0;
  std::vector<std::string> written;
  std::vector<std::pair<std::string, std::string>> failed, leftAlone;  // path, reason
};

}  // namespace

std::string WatchRefusal(const PreparedJob& prepared, const InputList& model) {
  if (prepared.input.kind != InputKind::Folder) return "needs an input folder";
  const bool inside = OutputBelowInput(prepared.setup.outputFolder, prepared.input.path).has_value();
  if (inside && Accepted(model, "x." + prepared.setup.conversion)) {
    return "cannot write outputs of a format it converts into the folder it watches";
  }
  return {};
}

class WatchJob::Loop {
 public:
  Loop(const Settings& settings, const PreparedJob& prepared, const FormatRegistry& registry, const InputList& model,
       MaskNumbers& masks, const WatchOptions& options, JobEvents& files, WatchEvents& events)
      : settings_(settings), registry_(registry), masks_(masks), options_(options), files_(files), events_(events),
        setup_(prepared.setup), folder_(prepared.input.path) {
    model_.acceptedExtensions = model.acceptedExtensions;
    model_.importBase = folder_;
    const std::optional<std::string> below = OutputBelowInput(setup_.outputFolder, folder_);
    if (below && !below->empty()) excluded_ = *below;
    const std::string canonical = WithSeparator(CanonicalPath(folder_));
    if (setup_.reservedFile.starts_with(canonical)) reserved_ = setup_.reservedFile.substr(canonical.size());
  }

  WatchEnd Run() {
    while (!Stopped()) {
      WatchWhileThere();
      if (Stopped()) break;
      events_.FolderGone(folder_);
      if (!AwaitFolder()) {
        return {WatchEnd::Kind::Failed,
                "the watched folder " + folder_ + " has been gone for more than " +
                    std::to_string(FolderLoss::kPatience.count()) + " seconds"};
      }
      events_.FolderBack(folder_);
    }
    return {cutShort_ ? WatchEnd::Kind::StoppedInBatch : WatchEnd::Kind::Stopped, {}};
  }

  void Stop() {
    {
      const std::lock_guard guard(mutex_);
      stopped_ = true;
      if (watch_) watch_->Wake();
    }
    progress_.Stop();
    changed_.notify_all();
  }

 private:
  bool Stopped() {
    const std::lock_guard guard(mutex_);
    return stopped_;
  }

  // Waits up to `period` for a stop; true when one came.
  bool WaitForStop(WatchClock::duration period) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, period, [this] { return stopped_; });
  }

  // Watches the folder while it stands at its name, until stopped.
  void WatchWhileThere() {
    std::shared_ptr<const HeldFolder> held = HeldFolder::Open(folder_);
    if (!held) return;  // gone before it was looked at
    held_ = held;
    setup_.heldInputs = held;
    int interval = options_.interval;
    std::string why;
    if (interval == 0) {
      const std::string unheard = UnheardFileSystem(folder_);
      if (!unheard.empty()) {
        why = "it is on a " + unheard + " file system, whose changes from other machines are not heard";
        interval = kFallbackInterval;
      } else if (!Listen(why)) {
        interval = kFallbackInterval;
      }
    }
    events_.Watching(folder_, interval, why);
    if (interval == 0) {
      ConvertArrivals();
    } else {
      LookEvery(interval, true);
    }
    EndListening();
  }

  // Starts hearing of the tree's changes; false, with why not, when it
  // cannot (no inotify, the system's limit of watches).
  bool Listen(std::string& why) {
    auto watch = std::make_unique<FolderWatch>(options_.mostWatches);
    if (watch->Error().empty()) watch->WatchTree(folder_, excluded_.empty() ? std::string() : folder_ + excluded_);
    if (!watch->Error().empty()) {
      why = "its changes cannot be heard: " + watch->Error();
      return false;
    }
    {
      const std::lock_guard guard(mutex_);
      watch_ = std::move(watch);
      listening_ = true;
      watchError_.clear();
    }
    listener_ = std::thread([this] { Hear(); });
    return true;
  }

  void EndListening() {
    {
      const std::lock_guard guard(mutex_);
      listening_ = false;
      if (watch_) watch_->Wake();
    }
    if (listener_.joinable()) listener_.join();
    const std::lock_guard guard(mutex_);
    watch_.reset();
  }

  // The listening thread: keeps the arrivals as the changes come.
  void Hear() {
    while (true) {
      {
        const std::lock_guard guard(mutex_);
        if (!listening_ || stopped_) return;
      }
      const std::vector<FolderEvent> heard = watch_->Wait(1000);
      const std::string error = watch_->Error();
      const std::lock_guard guard(mutex_);
      const WatchClock::time_point now = WatchClock::now();
      for (const FolderEvent& event : heard) Take(event, now);
      if (!error.empty()) watchError_ = error;
      changed_.notify_all();
    }
  }

  void Take(const FolderEvent& event, WatchClock::time_point now) {
    switch (event.change) {
      case FolderChange::Written:
        arrivals_.Written(event.path);
        gate_.Arrived(now);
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

  // Converts what arrives, batch after batch, until the watch is stopped
  // or the folder goes; when its changes can no longer be heard, it is
  // looked at instead.
  void ConvertArrivals() {
    Look(nullptr, 0);
    events_.StartLookDone(std::exchange(skipped_, 0));
    WatchClock::time_point checked = WatchClock::now();
    while (true) {
      std::vector<std::string> files, folders;
      bool lost = false;
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, BatchGate::kGather,
                          [this] { return stopped_ || arrivals_.WholeCount() >= BatchGate::kBatchFiles; });
        if (stopped_) return;
        if (!watchError_.empty()) break;
        const WatchClock::time_point now = WatchClock::now();
        RetryDeferred(now);
        lost = std::exchange(lost_, false);
        folders = arrivals_.TakeFolders();
        arrivals_.Settle(now);
        if (gate_.Ready(arrivals_.WholeCount(), now)) files = arrivals_.TakeWhole(BatchGate::kBatchFiles);
      }
      if (WatchClock::now() - checked >= FolderLoss::kLookAgain) {
        if (!held_->StillThere()) return;
        checked = WatchClock::now();
      }
      if (lost) Look(nullptr, 0);
      for (const std::string& folder : folders) LookIn(folder.substr(folder_.size()), nullptr, 0);
      if (!files.empty()) ConvertArrived(files);
      if (!files.empty() && Idle()) ReturnFreeMemory();
    }
    // The tree outgrew the system's watches, or inotify failed: the watch
    // goes on looking at it.
    std::string why;
    {
      const std::lock_guard guard(mutex_);
      why = "its changes can no longer be heard: " + watchError_;
    }
    EndListening();
    events_.Watching(folder_, kFallbackInterval, why);
    LookEvery(kFallbackInterval, false);
  }

  bool Idle() {
    const std::lock_guard guard(mutex_);
    return arrivals_.WholeCount() == 0;
  }

  // Looks every `interval` seconds for pictures whose outputs are missing
  // or outdated, taking those unchanged since the look before. Ends when
  // stopped or when the folder goes.
  void LookEvery(int interval, bool first) {
    const auto period = std::chrono::seconds(interval);
    LookSettling settling(period);
    while (!Stopped()) {
      if (!held_->StillThere()) return;
      const int64_t started = SystemNanoseconds();
      Look(&settling, started);
      settling.EndLook(started);
      if (std::exchange(first, false)) events_.StartLookDone(std::exchange(skipped_, 0));
      ReturnFreeMemory();
      WaitForStop(period);
    }
  }

  // Converts the pictures of the whole tree whose outputs are missing or
  // outdated, as a run with --skip-existing would. Those that may still
  // be written wait: for the next look (`settling`), or, while changes are
  // heard, until they are whole.
  void Look(LookSettling* settling, int64_t started) { LookIn("", settling, started); }

  void LookIn(const std::string& relative, LookSettling* settling, int64_t started) {
    std::vector<Found> found;
    size_t entries = 0;
    Scan(relative, found, entries);
    const int64_t recent = SystemNanoseconds() - std::chrono::nanoseconds(kSettle).count();
    InputList list = EmptyList();
    for (const Found& file : found) {
      const std::string path = folder_ + file.relative;
      if (file.relative == reserved_ || remembered_.Unchanged(path, file.status)) continue;
      const bool whole = settling ? settling->Settled(path, file.status, started) : file.status.modified < recent;
      if (whole) {
        list.files.Insert(path, std::string(FolderPart(file.relative)));
      } else if (!settling) {
        const std::lock_guard guard(mutex_);
        arrivals_.Changing(path, WatchClock::now());
      }
    }
    Convert(list, false);
  }

  // The pictures below the folder at `relative`, its sub-folders' first,
  // as an import finds them; links are not followed into folders.
  void Scan(const std::string& relative, std::vector<Found>& found, size_t& entries) {
    if (Stopped() || (!excluded_.empty() && relative == excluded_)) return;
    for (HeldEntry& entry : held_->ListWithStatus(relative, UsableCores())) {
      if (++entries > kMaxImportEntries) return;
      const std::string path = relative + entry.name;
      using Kind = FileStatus::Kind;
      if (entry.status.kind == Kind::Folder) {
        Scan(path + PathSeparator(), found, entries);
      } else if ((entry.status.kind == Kind::File || entry.status.kind == Kind::Link) && Accepted(model_, path)) {
        found.push_back({path, entry.status});
      }
    }
  }

  void ConvertArrived(const std::vector<std::string>& files) {
    InputList list = EmptyList();
    for (const std::string& path : files) {
      const std::string relative = path.substr(folder_.size());
      const std::optional<FileStatus> status = held_->Status(relative);
      using Kind = FileStatus::Kind;
      if (!status || (status->kind != Kind::File && status->kind != Kind::Link)) continue;
      if (relative == reserved_ || !Accepted(model_, path)) continue;
      list.files.Insert(path, std::string(FolderPart(relative)));
    }
    Convert(list, true);
  }

  // Converts the files; those that arrived replace their outputs, those
  // found keep the outputs that still stand for them.
  void Convert(InputList& list, bool arrived) {
    KeepShard(list, options_.shard);
    LeaveOutputsOfOthers(list);
    if (list.files.Size() == 0) return;
    if (!OutputFolderStands()) {
      if (arrived) Defer(list);
      return;
    }
    JobSetup setup = setup_;
    setup.skipExisting = !arrived;
    setup.remakeOutdated = !arrived;
    BatchEvents batch(files_);
    progress_.Reset();
    if (Stopped()) progress_.Stop();
    RunConversionJob(settings_, setup, list, registry_, masks_, progress_, batch);
    if (batch.done < list.files.Size() && Stopped()) cutShort_ = true;
    skipped_ += batch.skipped;
    Note(batch, list, arrived);
  }

  // What the batch leaves to remember: the files left alone and those that
  // failed, as they stand, so that no look tries them again until they
  // change; those that could not be written for want of an output folder
  // wait to be tried again instead.
  void Note(const BatchEvents& batch, const InputList& list, bool arrived) {
    for (const std::string& path : batch.written) remembered_.Forget(path);
    for (const auto& [path, reason] : batch.leftAlone) {
      Remember(path);
      events_.LeftAlone(path, reason);
    }
    const bool outputGone = !IsFolder(setup_.outputFolder);
    InputList later = EmptyList();
    for (const auto& [path, reason] : batch.failed) {
      if (reason == kNotWritten && outputGone) {
        later.files.Insert(path, *list.files.Find(path));
      } else {
        Remember(path);
      }
    }
    if (arrived) Defer(later);
  }

  void Remember(const std::string& path) {
    if (const std::optional<FileStatus> status = held_->Status(path.substr(folder_.size()))) {
      remembered_.Add(path, *status);
    }
  }

  // Whether the output folder stands, made again when it went; said once
  // when it cannot be.
  bool OutputFolderStands() {
    const std::string folder = setup_.outputFolder.substr(0, setup_.outputFolder.size() - 1);
    const bool stands = IsFolder(folder) || CreateFolders(folder);
    if (!stands && !outputMissingTold_) events_.OutputFolderMissing(setup_.outputFolder);
    outputMissingTold_ = !stands;
    return stands;
  }

  void Defer(const InputList& list) {
    const std::lock_guard guard(mutex_);
    for (const auto& entry : list.files) deferred_.push_back(entry.first);
    retryAt_ = WatchClock::now() + kRetryLater;
  }

  // Under the lock.
  void RetryDeferred(WatchClock::time_point now) {
    if (deferred_.empty() || now < retryAt_) return;
    for (const std::string& path : deferred_) arrivals_.Written(path);
    deferred_.clear();
  }

  // Of two pictures of one folder whose outputs take one name (a.bmp and
  // a.dib both making a.jpg), a run leaves the output of the one it
  // converts later: the other is left alone, whichever came last.
  // Only the pictures beside each other are compared, and, where the
  // mask names the output by the input's name, only those of one name.
  void LeaveOutputsOfOthers(InputList& list) {
    if (!NameIsFixed(settings_) || NameNeedsPicture(settings_)) return;
    const bool byName = ToLower(settings_.filenameMask).find("%filename") != std::string::npos;
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>> folders;
    std::vector<std::pair<std::string, std::string>> superseded;
    for (const auto& [path, relativeFolder] : list.files) {
      const std::string folder(FolderPart(path.substr(folder_.size())));
      if (!folders.contains(folder)) folders[folder] = PicturesByName(folder, byName);
      const std::string output = OutputOf(path, relativeFolder);
      for (const std::string& other : folders[folder][byName ? Stem(path) : std::string()]) {
        if (other != path && ConvertedAfter(other, path) && OutputOf(other, relativeFolder) == output) {
          superseded.push_back({path, "its output is that of " + other + ", which a run writes after it"});
          break;
        }
      }
    }
    for (const auto& [path, why] : superseded) {
      list.files.Erase(path);
      events_.LeftAlone(path, why);
    }
  }

  static std::string Stem(std::string_view path) {
    const std::string_view name = FileNamePart(path);
    return std::string(name.substr(0, name.rfind('.')));
  }

  // The pictures of the folder, by their names without extension (all
  // under one key when not `byName`).
  std::unordered_map<std::string, std::vector<std::string>> PicturesByName(const std::string& relativeFolder,
                                                                            bool byName) const {
    std::unordered_map<std::string, std::vector<std::string>> pictures;
    for (const FolderEntry& entry : held_->List(relativeFolder)) {
      const std::string path = folder_ + relativeFolder + entry.name;
      if (!Accepted(model_, path)) continue;
      if (entry.mayBeFolder) {
        const std::optional<FileStatus> status = held_->Status(relativeFolder + entry.name);
        if (!status || status->kind == FileStatus::Kind::Folder) continue;
      }
      pictures[byName ? Stem(path) : std::string()].push_back(path);
    }
    return pictures;
  }

  std::string OutputOf(const std::string& path, const std::string& relativeFolder) const {
    FileValues file;
    file.inputFile = path;
    file.relativeFolder = relativeFolder;
    return BuildOutputPath(settings_, setup_, file, MaskNumbers()).value_or(std::string());
  }

  // Waits for a folder to stand at the watched folder's name again, as
  // long as the patience lasts; false when it ran out.
  bool AwaitFolder() {
    FolderLoss loss;
    loss.Lost(WatchClock::now());
    while (!WaitForStop(FolderLoss::kLookAgain)) {
      if (IsFolder(folder_)) return true;
      if (loss.PatienceSpent(WatchClock::now())) return false;
    }
    return true;
  }

  InputList EmptyList() const { return model_; }

  const Settings& settings_;
  const FormatRegistry& registry_;
  MaskNumbers& masks_;
  const WatchOptions options_;
  JobEvents& files_;
  WatchEvents& events_;
  JobSetup setup_;
  const std::string folder_;
  InputList model_;
  std::string excluded_;  // the output folder below the watched one, relative
  std::string reserved_;  // the report, when it lies below the watched folder
  std::shared_ptr<const HeldFolder> held_;
  Remembered remembered_;
  ConversionProgress progress_;
  int skipped_ = 0;
  bool cutShort_ = false;
  bool outputMissingTold_ = false;
  std::thread listener_;

  std::mutex mutex_;  // guards what follows, shared with the listening thread and Stop
  std::condition_variable changed_;
  std::unique_ptr<FolderWatch> watch_;
  Arrivals arrivals_{kSettle};
  BatchGate gate_;
  std::vector<std::string> deferred_;
  WatchClock::time_point retryAt_{};
  std::string watchError_;
  bool listening_ = false;
  bool stopped_ = false;
  bool lost_ = false;
};

WatchJob::WatchJob(const Settings& settings, const PreparedJob& prepared, const FormatRegistry& registry,
                   const InputList& model, MaskNumbers& masks, const WatchOptions& options, JobEvents& files,
                   WatchEvents& events)
    : loop_(std::make_unique<Loop>(settings, prepared, registry, model, masks, options, files, events)) {}

WatchJob::~WatchJob() = default;

WatchEnd WatchJob::Run() { return loop_->Run(); }

void WatchJob::Stop() { loop_->Stop(); }

}  // namespace quillmark
