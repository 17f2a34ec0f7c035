/*
 * Answers file status and reads files by position through Win32 handles. A path is opened for its
 * attributes alone, told by StatusOfHandle and closed again; a ReadOnlyFile keeps its handle and
 * asks the same function. File times are converted at this border, and the Win32 error of a failed
 * open becomes the errno that OpenError gives back.
 */
#include "platform/file_status.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/handle_status.h"
#include "platform/native_file.h"
#include "platform/windows_path.h"

namespace quillmark {
namespace {

// 100-nanosecond steps from 1601 to 1970.
constexpr int64_t kEpochSteps = 116'444'736'000'000'000;

// Whole steps only: 250 ns after 1970 becomes kEpochSteps + 2, which FromFileTime reads back as
// 200 ns.
FILETIME ToFileTime(FileTime time) {
  const auto steps = static_cast<uint64_t>(time / 100 + kEpochSteps);
  return {static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

std::optional<FileStatus> StatusAt(const std::string& path, DWORD flags) {
  // Without backup semantics a folder could not be opened; the caller's flags decide whether a
  // link is followed.
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileStatus> status = StatusOfHandle(handle);
  CloseHandle(handle);
  return status;
}

HANDLE Handle(intptr_t native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

FileTime FromFileTime(const FILETIME& time) {
  // The high half is widened before the shift, since a DWORD has no room for a shift by 32.
  const auto steps = static_cast<int64_t>(static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  return (steps - kEpochSteps) * 100;
}

FileStatus::Kind KindOfAttributes(DWORD attributes) {
  using Kind = FileStatus::Kind;
  // Tested before the folder bit, because a link to a folder carries both.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::Link;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Folder : Kind::File;
}

// Must run before another Win32 call replaces the last error; a code not listed becomes EIO.
void KeepError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;
      break;
    case ERROR_ACCESS_DENIED:
      errno = EACCES;
      break;
    default:
      errno = EIO;
  }
}

std::optional<FileStatus> StatusOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  FileStatus::Kind kind = KindOfAttributes(info.dwFileAttributes);
  // Attributes alone do not tell a pipe or a device from a file on a disk.
  if (kind == FileStatus::Kind::File && GetFileType(handle) != FILE_TYPE_DISK) kind = FileStatus::Kind::Other;
  return FileStatus{kind, info.dwVolumeSerialNumber,
                    static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
                    static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow,
                    FromFileTime(info.ftLastWriteTime)};
}

std::optional<FileStatus> StatusOf(const std::string& path) { return StatusAt(path, 0); }

std::optional<FileStatus> NameStatusOf(const std::string& path) {
  return StatusAt(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

bool SetModified(const std::string& path, FileTime time) {
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const FILETIME written = ToFileTime(time);
  // The null arguments leave the creation and last access times as they are.
  const bool set = SetFileTime(handle, nullptr, nullptr, &written) != 0;
  CloseHandle(handle);
  return set;
}

// Other programs may go on reading, writing, renaming or removing it: a
// conversion holds its input only while it reads it.
ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : native_(reinterpret_cast<intptr_t>(CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {
  if (!IsOpen()) {
    // Comes before StatusOf, whose own calls may change the last error.
    KeepError();
    // A folder is opened only with backup semantics, which a reader of files
    // does not ask for.
    if (const std::optional<FileStatus> status = StatusOf(path); status && status->kind == FileStatus::Kind::Folder) {
      errno = EISDIR;
    }
    openError_ = errno;
  }
}

void CloseNative(intptr_t native) { CloseHandle(Handle(native)); }

std::optional<FileStatus> ReadOnlyFile::Status() const {
  return IsOpen() ? StatusOfHandle(Handle(native_)) : std::nullopt;
}

int64_t ReadOnlyFile::ReadAt(uint64_t offset, void* destination, size_t length) const {
  auto* out = static_cast<char*>(destination);
  size_t done = 0;
  while (done < length) {
    const uint64_t at = offset + done;
    // The position goes with each read, split in two halves: 5 GiB gives OffsetHigh 1 and Offset 1
    // GiB.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    // A DWORD cannot hold every size_t, so 2.5 GiB is asked for as 1, 1 and 0.5 GiB when each
    // piece comes back full.
    const auto piece = static_cast<DWORD>(std::min<size_t>(length - done, DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(Handle(native_), out + done, piece, &got, &where)) {
      // A read that starts at or past the end may fail with this error instead of giving zero
      // bytes; both end the loop with what was read.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

}  // namespace quillmark
