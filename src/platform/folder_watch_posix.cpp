/*
 * Turns inotify's records into FolderEvents. WatchTree walks a tree and sets a watch on the
 * folders it finds; `folders` leads from a watch back to its path, which Take needs because a
 * record carries only the watch and a bare name. Wait polls inotify beside an eventfd that Wake
 * writes to and passes the records to Take, which also keeps the map in step as folders arrive,
 * move or vanish.
 */
#include "platform/folder_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace quillmark {
namespace {

// File systems whose files other machines (or a user-space server) change
// unheard by this kernel's inotify.
struct UnheardKind {
  long magic;
  const char* name;
};

constexpr UnheardKind kUnheardKinds[] = {
    {0x6969, "NFS"},          {0x517B, "SMB"},       {static_cast<long>(0xFF534D42), "CIFS"},
    {static_cast<long>(0xFE534D42), "SMB2"}, {0x65735546, "FUSE"}, {0x00C36400, "Ceph"},
    {0x01021997, "9P"},       {0x5346414F, "AFS"},   {0x0BD00BD0, "Lustre"},
    {0x01161970, "GFS2"},     {0x7461636F, "OCFS2"}, {0x73757245, "Coda"},
};

// IN_ONLYDIR and IN_DONT_FOLLOW make the call refuse what is not a folder itself, a link included.
// IN_MOVED_FROM matters only for folders, whose watches must then be dropped.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_CREATE | IN_MOVED_FROM |
                                   IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

std::string WatchLimit() {
  std::ifstream file("/proc/sys/fs/inotify/max_user_watches");
  std::string limit;
  file >> limit;
  return limit.empty() ? std::string("?") : limit;
}

// A name made whole, as a file closed after writing is: a link, or a
// further name of a file that has one.
bool MadeWhole(const std::string& path) {
  struct stat info {};
  // A further hard link brings no close after writing, but its count is above 1; a file just
  // created has a count of 1 and is told at its close.
  return lstat(path.c_str(), &info) == 0 && (S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1));
}

bool IsRealFolder(const std::string& folder, const dirent& entry) {
  // Some file systems leave the type unknown in a listing; only then is an lstat spent.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat info {};
  return lstat((folder + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

struct FolderWatch::System {
  explicit System(size_t most) : mostWatches(most) {}
  ~System();

  // Watches the folder and its tree; false when the folder itself could
  // not be watched (errno says why).
  bool AddTree(const std::string& folder);
  bool WatchFolder(const std::string& folder);
  void Forget(const std::string& folder);
  void Take(const inotify_event& event, std::vector<FolderEvent>& events);

  int inotify = -1;
  int wake = -1;
  std::unordered_map<int, std::string> folders;  // watch -> its folder, ending in "/"
  const size_t mostWatches;
  // A path prefix, kept after WatchTree so that folders arriving later are held against it too.
  std::string excluded;
  // Once set it stays set, and ends AddTree's walk.
  std::string error;
  bool limitReached = false;
};

std::string UnheardFileSystem(const std::string& folder) {
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return {};
  for (const UnheardKind& kind : kUnheardKinds) {
    if (static_cast<long>(info.f_type) == kind.magic) return kind.name;
  }
  return {};
}

FolderWatch::FolderWatch(size_t mostWatches) : system_(std::make_unique<System>(mostWatches)) {
  // Non-blocking, so that Wait can read until the queue is empty without hanging there.
  system_->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  system_->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (system_->inotify < 0) system_->error = std::string("inotify cannot be used: ") + std::strerror(errno);
}

FolderWatch::System::~System() {
  if (inotify >= 0) close(inotify);
  if (wake >= 0) close(wake);
}

FolderWatch::~FolderWatch() = default;

const std::string& FolderWatch::Error() const { return system_->error; }

bool FolderWatch::LimitReached() const { return system_->limitReached; }

bool FolderWatch::WatchTree(const std::string& folder, const std::string& excluded) {
  System& system = *system_;
  system.excluded = excluded;
  // Without a watch on the tree's own folder nothing of it is heard.
  if (!system.AddTree(folder) && system.error.empty()) {
    system.error = "inotify cannot watch " + folder + ": " + std::strerror(errno);
  }
  return system.error.empty();
}

bool FolderWatch::System::AddTree(const std::string& folder) {
  std::vector<std::string> waiting{folder};
  bool rootWatched = false;
  while (!waiting.empty() && error.empty()) {
    const std::string next = std::move(waiting.back());
    waiting.pop_back();
    // With "/a/out/" excluded, "/a/out/" and "/a/out/x/" are skipped but "/a/outer/" is not.
    if (!excluded.empty() && next.starts_with(excluded)) continue;
    if (!WatchFolder(next)) continue;
    rootWatched = rootWatched || next == folder;
    // Listed only after its watch is set: a folder made in between is then heard or listed, where
    // the other order could miss it.
    DIR* directory = opendir(next.c_str());
    if (!directory) continue;
    while (const dirent* entry = readdir(directory)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != ".." && IsRealFolder(next, *entry)) waiting.push_back(next + entry->d_name + "/");
    }
    closedir(directory);
  }
  return rootWatched;
}

bool FolderWatch::System::WatchFolder(const std::string& folder) {
  if (inotify < 0) return false;
  // At `mostWatches` the system is not asked at all; ENOSPC is set in its place, so both limits
  // end in the same error.
  const int watch = folders.size() < mostWatches ? inotify_add_watch(inotify, folder.c_str(), kFolderEvents) : -1;
  if (watch < 0 && folders.size() >= mostWatches) errno = ENOSPC;
  if (watch >= 0) {
    // A folder renamed inside the tree keeps its watch, under its new name.
    folders[watch] = folder;
    return true;
  }
  if (errno == ENOSPC) {
    limitReached = true;
    error = "the system's limit of inotify watches is reached (fs.inotify.max_user_watches = " + WatchLimit() + ")";
  }
  // A folder that went away or may not be read is not watched.
  return false;
}

// Matches by prefix, so the folder must end in "/": "a/" leaves "ab/" alone. Without this a folder
// moved out of the tree would still be heard under its old path.
void FolderWatch::System::Forget(const std::string& folder) {
  for (auto it = folders.begin(); it != folders.end();) {
    if (it->second.starts_with(folder)) {
      inotify_rm_watch(inotify, it->first);
      it = folders.erase(it);
    } else {
      ++it;
    }
  }
}

void FolderWatch::System::Take(const inotify_event& event, std::vector<FolderEvent>& events) {
  // An overflow belongs to no watch, so it must be caught before the lookup.
  if (event.mask & IN_Q_OVERFLOW) {
    events.push_back({FolderChange::Lost, {}});
    return;
  }
  // Comes when a watch has ended, by Forget or because its folder was removed; erasing it also
  // makes room under `mostWatches`.
  if (event.mask & IN_IGNORED) {
    folders.erase(event.wd);
    return;
  }
  const auto folder = folders.find(event.wd);
  // Records still queued for a forgotten watch end here, as do those about the watched folder
  // itself, which carry no name.
  if (folder == folders.end() || event.len == 0) return;
  const std::string path = folder->second + event.name;
  if (event.mask & IN_ISDIR) {
    // A rename inside the tree tells the old name first: its watches go here, and the new name's
    // record sets them again under the new path.
    if (event.mask & IN_MOVED_FROM) Forget(path + "/");
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      AddTree(path + "/");
      // What the folder held before its watch was set brings no event of its own; only this one
      // points to it.
      events.push_back({FolderChange::FolderArrived, path + "/"});
    }
    return;
  }
  if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
    events.push_back({FolderChange::Written, path});
  } else if (event.mask & IN_MODIFY) {
    events.push_back({FolderChange::Changing, path});
  } else if ((event.mask & IN_CREATE) && MadeWhole(path)) {
    events.push_back({FolderChange::Written, path});
  }
}

std::vector<FolderEvent> FolderWatch::Wait(int milliseconds) {
  System& system = *system_;
  std::vector<FolderEvent> events;
  // poll passes over a negative descriptor, so without inotify this still waits for the time or
  // for Wake.
  std::array<pollfd, 2> waited{{{system.inotify, POLLIN, 0}, {system.wake, POLLIN, 0}}};
  if (poll(waited.data(), waited.size(), milliseconds) <= 0) return events;
  if (waited[1].revents) {
    uint64_t count = 0;
    // Reading sets the eventfd's counter back to zero; left unread, it would end every later Wait
    // at once.
    if (read(system.wake, &count, sizeof count) < 0) count = 0;
  }
  alignas(inotify_event) char buffer[64 * 1024];
  ssize_t got = 0;
  // A few bufferfuls a call, so that a flood of changes is told as it comes.
  for (int reads = 0; reads < 16 && (got = read(system.inotify, buffer, sizeof buffer)) > 0; ++reads) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      system.Take(*event, events);
      // The name's `len` bytes follow the 16-byte header: with a `len` of 32 the next record
      // starts 48 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return events;
}

void FolderWatch::Wake() {
  const uint64_t one = 1;
  // The counter keeps a Wake that comes before the Wait, and several of them end just one.
  if (write(system_->wake, &one, sizeof one) < 0) return;
}

}  // namespace quillmark
