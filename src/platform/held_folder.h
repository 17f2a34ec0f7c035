#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"
#include "platform/folder_listing.h"

// A folder held open, so that what is read below it is read below this very
// folder: a name on the way swapped for a link, or renamed, cannot lead a
// reader out of it. For a folder that strangers write into.
namespace quillmark {

struct HeldEntry {
  std::string name;
  FileStatus status;
};

class HeldFolder {
 public:
  // The folder at the path (ending in "/"), or nothing when no folder
  // stands there.
  static std::unique_ptr<HeldFolder> Open(const std::string& path);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // The path it was opened by, ending in "/".
  const std::string& Path() const { return path_; }
  // Whether it still stands at that path: not moved away, removed, or
  // removed and made anew.
  bool StillThere() const;

  // Opens the file at `relative` (below the folder) for reading, never
  // leaving the folder on the way: a link is followed only while it stays
  // below it, ".." never. A regular file, or none (errno says why).
  ReadOnlyFile OpenFile(std::string_view relative) const;
  // What stands at `relative`, reached without leaving the folder and
  // without following the name's own link; nothing when it cannot be told.
  std::optional<FileStatus> Status(std::string_view relative) const;
  // The entries of the folder at `relative` ("" for the held folder
  // itself) in the order ListFolder gives, reached without following any
  // link; empty when it cannot be read.
  std::vector<FolderEntry> List(std::string_view relative) const;
  // The same, each entry with what stands there (its own link not
  // followed), told on up to `threads` threads at once.
  std::vector<HeldEntry> ListWithStatus(std::string_view relative, unsigned threads) const;

 private:
  HeldFolder(intptr_t native, std::string path, uint64_t device, uint64_t inode)
      : native_(native), path_(std::move(path)), device_(device), inode_(inode) {}

  intptr_t native_;  // a descriptor on Linux, a handle on Windows
  std::string path_;
  uint64_t device_;
  uint64_t inode_;
};

// The way OpenFile goes on Linux where the kernel lacks openat2 (before
// Linux 5.6): one name after the other, none of them a link: it follows no
// link at all.
int OpenFileByWalk(int folder, std::string_view relative);

}  // namespace quillmark
