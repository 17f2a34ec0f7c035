#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What stands at a path, and files open for reading, as the file system
// tells them.
namespace quillmark {

// An instant of a file's times: nanoseconds since 1970-01-01 00:00:00 UTC.
using FileTime = int64_t;

struct FileStatus {
  enum class Kind { File, Folder, Link, Other };
  Kind kind = Kind::Other;
  uint64_t device = 0;  // the file system it lies on
  uint64_t id = 0;      // its identity there
  uint64_t size = 0;
  FileTime modified = 0;

  bool operator==(const FileStatus&) const = default;
};

// What stands at the path, links followed; nothing when nothing does or it
// cannot be told.
std::optional<FileStatus> StatusOf(const std::string& path);
// The same for the name itself, its own link not followed.
std::optional<FileStatus> NameStatusOf(const std::string& path);
// Sets when the file was last changed, and leaves when it was last read;
// false when it cannot.
bool SetModified(const std::string& path, FileTime time);

// A file open for reading, closed when it goes. It is opened without
// waiting on what it is (the open of a FIFO does not block), and no program
// this one starts inherits it.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  explicit ReadOnlyFile(const std::string& path);
  // Takes over what the platform layer opened itself (a held folder's file).
  static ReadOnlyFile Adopting(intptr_t native);
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ~ReadOnlyFile();

  bool IsOpen() const { return native_ != kNone; }
  // Why it could not be opened: the errno of the open; 0 when it is open.
  int OpenError() const { return openError_; }
  std::optional<FileStatus> Status() const;
  // Reads up to `length` bytes from `offset`: how many it read (fewer at the
  // file's end), or -1.
  int64_t ReadAt(uint64_t offset, void* destination, size_t length) const;

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t native_ = kNone;
  int openError_ = 0;
};

}  // namespace quillmark
