#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <set>

#include "platform/held_temporary.h"
#include "platform/parallel.h"

namespace quillmark {
namespace {

constexpr size_t kEarlyWriteBytes = size_t{64} << 10;
constexpr size_t kFlushOneByOne = 64;

int Descriptor(intptr_t file) { return static_cast<int>(file); }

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

// An empty temporary file this young may be one a writer has just made and
// not locked yet; older ones were left by a run that ended.
constexpr time_t kNewbornSeconds = 600;

// Whether a temporary file locked by the sweep was left by a run that ended:
// every writer locks its temporary file right after making it and holds the
// lock until the file has its name, and writes into it only once locked.
bool LeftBehind(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_size > 0 || time(nullptr) - info.st_mtime >= kNewbornSeconds);
}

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

bool Replace(const std::string& temporary, const std::string& path, intptr_t file, const Replacement& target) {
  return target.allowed && KeepMode(Descriptor(file), target) && rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

// Created with the permissions the umask gives, and locked at once.
intptr_t CreateHeldTemporary(const std::string& folder, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + TemporaryName();
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno != EEXIST) return kNoFile;
      continue;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
    // Another run's sweep is looking at the new file, and leaves it:
    // another name is tried.
    unlink(path.c_str());
    close(descriptor);
  }
  return kNoFile;
}

// Over a locked name of its own made in the folder first, so that no other
// file is ever replaced.
bool MoveHeldTemporary(const std::string& folder, std::string& path, intptr_t) {
  std::string placeholderPath;
  const intptr_t placeholder = CreateHeldTemporary(folder, placeholderPath);
  if (placeholder == kNoFile) return false;
  const bool moved = rename(path.c_str(), placeholderPath.c_str()) == 0;
  if (!moved) unlink(placeholderPath.c_str());
  close(Descriptor(placeholder));
  if (moved) path = std::move(placeholderPath);
  return moved;
}

void DiscardTemporary(const std::string& path, intptr_t file) {
  unlink(path.c_str());
  close(Descriptor(file));
}

bool WriteAllTo(intptr_t file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(Descriptor(file), bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A small file waits for the batch's flush: a call each would cost more.
void StartWriting(intptr_t file, uint64_t fileSize, uint64_t offset, uint64_t length) {
  if (fileSize < kEarlyWriteBytes) return;
  sync_file_range(Descriptor(file), static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

bool SettleFile(intptr_t file) { return fdatasync(Descriptor(file)) == 0; }

// A few one by one, which waits for no other program's writes; many small
// ones by flushing each file system they lie on once.
bool FlushFiles(const std::vector<intptr_t>& files, const std::vector<std::string>& paths, unsigned threads) {
  if (files.size() <= kFlushOneByOne) {
    // Side by side: the disk takes the files of a batch together.
    std::vector<char> each(files.size());
    ParallelFor(files.size(), threads, [&](size_t i) { each[i] = SettleFile(files[i]); });
    return std::ranges::all_of(each, [](char done) { return done != 0; });
  }
  bool flushed = true;
  std::set<dev_t> devices;
  std::string folder = "\n";
  for (size_t i = 0; i < files.size(); ++i) {
    // The files of one folder lie on one file system.
    if (FolderOf(paths[i]) == folder) continue;
    folder = FolderOf(paths[i]);
    struct stat info {};
    if (fstat(Descriptor(files[i]), &info) != 0) {
      flushed = false;
    } else if (devices.insert(info.st_dev).second) {
      flushed = syncfs(Descriptor(files[i])) == 0 && flushed;
    }
  }
  return flushed;
}

bool MayReplace(const std::string& path) { return ReplacementOf(path).allowed; }

// Files of the program's own names and of this user's, that no writer
// holds.
void SweepTemporaries(const std::string& folder) {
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

intptr_t OpenAppending(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A new name, the common case of a fresh folder, takes one call that looks
// nothing up first: a lookup of a name not yet there waits for the
// folder's lock behind every file being created in it. Once a name was
// found taken, as in a run over the outputs of an earlier one, the next
// are looked at first: a call that fails would take the lock for nothing.
bool Placer::Place(const std::string& temporary, const std::string& path, intptr_t file) {
  if (replacing_) {
    const Replacement target = ReplacementOf(path);
    if (target.found) return Replace(temporary, path, file, target);
    replacing_ = false;
  }
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  // File systems without the flag say so; the others found a file there.
  if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return false;
  replacing_ = errno == EEXIST;
  return Replace(temporary, path, file, ReplacementOf(path));
}

}  // namespace quillmark
