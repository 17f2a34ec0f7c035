/*
 * Writes files under temporary names and gives them their final paths only once their contents are
 * flushed. A SpooledFile gathers pieces through a buffer into a temporary; Stage takes over its
 * name and handle, or makes a temporary from bytes in memory, and Commit flushes the batch and
 * renames its files. A temporary that is never placed is discarded by whichever object owns it at
 * the time. StreamedFile joins one spool to a batch of one, while AppendedFile does without
 * temporaries and writes straight to its file.
 */
#include "platform/file_batch.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/held_temporary.h"
#include "platform/parallel.h"
#include "platform/path_text.h"

namespace quillmark {
namespace {

constexpr std::string_view kTemporaryPrefix = ".quillmark-";
constexpr char kNameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomLetters = 8;

std::string FolderOf(const std::string& path) { return std::string(FolderPart(path)); }

}  // namespace

std::string TemporaryName() {
  // A generator for each thread lets names be made without a lock.
  thread_local std::mt19937 random{std::random_device{}()};
  // The bounds are inclusive: 62 letters and the closing zero make a sizeof of 63, so the last
  // index is 61.
  std::uniform_int_distribution<size_t> letter(0, sizeof kNameLetters - 2);
  std::string name(kTemporaryPrefix);
  for (size_t i = 0; i < kRandomLetters; ++i) name += kNameLetters[letter(random)];
  return name;
}

bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  const std::string_view letters = name.substr(kTemporaryPrefix.size());
  return letters.size() == kRandomLetters &&
         letters.find_first_not_of(std::string_view(kNameLetters, sizeof kNameLetters - 1)) == std::string_view::npos;
}

// Once a folder for the life of the process.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  // Each thread writes the files of one folder after the other: it asks
  // the shared list only when its folder changes.
  thread_local std::string seen = "\n";
  // The line feed it starts with differs from an empty folder name, so that folder is not skipped
  // either.
  if (folder == seen) return;
  seen = folder;
  {
    const std::lock_guard guard(mutex);
    // The insertion fails when another thread has already claimed the folder. The lock covers only
    // this claim, not the sweep.
    if (!swept.insert(folder).second) return;
  }
  SweepTemporaries(folder);
}

FileBatch::~FileBatch() { KeepFirst(0); }

// Discards the entries from count onward and takes their bytes off the total; a count at or above
// the number staged changes nothing.
void FileBatch::KeepFirst(size_t count) {
  for (size_t i = count; i < staged_.size(); ++i) {
    DiscardTemporary(staged_[i].temporary, staged_[i].file);
    stagedBytes_ -= staged_[i].bytes;
  }
  if (count < staged_.size()) staged_.resize(count);
}

// The spool comes by value, so on each false return its destructor discards the temporary. Its
// buffer is not written here: Finish has to run first.
bool FileBatch::Stage(const std::string& path, SpooledFile file) {
  if (!file.IsOpen() || file.failed_) return false;
  const std::string folder = FolderOf(path);
  RemoveStaleTemporaries(folder);
  // The temporary has to be in the target's folder before it is staged; one spooled elsewhere is
  // moved there.
  if (FolderOf(file.temporary_) != folder && !MoveHeldTemporary(folder, file.temporary_, file.file_)) return false;
  StartWriting(file.file_, file.size_);
  staged_.push_back({std::move(file.temporary_), path, file.file_, file.size_});
  stagedBytes_ += file.size_;
  // The batch owns the handle now; left in place, it would make the parameter's destructor discard
  // the staged temporary.
  file.file_ = kNoFile;
  return true;
}

bool FileBatch::Stage(const std::string& path, std::string_view bytes) {
  const std::string folder = FolderOf(path);
  RemoveStaleTemporaries(folder);
  std::string temporary;
  const intptr_t file = CreateHeldTemporary(folder, temporary);
  if (file == kNoFile) return false;
  if (!WriteAllTo(file, bytes)) {
    DiscardTemporary(temporary, file);
    return false;
  }
  StartWriting(file, bytes.size());
  staged_.push_back({std::move(temporary), path, file, bytes.size()});
  stagedBytes_ += bytes.size();
  return true;
}

namespace {

// Runs `work(i, placer)` for every staged file on up to `threads` threads,
// each with a placer of its own. Files of one name always go to the same
// thread, in their order: the later one must win.
template <typename Work>
void ForEachStaged(const std::vector<std::string>& paths, unsigned threads, Work work) {
  // Files of one folder get their names under the folder's lock: beyond a
  // few threads, the others only wait for it (and spin, measured on tmpfs).
  constexpr unsigned kMostThreads = 4;
  constexpr size_t kFilesEach = 16;
  // 40 files with 8 threads allowed: the clamp gives 4, 40 / 16 gives 2, so 2 threads run. Fewer
  // than 32 files stay on one.
  const size_t count =
      std::min<size_t>(std::clamp(threads, 1u, kMostThreads), std::max<size_t>(paths.size() / kFilesEach, 1));
  ParallelFor(count, static_cast<unsigned>(count), [&](size_t which) {
    Placer placer;
    for (size_t i = 0; i < paths.size(); ++i) {
      // Each thread walks the whole list and takes the paths whose hash falls to it, which keeps
      // equal paths together and in order.
      if (count == 1 || std::hash<std::string>()(paths[i]) % count == which) work(i, placer);
    }
  });
}

}  // namespace

// The results follow the order of staging. A failed flush fails the whole batch: nothing is
// renamed and all temporaries are discarded.
std::vector<bool> FileBatch::Commit(unsigned threads) {
  std::vector<std::string> paths;
  std::vector<intptr_t> files;
  for (const StagedFile& file : staged_) {
    paths.push_back(file.path);
    files.push_back(file.file);
  }
  const bool flushed = FlushFiles(files, paths, threads);
  // Threads write neighbouring elements at once; vector<bool> packs them into shared words, where
  // such writes would race.
  std::vector<char> renamed(staged_.size());
  ForEachStaged(paths, threads, [&](size_t i, Placer& placer) {
    const StagedFile& file = staged_[i];
    renamed[i] = flushed && placer.Place(file.temporary, file.path, file.file);
    if (renamed[i]) {
      CloseNative(file.file);
    } else {
      DiscardTemporary(file.temporary, file.file);
    }
  });
  // Every handle has been closed or discarded by now, so the destructor must not find these
  // entries again.
  staged_.clear();
  stagedBytes_ = 0;
  return {renamed.begin(), renamed.end()};
}

SpooledFile::SpooledFile(SpooledFile&& other) noexcept { *this = std::move(other); }

SpooledFile& SpooledFile::operator=(SpooledFile&& other) noexcept {
  if (this == &other) return *this;
  Close();
  temporary_ = std::move(other.temporary_);
  // The source is left without a file, so its destructor discards nothing.
  file_ = std::exchange(other.file_, kNoFile);
  buffer_ = std::move(other.buffer_);
  size_ = other.size_;
  failed_ = other.failed_;
  return *this;
}

SpooledFile::~SpooledFile() { Close(); }

void SpooledFile::Close() {
  if (file_ == kNoFile) return;
  DiscardTemporary(temporary_, file_);
  file_ = kNoFile;
}

bool SpooledFile::Open(const std::string& folder) {
  Close();
  RemoveStaleTemporaries(folder);
  file_ = CreateHeldTemporary(folder, temporary_);
  size_ = 0;
  failed_ = false;
  return file_ != kNoFile;
}

bool SpooledFile::Append(std::string_view bytes) {
  if (file_ == kNoFile || failed_) return false;
  buffer_ += bytes;
  // size_ counts buffered bytes too, so size_ - buffer_.size() is where the buffer will land in
  // the file.
  size_ += bytes.size();
  if (buffer_.size() >= kBufferBytes) return WriteBuffered();
  return true;
}

bool SpooledFile::Write(std::string_view bytes) {
  // Buffered bytes go out first, or these would overtake them in the file.
  if (!WriteBuffered()) return false;
  if (!WriteAllTo(file_, bytes)) failed_ = true;
  size_ += bytes.size();
  if (!failed_) StartWriting(file_, size_, size_ - bytes.size(), bytes.size());
  return !failed_;
}

bool SpooledFile::WriteBuffered() {
  if (file_ == kNoFile) return false;
  if (!failed_ && !WriteAllTo(file_, buffer_)) failed_ = true;
  // The disk starts on what was written while the rest is made.
  if (!failed_ && !buffer_.empty()) StartWriting(file_, size_, size_ - buffer_.size(), buffer_.size());
  buffer_.clear();
  return !failed_;
}

bool SpooledFile::Finish() {
  const bool written = WriteBuffered();
  // clear keeps the capacity; swapping with an empty string gives the memory back.
  std::string().swap(buffer_);
  return written;
}

bool SpooledFile::Settle() { return file_ != kNoFile && !failed_ && SettleFile(file_); }

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  FileBatch batch;
  // Commit runs only after a successful Stage, so its result has exactly one element for front.
  return batch.Stage(path, bytes) && batch.Commit().front();
}

bool StreamedFile::Open(const std::string& path) {
  path_ = path;
  // Spooling in the target's own folder spares Stage the move.
  return MayReplace(path) && spool_.Open(FolderOf(path));
}

bool StreamedFile::Commit() {
  if (!spool_.Finish()) return false;
  FileBatch batch;
  return batch.Stage(path_, std::move(spool_)) && batch.Commit().front();
}

AppendedFile::~AppendedFile() {
  if (file_ != kNoFile) CloseNative(file_);
}

bool AppendedFile::Open(const std::string& path) {
  file_ = OpenAppending(path);
  return file_ != kNoFile;
}

bool AppendedFile::Append(std::string_view piece) { return file_ != kNoFile && WriteAllTo(file_, piece); }

}  // namespace quillmark
