#include "engine/job/committer.h"

#include <algorithm>
#include <random>
#include <utility>

#include "engine/job/naming.h"
#include "platform/paths.h"

namespace quillmark {
namespace {

int RandomMaskNumber() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 99999)(generator);
}

MaskNumbers NextMasks(MaskNumbers masks) { return {RandomMaskNumber(), masks.counter + 1}; }

// Large files go to the disk a few at a time, small ones by the thousand:
// each flush of a file system stalls every writer on it for a moment.
constexpr size_t kBatchBytes = size_t{32} << 20;

}  // namespace

int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Publish(ConversionProgress& progress, int32_t index, const std::string& path, int64_t duration) {
  const std::lock_guard guard(progress.lock);
  progress.currentIndex = index;
  progress.currentFile = path;
  progress.lastDuration = duration;
}

int64_t CountedDuration(bool written, int64_t elapsed) { return written ? std::max<int64_t>(elapsed, 1000) : 0; }

bool AfterStop::Allows(int32_t index, bool running, int32_t told) {
  if (running) return true;
  const std::lock_guard guard(mutex_);
  if (!last_) last_ = told + static_cast<int32_t>(threads_);
  return index <= *last_;
}

Committer::Committer(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                     const FormatRegistry& registry, JobEvents& events, ConversionProgress& progress,
                     unsigned threads, ToldFiles told)
    : settings_(settings), setup_(setup), inputs_(inputs), registry_(registry), events_(events),
      progress_(progress), threads_(threads), told_(std::move(told)), afterStop_(threads),
      batch_(std::make_unique<Batch>()) {}

bool Committer::Add(int32_t index, FileValues file, EncodedPicture& encoded, std::string error, MaskNumbers& masks,
                    bool skipped, int64_t started) {
  if (!setup_.dryRun) MakeOutputSubfolder(settings_, setup_, file.relativeFolder, madeFolder_);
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

bool Committer::Due() const {
  return batch_->pending.size() >= setup_.writeBatch || batch_->files.StagedBytes() >= kBatchBytes ||
         (Pending() && std::chrono::steady_clock::now() >= deadline_);
}

void Committer::Flush() {
  if (!Pending()) return;
  disk_.Wait();
  toDisk_ = std::exchange(batch_, std::make_unique<Batch>());
  if (setup_.writeBatch == 1) return Tell(*toDisk_);
  disk_.Hand([this] { Tell(*toDisk_); });
}

void Committer::Finish() {
  Flush();
  disk_.Wait();
}

// Gives the files of the batch their names and tells how each ended.
void Committer::Tell(Batch& batch) {
  // Nothing reaches the disk while the gate is held (a question whether
  // to stop is open), and the batch under way is done before it is.
  const PauseGate::Writing writing(progress_.pause);
  KeepWithinStop(batch);
  const std::vector<bool> named = batch.files.Commit(threads_);
  size_t next = 0;
  for (PendingFile& pending : batch.pending) {
    const int64_t milliseconds = NowMilliseconds() - pending.started;
    ++toldCount_;
    if (pending.result == StageResult::Skipped) {
      ++skipped_;
      events_.FileDone({pending.index, pending.file, false, "its output exists", true, {}, milliseconds});
      continue;
    }
    // A dry run stages nothing: a file named is one that would be written.
    const bool staged = pending.result == StageResult::Staged;
    const bool written = staged && (setup_.dryRun || named[next++]);
    if (staged && !written) pending.error = kNotWritten;
    if (written) {
      if (!setup_.dryRun) ApplyOutputTimestamp(settings_, pending.file.inputModified, pending.file.outputPath);
      ++written_;
    }
    const std::string collision = written && setup_.dryRun ? Collision(pending.file.outputPath) : std::string();
    events_.FileDone(
        {pending.index, pending.file, written, written ? std::string() : pending.error, false, collision, milliseconds});
  }
  if (told_) told_(batch.pending.size());
}

// Drops the files a stop leaves out, and takes the mask numbers the last
// file written leaves.
void Committer::KeepWithinStop(Batch& batch) {
  const bool running = progress_.Running();
  const auto out = std::ranges::find_if(
      batch.pending, [&](const PendingFile& file) { return !afterStop_.Allows(file.index, running, toldCount_); });
  if (out == batch.pending.end()) return;
  if (!masksAfterStop_) masksAfterStop_ = out->masksBefore;
  const auto staged = std::count_if(batch.pending.begin(), out,
                                    [](const PendingFile& file) { return file.result == StageResult::Staged; });
  batch.files.KeepFirst(static_cast<size_t>(staged));
  batch.pending.erase(out, batch.pending.end());
}

// What a dry run's output would replace.
std::string Committer::Collision(const std::string& path) {
  if (!planned_.insert(path).second) return "same name as an earlier file, which it would replace";
  return NameTaken(path) ? "replaces an existing file" : std::string();
}

}  // namespace quillmark
