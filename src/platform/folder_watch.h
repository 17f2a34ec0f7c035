#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Hearing of the files that arrive in a folder tree: through inotify on
// Linux (one watch a folder, none a file), ReadDirectoryChangesW on Windows.
namespace quillmark {

enum class FolderChange {
  Written,        // a file closed after writing, or moved in whole
  Changing,       // a file written to and still open
  FolderArrived,  // a folder made or moved in, its tree watched now
  Lost,           // the kernel's queue overflowed: changes went unheard
};

struct FolderEvent {
  FolderChange change;
  std::string path;  // a folder's ends with "/"
};

// Why the system does not hear every change of the folder's files: the
// kind of a network or user-space file system, where it hears only the
// writes of this machine. Empty where it hears them all.
std::string UnheardFileSystem(const std::string& folder);

class FolderWatch {
 public:
  // At most `mostWatches` folders are watched, as if the system's limit of
  // watches stood there.
  explicit FolderWatch(size_t mostWatches = SIZE_MAX);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Why the watch cannot go on (no inotify, the system's limit of watches
  // reached); empty while it can.
  const std::string& Error() const;
  // Whether the error is the system's limit of watches.
  bool LimitReached() const;

  // Watches the folder (ending in "/") and every folder below it except
  // `excluded` and what lies below it; links are not followed. False, with
  // the error, when a folder could not be watched for want of watches.
  bool WatchTree(const std::string& folder, const std::string& excluded = {});

  // Waits up to `milliseconds` for changes and returns those heard; the
  // trees of arrived folders are watched before they are told. Returns
  // early, maybe with none, after Wake.
  std::vector<FolderEvent> Wait(int milliseconds);

  // Ends a Wait of another thread.
  void Wake();

 private:
  struct System;
  std::unique_ptr<System> system_;
};

}  // namespace quillmark
