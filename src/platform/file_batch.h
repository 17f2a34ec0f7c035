#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Files that take their final names only once their data are on the disk,
// so that neither a failed write nor a power loss ever leaves an empty or
// partial file under a final name: the old file stays until the new one is
// whole. Each file is written to a temporary file beside its target, and
// one flush of the file system serves a whole batch of them.
namespace quillmark {

class SpooledFile;

class FileBatch {
 public:
  FileBatch() = default;
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;
  // Removes the temporary files of what was staged and never committed.
  ~FileBatch();

  // Writes the bytes to a new temporary file beside `path`. False, with
  // nothing left behind, when it cannot be written.
  bool Stage(const std::string& path, std::string_view bytes);
  // The same for a file already written: it moves beside `path` (on the
  // same file system) to wait for the commit.
  bool Stage(const std::string& path, SpooledFile file);

  size_t Staged() const { return staged_.size(); }
  // Drops the files staged after the first `count`, their temporary files
  // removed.
  void KeepFirst(size_t count);
  size_t StagedBytes() const { return stagedBytes_; }

  // Brings the staged files to the disk and gives each its final name;
  // says for each, in the order they were staged, whether it got it. A file
  // gets the permissions of the file it replaces, or those the umask gives
  // a new file; a file whose owner could not write it is not replaced. The
  // names are given on up to `threads` threads, those of one name in the
  // order staged, so that the file staged last takes it. The batch is
  // empty afterwards.
  std::vector<bool> Commit(unsigned threads = 1);

 private:
  struct StagedFile {
    std::string temporary;
    std::string path;
    intptr_t file;  // held, locked, until the file has its name
    uint64_t bytes;
  };

  std::vector<StagedFile> staged_;
  size_t stagedBytes_ = 0;
};

// Removes the temporary files that runs which ended left in the folder
// ("/" at its end). The first file written into a folder does it, unless
// it was done before: a job does it before its files are written, since
// while a large folder is read no file can be made in it.
void RemoveStaleTemporaries(const std::string& folder);

// A file written a piece at a time before its name is known: a locked
// temporary file in a folder, until a FileBatch stages it under its name.
class SpooledFile {
 public:
  SpooledFile() = default;
  SpooledFile(SpooledFile&& other) noexcept;
  SpooledFile& operator=(SpooledFile&& other) noexcept;
  // Removes the temporary file unless it was staged.
  ~SpooledFile();

  // Creates the temporary file in the folder; false when it cannot.
  bool Open(const std::string& folder);
  bool IsOpen() const { return file_ != -1; }
  // Adds the bytes; false once a write failed.
  bool Append(std::string_view bytes);
  // Adds the bytes of a whole piece, written at once and not buffered.
  bool Write(std::string_view bytes);
  // Writes what is still buffered and lets its buffer go, on the thread
  // that wrote it (a buffer freed by another thread waits for its memory
  // arena); false when any write failed.
  bool Finish();
  // Brings what was written to the disk; false when it cannot.
  bool Settle();
  uint64_t Size() const { return size_; }

 private:
  friend class FileBatch;
  static constexpr size_t kBufferBytes = size_t{1} << 20;
  void Close();
  bool WriteBuffered();

  std::string temporary_;
  intptr_t file_ = -1;  // held, locked, until it is staged
  std::string buffer_;
  uint64_t size_ = 0;
  bool failed_ = false;
};

// A file written a piece at a time to a temporary file beside its target
// and given its name once it is whole, so that its size never rests in
// memory and no reader ever sees a part of it under its name.
class StreamedFile {
 public:
  // Creates the temporary file beside `path`; false when it cannot be made
  // or the file it would replace is not writable.
  bool Open(const std::string& path);
  // Adds the bytes; they reach the file a block at a time.
  void Append(std::string_view bytes) { spool_.Append(bytes); }
  // Brings the whole file to the disk and gives it its name; false when a
  // write failed or it cannot be named. The temporary file is removed when
  // it never gets its name.
  bool Commit();

 private:
  std::string path_;
  SpooledFile spool_;
};

// A file that grows by whole pieces, each written at its end at once so
// that a reader following it (tail -f) sees it as it comes; made when
// missing, never through a link.
class AppendedFile {
 public:
  AppendedFile() = default;
  ~AppendedFile();
  AppendedFile(const AppendedFile&) = delete;
  AppendedFile& operator=(const AppendedFile&) = delete;

  // False when the file cannot be opened for writing.
  bool Open(const std::string& path);
  // False when the piece could not be written whole.
  bool Append(std::string_view piece);

 private:
  intptr_t file_ = -1;
};

// Writes one file as a batch of its own.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace quillmark
