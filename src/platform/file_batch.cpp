#include "platform/file_batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <vector>
#include <utility>

#include "platform/parallel.h"

namespace quillmark {
namespace {

constexpr std::string_view kTemporaryPrefix = ".quillmark-";
constexpr size_t kEarlyWriteBytes = size_t{64} << 10;
constexpr size_t kFlushOneByOne = 64;

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The disk starts writing the bytes of a large file now, while the next
// files are converted; the flush before its name then waits for little. A
// small file waits for the batch's flush: a call each would cost more.
void StartWriting(int descriptor, uint64_t fileSize, uint64_t offset = 0, uint64_t length = 0) {
  if (fileSize < kEarlyWriteBytes) return;
  sync_file_range(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

// The umask, read while the program starts on one thread: umask() itself
// changes it for a moment.
const mode_t kUmask = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

const uid_t kUser = geteuid();

// Whether this process may write the existing file.
bool Writable(const std::string& path, const struct stat& info) {
  if (info.st_uid == kUser && (info.st_mode & S_IWUSR)) return true;
  return access(path.c_str(), W_OK) == 0;
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// An empty temporary file this young may be one a writer has just made and
// not locked yet; older ones were left by a run that ended.
constexpr time_t kNewbornSeconds = 600;

// Whether a temporary file locked by the sweep was left by a run that ended:
// every writer locks its temporary file right after making it and holds the
// lock until the file has its name, and writes into it only once locked.
bool LeftBehind(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_size > 0 || time(nullptr) - info.st_mtime >= kNewbornSeconds);
}

constexpr char kNameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomLetters = 8;

// Whether the name has the very form of the program's temporary files: the
// prefix and the random letters, nothing more. A user's own file that
// starts the same (".quillmark-notes.txt") is no temporary file.
bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  const std::string_view letters = name.substr(kTemporaryPrefix.size());
  return letters.size() == kRandomLetters &&
         letters.find_first_not_of(std::string_view(kNameLetters, sizeof kNameLetters - 1)) == std::string_view::npos;
}

}  // namespace

// Files of the program's own names and of this user's, that no writer
// holds; once a folder for the life of the process.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  // Each thread writes the files of one folder after the other: it asks
  // the shared list only when its folder changes.
  thread_local std::string seen = "\n";
  if (folder == seen) return;
  seen = folder;
  {
    const std::lock_guard guard(mutex);
    if (!swept.insert(folder).second) return;
  }
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (!directory) return;
  while (const dirent* entry = readdir(directory)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const std::string path = folder + entry->d_name;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat info {};
    const bool stale = flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, &info) == 0 &&
                       info.st_uid == kUser && LeftBehind(info);
    if (stale) unlink(path.c_str());
    close(descriptor);
  }
  closedir(directory);
}

namespace {

// A new temporary file in the folder, created with the permissions the
// umask gives, and locked; -1 when none can be made.
int CreateTemporary(const std::string& folder, std::string& path) {
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> letter(0, sizeof kNameLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + std::string(kTemporaryPrefix);
    for (size_t i = 0; i < kRandomLetters; ++i) path += kNameLetters[letter(random)];
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno != EEXIST) return -1;
      continue;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
    // Another run's sweep is looking at the new file, and leaves it:
    // another name is tried.
    unlink(path.c_str());
    close(descriptor);
  }
  return -1;
}

}  // namespace

FileBatch::~FileBatch() { KeepFirst(0); }

void FileBatch::KeepFirst(size_t count) {
  for (size_t i = count; i < staged_.size(); ++i) {
    unlink(staged_[i].temporary.c_str());
    close(staged_[i].descriptor);
    stagedBytes_ -= staged_[i].bytes;
  }
  if (count < staged_.size()) staged_.resize(count);
}

namespace {

// What writing a new file at `path` finds there: whether it may be
// replaced (a file its owner could not write is not), and the permissions
// the new file takes from it. Only a file under the name itself lends them,
// never what a link there leads to, and never its set-id bits: a link or a
// file planted in a folder others write to must not make the output
// writable by all or a program that runs as its writer.
struct Replacement {
  bool found = false;  // something is there under the name
  bool allowed = true;
  bool lendsMode = false;
  mode_t mode = 0;
};

Replacement ReplacementOf(const std::string& path) {
  struct stat existing {};
  Replacement target;
  if (lstat(path.c_str(), &existing) != 0) return target;
  target.found = true;
  if (S_ISLNK(existing.st_mode)) return target;
  target.allowed = Writable(path, existing);
  target.lendsMode = S_ISREG(existing.st_mode);
  target.mode = existing.st_mode & 0777;
  return target;
}

// Gives the new file the permissions of the file it replaces.
bool KeepMode(int descriptor, const Replacement& target) {
  return !target.lendsMode || target.mode == (0666 & ~kUmask) || fchmod(descriptor, target.mode) == 0;
}

// Gives temporary files their names, one after the other on one thread.
// A new name, the common case of a fresh folder, takes one call that looks
// nothing up first: a lookup of a name not yet there waits for the
// folder's lock behind every file being created in it. Once a name was
// found taken, as in a run over the outputs of an earlier one, the next
// are looked at first: a call that fails would take the lock for nothing.
// A file that is replaced lends the new one its mode; one its owner could
// not write is not replaced.
class Placer {
 public:
  bool Place(const std::string& temporary, const std::string& path, int descriptor) {
    if (replacing_) {
      const Replacement target = ReplacementOf(path);
      if (target.found) return Replace(temporary, path, descriptor, target);
      replacing_ = false;
    }
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    // File systems without the flag say so; the others found a file there.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return false;
    replacing_ = errno == EEXIST;
    return Replace(temporary, path, descriptor, ReplacementOf(path));
  }

 private:
  static bool Replace(const std::string& temporary, const std::string& path, int descriptor,
                      const Replacement& target) {
    return target.allowed && KeepMode(descriptor, target) && rename(temporary.c_str(), path.c_str()) == 0;
  }

  bool replacing_ = false;
};

}  // namespace

bool FileBatch::Stage(const std::string& path, SpooledFile file) {
  if (!file.IsOpen() || file.failed_) return false;
  const std::string folder = FolderOf(path);
  RemoveStaleTemporaries(folder);
  if (FolderOf(file.temporary_) != folder) {
    // A locked name of our own in the target's folder, which the spooled
    // file then takes over.
    std::string temporary;
    const int placeholder = CreateTemporary(folder, temporary);
    if (placeholder < 0) return false;
    const bool moved = rename(file.temporary_.c_str(), temporary.c_str()) == 0;
    if (!moved) unlink(temporary.c_str());
    close(placeholder);
    if (!moved) return false;
    file.temporary_ = std::move(temporary);
  }
  StartWriting(file.descriptor_, file.size_);
  staged_.push_back({std::move(file.temporary_), path, file.descriptor_, file.size_});
  stagedBytes_ += file.size_;
  file.descriptor_ = -1;
  return true;
}

bool FileBatch::Stage(const std::string& path, std::string_view bytes) {
  const std::string folder = FolderOf(path);
  RemoveStaleTemporaries(folder);
  std::string temporary;
  const int descriptor = CreateTemporary(folder, temporary);
  if (descriptor < 0) return false;
  if (!WriteAll(descriptor, bytes)) {
    unlink(temporary.c_str());
    close(descriptor);
    return false;
  }
  StartWriting(descriptor, bytes.size());
  staged_.push_back({std::move(temporary), path, descriptor, bytes.size()});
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
  const size_t count =
      std::min<size_t>(std::clamp(threads, 1u, kMostThreads), std::max<size_t>(paths.size() / kFilesEach, 1));
  ParallelFor(count, static_cast<unsigned>(count), [&](size_t which) {
    Placer placer;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (count == 1 || std::hash<std::string>()(paths[i]) % count == which) work(i, placer);
    }
  });
}

// Brings the files to the disk: a few one by one, which waits for no other
// program's writes; many small ones by flushing each file system they lie
// on once.
bool Flush(const std::vector<int>& descriptors, const std::vector<std::string>& paths, unsigned threads) {
  bool flushed = true;
  if (descriptors.size() <= kFlushOneByOne) {
    // Side by side: the disk takes the files of a batch together.
    std::vector<char> each(descriptors.size());
    ParallelFor(descriptors.size(), threads, [&](size_t i) { each[i] = fdatasync(descriptors[i]) == 0; });
    return std::ranges::all_of(each, [](char done) { return done != 0; });
  }
  std::set<dev_t> devices;
  std::string folder = "\n";
  for (size_t i = 0; i < descriptors.size(); ++i) {
    // The files of one folder lie on one file system.
    if (FolderOf(paths[i]) == folder) continue;
    folder = FolderOf(paths[i]);
    struct stat info {};
    if (fstat(descriptors[i], &info) != 0) {
      flushed = false;
    } else if (devices.insert(info.st_dev).second) {
      flushed = syncfs(descriptors[i]) == 0 && flushed;
    }
  }
  return flushed;
}

}  // namespace

std::vector<bool> FileBatch::Commit(unsigned threads) {
  std::vector<std::string> paths;
  std::vector<int> descriptors;
  for (const StagedFile& file : staged_) {
    paths.push_back(file.path);
    descriptors.push_back(file.descriptor);
  }
  const bool flushed = Flush(descriptors, paths, threads);
  std::vector<char> renamed(staged_.size());
  ForEachStaged(paths, threads, [&](size_t i, Placer& placer) {
    const StagedFile& file = staged_[i];
    renamed[i] = flushed && placer.Place(file.temporary, file.path, file.descriptor);
    if (!renamed[i]) unlink(file.temporary.c_str());
    close(file.descriptor);
  });
  staged_.clear();
  stagedBytes_ = 0;
  return {renamed.begin(), renamed.end()};
}

SpooledFile::SpooledFile(SpooledFile&& other) noexcept { *this = std::move(other); }

SpooledFile& SpooledFile::operator=(SpooledFile&& other) noexcept {
  if (this == &other) return *this;
  Close();
  temporary_ = std::move(other.temporary_);
  descriptor_ = std::exchange(other.descriptor_, -1);
  buffer_ = std::move(other.buffer_);
  size_ = other.size_;
  failed_ = other.failed_;
  return *this;
}

SpooledFile::~SpooledFile() { Close(); }

void SpooledFile::Close() {
  if (descriptor_ < 0) return;
  unlink(temporary_.c_str());
  close(descriptor_);
  descriptor_ = -1;
}

bool SpooledFile::Open(const std::string& folder) {
  Close();
  RemoveStaleTemporaries(folder);
  descriptor_ = CreateTemporary(folder, temporary_);
  size_ = 0;
  failed_ = false;
  return descriptor_ >= 0;
}

bool SpooledFile::Append(std::string_view bytes) {
  if (descriptor_ < 0 || failed_) return false;
  buffer_ += bytes;
  size_ += bytes.size();
  if (buffer_.size() >= kBufferBytes) return WriteBuffered();
  return true;
}

bool SpooledFile::Write(std::string_view bytes) {
  if (!WriteBuffered()) return false;
  if (!WriteAll(descriptor_, bytes)) failed_ = true;
  size_ += bytes.size();
  if (!failed_) StartWriting(descriptor_, size_, size_ - bytes.size(), bytes.size());
  return !failed_;
}

bool SpooledFile::WriteBuffered() {
  if (descriptor_ < 0) return false;
  if (!failed_ && !WriteAll(descriptor_, buffer_)) failed_ = true;
  // The disk starts on what was written while the rest is made.
  if (!failed_ && !buffer_.empty()) StartWriting(descriptor_, size_, size_ - buffer_.size(), buffer_.size());
  buffer_.clear();
  return !failed_;
}

bool SpooledFile::Finish() {
  const bool written = WriteBuffered();
  std::string().swap(buffer_);
  return written;
}

bool SpooledFile::Settle() { return descriptor_ >= 0 && !failed_ && fdatasync(descriptor_) == 0; }

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  FileBatch batch;
  return batch.Stage(path, bytes) && batch.Commit().front();
}

bool StreamedFile::Open(const std::string& path) {
  path_ = path;
  return ReplacementOf(path).allowed && spool_.Open(FolderOf(path));
}

bool StreamedFile::Commit() {
  if (!spool_.Finish()) return false;
  FileBatch batch;
  return batch.Stage(path_, std::move(spool_)) && batch.Commit().front();
}

AppendedFile::~AppendedFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool AppendedFile::Open(const std::string& path) {
  descriptor_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  return descriptor_ >= 0;
}

bool AppendedFile::Append(std::string_view piece) { return descriptor_ >= 0 && WriteAll(descriptor_, piece); }

}  // namespace quillmark
