/*
 * Answers file status through the stat family and reads files by position, on POSIX calls. A path,
 * a name and an open file all pass through StatusFromStat, so their results can be compared.
 * Failures come back as an empty optional, false or -1, and a failed open also keeps its errno.
 */
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/native_file.h"
#include "platform/stat_status.h"

namespace quillmark {

std::optional<FileStatus> StatusOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return StatusFromStat(info);
}

std::optional<FileStatus> NameStatusOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  return StatusFromStat(info);
}

bool SetModified(const std::string& path, FileTime time) {
  constexpr FileTime kSecond = 1'000'000'000;
  const timespec times[2] = {{0, UTIME_OMIT}, {time / kSecond, time % kSecond}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) : native_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (!IsOpen()) openError_ = errno;
}

void CloseNative(intptr_t native) { close(static_cast<int>(native)); }

std::optional<FileStatus> ReadOnlyFile::Status() const {
  struct stat info {};
  if (!IsOpen() || fstat(static_cast<int>(native_), &info) != 0) return std::nullopt;
  return StatusFromStat(info);
}

int64_t ReadOnlyFile::ReadAt(uint64_t offset, void* destination, size_t length) const {
  auto* out = static_cast<char*>(destination);
  size_t done = 0;
  while (done < length) {
    // May return less than was asked for, so the loop goes on: of 100 bytes wanted, 60 read leaves
    // 40 to read at offset + 60.
    const ssize_t got = pread(static_cast<int>(native_), out + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

}  // namespace quillmark
