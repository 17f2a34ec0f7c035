#include "engine/job/scheduler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/job/committer.h"
#include "engine/job/naming.h"
#include "engine/chain/picture_plan.h"
#include "engine/job/work_ahead.h"
#include "platform/path_text.h"
#include "platform/resource_limits.h"
#include "platform/thread_pool.h"

namespace quillmark {
namespace {

constexpr size_t kNone = SIZE_MAX;
// A file this large goes to the disk beside the conversions of the others,
// not one after the other as the commits name them.
constexpr uint64_t kSettledBytes = uint64_t{16} << 20;

// One file of the job, from its conversion on a worker to its commit.
struct Slot {
  bool taken = false;
  bool ready = false;
  bool skipped = false;      // its output exists, found before its conversion
  bool stagedAhead = false;  // written to a temporary file by its worker
  bool started = false;      // its start told
  FileValues file;
  MaskNumbers masks;  // as the commits had left them when it was taken
  EncodedPicture encoded;
  std::string error;
  int64_t takenAt = 0;  // when a worker took it
  int64_t elapsed = 0;
  unsigned threads = 1;  // its steps may share
};

// Pictures in conversion at once stay within the job's memory budget: a
// worker does not start one that would take the total above it, but for
// the only one in conversion. A picture that alone takes more was refused
// unread.
class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes) : bytes_(bytes) {}
  void Enter(uint64_t cost) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return inFlight_ == 0 || inFlightBytes_ + cost <= bytes_; });
    ++inFlight_;
    inFlightBytes_ += cost;
  }
  void Leave(uint64_t cost) {
    {
      const std::lock_guard guard(mutex_);
      --inFlight_;
      inFlightBytes_ -= cost;
    }
    wake_.notify_all();
  }

 private:
  const uint64_t bytes_;
  std::mutex mutex_;
  std::condition_variable wake_;
  size_t inFlight_ = 0;
  uint64_t inFlightBytes_ = 0;
};

class OrderedJob {
 public:
  OrderedJob(const Settings& settings, const JobSetup& setup, const InputList& inputs, const FormatRegistry& registry,
             MaskNumbers masks, ConversionProgress& progress, JobEvents& events, unsigned threads)
      : settings_(settings), setup_(setup), registry_(registry), progress_(progress), events_(events),
        threads_(std::clamp<size_t>(threads, 1, std::max<size_t>(inputs.files.Size(), 1))),
        committer_(settings, setup, inputs, registry, events, progress, static_cast<unsigned>(threads_),
                   [this](size_t files) { Told(files); }),
        budget_(setup.memoryBudget), masks_(masks), namedMasks_(masks),
        task_({.allocate = [this](size_t& piece) { return Allocate(piece); },
               .taken = [this](size_t piece) { return piece == awaited_; },
               .work = [this](size_t piece) { Convert(slots_[piece]); },
               .done = [this](size_t piece) { return Done(piece); },
               .progress = [this](bool last) { return Commit(last); }}) {
    slots_.reserve(inputs.files.Size());
    for (const auto& [path, relativeFolder] : inputs.files) {
      Slot& slot = slots_.emplace_back();
      slot.file.inputFile = path;
      slot.file.relativeFolder = relativeFolder;
    }
    large_ = LargestFirst(inputs);
    ahead_.threads = threads_;
    ahead_.writeBatch = setup.writeBatch;
    ahead_.openFiles = OpenFileLimit();
  }

  std::optional<JobCounts> Run(MaskNumbers& masks) {
    if (!task_.Run(static_cast<unsigned>(threads_))) return std::nullopt;
    masks = committer_.MasksAfterStop().value_or(namedMasks_);
    return JobCounts{committer_.Written(), committer_.Skipped()};
  }

 private:
  using Next = PoolTask::Next;
  using Progress = PoolTask::Hooks::Progress;

  // The indices of the list's large files, the largest first.
  std::vector<size_t> LargestFirst(const InputList& inputs) const {
    std::vector<std::pair<uint64_t, size_t>> sized;
    for (size_t i = 0; i < slots_.size() && sized.size() < inputs.largeFiles.size(); ++i) {
      const auto found = inputs.largeFiles.find(slots_[i].file.inputFile);
      if (found != inputs.largeFiles.end()) sized.emplace_back(found->second, i);
    }
    std::ranges::stable_sort(sized, std::greater<>(), &std::pair<uint64_t, size_t>::first);
    std::vector<size_t> indices;
    for (const auto& [bytes, index] : sized) indices.push_back(index);
    return indices;
  }

  // Under the task's lock. Large files are taken first, whatever their
  // place in the list (their outputs wait for their turn in spooled
  // files): taken in turn, the last of them would convert alone at the
  // end while the other cores wait. The next file in the list's order is
  // taken even without room when the commits wait for it.
  Next Allocate(size_t& piece) {
    if (!progress_.Running() || commitsEnded_ || ahead_.taken >= slots_.size()) return Next::End;
    while (nextLarge_ < large_.size() && slots_[large_[nextLarge_]].taken) ++nextLarge_;
    while (next_ < slots_.size() && slots_[next_].taken) ++next_;
    const bool room = ahead_.Room() > 0;
    if (room && nextLarge_ < large_.size()) {
      piece = large_[nextLarge_++];
    } else if (room || next_ <= ahead_.committed) {
      piece = next_++;
    } else {
      return Next::Wait;
    }
    ++ahead_.taken;
    Slot& slot = slots_[piece];
    slot.taken = true;
    slot.masks = masks_;
    slot.threads = PictureThreads(slots_.size() - ahead_.taken + 1);
    Publish(progress_, static_cast<int32_t>(ahead_.taken), slot.file.inputFile, lastDuration_);
    return Next::Piece;
  }

  // Under the task's lock: only the run of files the committer waits for
  // makes it due.
  bool Done(size_t piece) {
    slots_[piece].ready = true;
    ahead_.waitingBytes += slots_[piece].encoded.Held();
    return awaited_ != kNone && piece >= awaited_ && RunReady(awaited_);
  }

  // Under the task's lock.
  bool RunReady(size_t index) const {
    if (!slots_[index].ready) return false;
    const size_t end = std::min({slots_.size(), index + ahead_.Run(), next_});
    for (size_t i = index + 1; i < end; ++i) {
      if (!slots_[i].ready) return false;
    }
    return true;
  }

  // The threads a picture's steps may take when `left` files are still to
  // convert, this one included: the cores the others leave idle.
  unsigned PictureThreads(size_t left) const {
    return static_cast<unsigned>(std::max<size_t>(1, threads_ / std::min(left, threads_)));
  }

  void Convert(Slot& slot) {
    slot.takenAt = NowMilliseconds();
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
      budget_.Enter(cost);
      const ConversionContext context{settings_, setup_, registry_, slot.masks, checkpoint, slot.threads};
      slot.encoded = ConvertForWriting(context, slot.file, input, slot.error);
      budget_.Leave(cost);
      if (slot.encoded.Size() >= kSettledBytes) slot.encoded.Settle();
      StageAhead(slot);
    }
    slot.elapsed = NowMilliseconds() - slot.takenAt;
  }

  // Writes the converted file to a temporary file beside its output, so
  // that the committer, who decides the names in the list's order, only
  // names it: creating and writing the files goes on on every worker.
  // Bounded, since each such file stays open until it has its name.
  void StageAhead(Slot& slot) {
    if (setup_.dryRun || !slot.encoded.InMemory()) return;
    progress_.pause.Pass();
    const bool room = task_.Locked([&] {
      if (ahead_.stagedAhead >= ahead_.MostStagedAhead()) return false;
      ++ahead_.stagedAhead;
      return true;
    });
    if (!room) return;
    // The name as the masks stand now; a file whose name moves to another
    // folder by the time it is named is moved there then.
    const std::optional<std::string> path = BuildOutputPath(settings_, setup_, slot.file, slot.masks);
    if (path) {
      if (nameFixed_) slot.file.outputPath = *path;
      MakeOutputSubfolder(settings_, setup_, slot.file.relativeFolder, MadeByThisThread());
      slot.stagedAhead = slot.encoded.SpoolInto(std::string(FolderPart(*path)));
    }
    if (!slot.stagedAhead) task_.Locked([&] { --ahead_.stagedAhead; });
  }

  // This thread's note of the sub-folder it made last for this job: a
  // folder made for an earlier job may have gone since.
  std::string& MadeByThisThread() const {
    thread_local std::pair<uint64_t, std::string> made;
    if (made.first != id_) made = {id_, std::string()};
    return made.second;
  }

  // The committing thread: commits what is ready, in the list's order.
  Progress Commit(bool last) {
    if (committer_.Due()) committer_.Flush();
    while (index_ < slots_.size()) {
      if (!committer_.Admits(static_cast<int32_t>(index_ + 1))) break;
      const auto [taken, ready] = task_.Locked([&] {
        const bool takenNow = slots_[index_].taken;
        const bool readyNow = takenNow && (last || RunReady(index_));
        awaited_ = readyNow ? kNone : index_;
        return std::pair{takenNow, readyNow};
      });
      if (taken) TellStarted(index_);
      if (!ready) {
        if (!last) return {true, committer_.Pending() ? std::optional(committer_.Deadline()) : std::nullopt};
        break;
      }
      CommitRun();
    }
    // Every file it will commit is committed: the workers take no more.
    committer_.Finish();
    task_.Change([this] { commitsEnded_ = true; });
    return {false, std::nullopt};
  }

  void TellStarted(size_t index) {
    Slot& slot = slots_[index];
    if (std::exchange(slot.started, true)) return;
    events_.FileStarted(static_cast<int32_t>(index + 1), slot.file.inputFile);
  }

  // Commits the ready files from the one awaited on, the lock taken once
  // for the run.
  void CommitRun() {
    constexpr size_t kLongestRun = 256;
    const size_t first = index_;
    const size_t end = task_.Locked([&] {
      size_t last = first + 1;
      while (last < slots_.size() && last < first + kLongestRun && slots_[last].ready) ++last;
      return last;
    });
    Committed done;
    for (; index_ < end; ++index_) {
      if (index_ > first && !committer_.Admits(static_cast<int32_t>(index_ + 1))) break;
      TellStarted(index_);
      progress_.pause.Pass();
      CommitSlot(slots_[index_], done);
    }
    Record(done);
  }

  // What a run of commits frees and leaves for the workers to see.
  struct Committed {
    uint64_t bytes = 0;  // held by the files committed
    size_t stagedAhead = 0;
    int64_t duration = 0;
  };

  void CommitSlot(Slot& slot, Committed& done) {
    const int64_t start = NowMilliseconds();
    // Counted before the commit stages a spooled file away from the slot.
    done.bytes += slot.encoded.Held();
    done.stagedAhead += slot.stagedAhead ? 1 : 0;
    const auto index = static_cast<int32_t>(&slot - slots_.data() + 1);
    const bool staged = committer_.Add(index, std::move(slot.file), slot.encoded, std::move(slot.error), namedMasks_,
                                       slot.skipped, slot.takenAt);
    done.duration = CountedDuration(staged, slot.elapsed + NowMilliseconds() - start);
    slot.encoded = EncodedPicture();
    if (committer_.Due()) committer_.Flush();
  }

  // Lets the workers see the commits so far: their room grows, and those
  // waiting for room are woken once it is a few files each.
  void Record(const Committed& done) {
    bool wake = false;
    task_.Locked([&] {
      const size_t room = ahead_.Room();
      ahead_.waitingBytes -= done.bytes;
      ahead_.stagedAhead -= done.stagedAhead;
      ahead_.committed = index_;
      lastDuration_ = done.duration;
      masks_ = namedMasks_;
      // The commits may have come to a file no one took for want of room.
      wake = (room < ahead_.ResumeRoom() && ahead_.Room() >= ahead_.ResumeRoom()) || next_ <= index_;
    });
    if (wake) task_.Change([] {});
  }

  // The files of a batch have their names: the workers may run further.
  void Told(size_t files) {
    bool wake = false;
    task_.Locked([&] {
      const size_t room = ahead_.Room();
      ahead_.told += files;
      wake = room < ahead_.ResumeRoom() && ahead_.Room() >= ahead_.ResumeRoom();
    });
    if (wake) task_.Change([] {});
  }

  const Settings& settings_;
  const JobSetup& setup_;
  const FormatRegistry& registry_;
  ConversionProgress& progress_;
  JobEvents& events_;
  const size_t threads_;
  const uint64_t id_ = ++jobs_;  // unique among the jobs of the program's life
  static inline std::atomic<uint64_t> jobs_{0};
  const bool nameFixed_ = NameIsFixed(settings_);
  Committer committer_;  // used by the committing thread alone
  MemoryBudget budget_;
  std::vector<Slot> slots_;
  size_t index_ = 0;  // the next file to commit, the committing thread's

  // Under the task's lock, with the slots' ready flags.
  WorkAhead ahead_;
  MaskNumbers masks_;       // as the commits so far have left them, for the workers
  MaskNumbers namedMasks_;  // the committer's own, ahead of masks_ within a run
  size_t awaited_ = 0;  // the file the committer waits for, kNone for none
  std::vector<size_t> large_;  // the large files, largest first
  size_t nextLarge_ = 0;       // the first of them that may not be taken yet
  size_t next_ = 0;            // every file before it is taken
  bool commitsEnded_ = false;
  int64_t lastDuration_ = 0;

  PoolTask task_;
};

}  // namespace

std::optional<JobCounts> ConvertSideBySide(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                                           const FormatRegistry& registry, MaskNumbers& masks,
                                           ConversionProgress& progress, JobEvents& events, unsigned threads) {
  OrderedJob job(settings, setup, inputs, registry, masks, progress, events, threads);
  return job.Run(masks);
}

}  // namespace quillmark
