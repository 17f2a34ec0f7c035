#include "platform/file_batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <random>
#include <set>

namespace quillmark {
namespace {

constexpr std::string_view kTemporaryPrefix = ".quillmark-";
// A temporary file that no process holds and that is older than this was
// left by a run that did not end normally.
constexpr time_t kStaleAfterSeconds = 60;
constexpr size_t kEarlyWriteBytes = size_t{64} << 10;
constexpr size_t kFlushOneByOne = 64;

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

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

// Removes the temporary files of earlier runs from the folder, the first
// time this process writes into it. Each writer holds a lock on its
// temporary file until the file has its name, so an unlocked one that is
// not fresh has no writer any more.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    const std::lock_guard guard(mutex);
    if (!swept.insert(folder).second) return;
  }
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (!directory) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(directory)) {
    if (!std::string_view(entry->d_name).starts_with(kTemporaryPrefix)) continue;
    const std::string path = folder + entry->d_name;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat info {};
    const bool stale = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                       now - info.st_mtime > kStaleAfterSeconds && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (stale) unlink(path.c_str());
    close(descriptor);
  }
  closedir(directory);
}

// A new temporary file in the folder, created with the permissions the
// umask gives, and locked; -1 when none can be made.
int CreateTemporary(const std::string& folder, std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + std::string(kTemporaryPrefix);
    for (int i = 0; i < 8; ++i) path += kLetters[letter(random)];
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      flock(descriptor, LOCK_EX | LOCK_NB);
      return descriptor;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

FileBatch::~FileBatch() {
  for (const StagedFile& file : staged_) {
    unlink(file.temporary.c_str());
    close(file.descriptor);
  }
}

bool FileBatch::Stage(const std::string& path, std::string_view bytes) {
  const std::string folder = FolderOf(path);
  RemoveStaleTemporaries(folder);
  struct stat existing {};
  const bool replaces = stat(path.c_str(), &existing) == 0;
  // A file its owner could not write is not replaced either.
  if (replaces && !Writable(path, existing)) return false;
  std::string temporary;
  const int descriptor = CreateTemporary(folder, temporary);
  if (descriptor < 0) return false;
  // The new file has the mode the umask gives; a replaced one keeps its own.
  const mode_t keep = existing.st_mode & 07777;
  const bool moded = !replaces || keep == (0666 & ~kUmask) || fchmod(descriptor, keep) == 0;
  if (!moded || !WriteAll(descriptor, bytes)) {
    unlink(temporary.c_str());
    close(descriptor);
    return false;
  }
  // The disk starts writing a large file now, while the next files are
  // converted; the commit then waits for little.
  if (bytes.size() >= kEarlyWriteBytes) sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
  staged_.push_back({std::move(temporary), path, descriptor});
  stagedBytes_ += bytes.size();
  return true;
}

std::vector<bool> FileBatch::Commit() {
  // A few files are flushed one by one, which waits for no other program's
  // writes; many small ones by flushing each file system they lie on once.
  bool flushed = true;
  if (staged_.size() <= kFlushOneByOne) {
    for (const StagedFile& file : staged_) flushed = fdatasync(file.descriptor) == 0 && flushed;
  } else {
    std::set<dev_t> devices;
    std::string folder = "\n";
    for (const StagedFile& file : staged_) {
      // The files of one folder lie on one file system.
      if (FolderOf(file.path) == folder) continue;
      folder = FolderOf(file.path);
      struct stat info {};
      if (fstat(file.descriptor, &info) != 0) {
        flushed = false;
      } else if (devices.insert(info.st_dev).second) {
        flushed = syncfs(file.descriptor) == 0 && flushed;
      }
    }
  }
  std::vector<bool> named;
  for (const StagedFile& file : staged_) {
    const bool renamed = flushed && rename(file.temporary.c_str(), file.path.c_str()) == 0;
    if (!renamed) unlink(file.temporary.c_str());
    close(file.descriptor);
    named.push_back(renamed);
  }
  staged_.clear();
  stagedBytes_ = 0;
  return named;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  FileBatch batch;
  return batch.Stage(path, bytes) && batch.Commit().front();
}

}  // namespace quillmark
