#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct inotify_event;

// Hearing of the files that arrive in a folder tree, through inotify: one
// watch a folder, none a file.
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

// Why inotify does not hear every change of the folder's files: the kind
// of a network or user-space file system, where it hears only the writes
// of this machine. Empty where it hears them all.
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
  const std::string& Error() const { return error_; }
  // Whether the error is the system's limit of watches.
  bool LimitReached() const { return limitReached_; }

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
  // Watches the folder and its tree; false when the folder itself could
  // not be watched (errno says why).
  bool AddTree(const std::string& folder);
  bool WatchFolder(const std::string& folder);
  void Forget(const std::string& folder);
  void Take(const ::inotify_event& event, std::vector<FolderEvent>& events);

  int inotify_ = -1;
  int wake_ = -1;
  std::unordered_map<int, std::string> folders_;  // watch -> its folder, ending in "/"
  const size_t mostWatches_;
  std::string excluded_;
  std::string error_;
  bool limitReached_ = false;
};

}  // namespace quillmark
