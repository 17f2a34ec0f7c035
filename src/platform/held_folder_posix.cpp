/*
 * Holds a folder's descriptor and reaches what lies below from there, not by whole paths. Status,
 * List and ListWithStatus go down one name at a time through OpenFolderByWalk, which refuses links
 * and "..". OpenFile leaves that watch to the kernel's openat2 and walks only where the call is
 * lacking. StillThere goes back to the path, to compare what stands there with the device and
 * inode noted by Open.
 */
#include "platform/held_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/folder_listing_posix.h"
#include "platform/parallel.h"

#include "platform/stat_status.h"

namespace quillmark {
namespace {

// O_NONBLOCK keeps the open from hanging on a pipe without a writer, O_NOCTTY from taking a
// terminal as the process's own; RegularFileOnly then turns both away.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The descriptor when it is that of a regular file; closed and -1 otherwise.
int RegularFileOnly(int descriptor) {
  struct stat info {};
  // A failed open passes through with its own errno.
  if (descriptor < 0 || (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))) return descriptor;
  close(descriptor);
  // Set after close, which may change errno itself.
  errno = EISDIR;
  return -1;
}

// The folder of `relative` (all of it but its last name), opened without
// following a link or going up; -1 when it cannot be.
int OpenFolderByWalk(int folder, std::string_view relative) {
  // Opened anew, not duplicated: a duplicate would share its place in the
  // listing with every other.
  int current = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (current >= 0 && !relative.empty()) {
    const size_t slash = relative.find('/');
    const std::string name(relative.substr(0, slash));
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    // A doubled slash gives an empty name and stays where it is: "a//b/" opens "a", then "b".
    if (name.empty()) continue;
    const int next = name == "." || name == ".." ? -1
                                                 : openat(current, name.c_str(),
                                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Closed whether or not the next opened: on failure -1 ends the loop with nothing left open.
    close(current);
    current = next;
  }
  return current;
}

std::pair<std::string_view, std::string> SplitLast(std::string_view relative) {
  // "a/b/c" gives "a/b" and "c"; "c" gives "" and "c", and the walk takes "" for the folder
  // itself.
  const size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {{}, std::string(relative)};
  return {relative.substr(0, slash), std::string(relative.substr(slash + 1))};
}

int Descriptor(intptr_t native) { return static_cast<int>(native); }

}  // namespace

std::unique_ptr<HeldFolder> HeldFolder::Open(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat info {};
  if (descriptor < 0) return nullptr;
  if (fstat(descriptor, &info) != 0) {
    close(descriptor);
    return nullptr;
  }
  const std::string folder = path.ends_with('/') ? path : path + "/";
  return std::unique_ptr<HeldFolder>(new HeldFolder(descriptor, folder, info.st_dev, info.st_ino));
}

HeldFolder::~HeldFolder() { close(Descriptor(native_)); }

bool HeldFolder::StillThere() const {
  struct stat info {};
  // The open descriptor keeps the old inode in use, so a folder made anew at the path has another
  // number.
  return stat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device_ && info.st_ino == inode_;
}

ReadOnlyFile HeldFolder::OpenFile(std::string_view relative) const {
  const std::string name(relative);
  open_how how{};
  how.flags = kReadFlags;
  // The kernel refuses a path or link that leads out of the folder, absolute links included.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long opened = syscall(SYS_openat2, Descriptor(native_), name.c_str(), &how, sizeof how);
  // Only a missing call leads to the walk; any other failure stands as the answer.
  const bool walk = opened < 0 && errno == ENOSYS;
  const int file = walk ? OpenFileByWalk(Descriptor(native_), relative) : RegularFileOnly(static_cast<int>(opened));
  return ReadOnlyFile::Adopting(file);
}

std::optional<FileStatus> HeldFolder::Status(std::string_view relative) const {
  const auto [folder, name] = SplitLast(relative);
  const int parent = OpenFolderByWalk(Descriptor(native_), folder);
  if (parent < 0) return std::nullopt;
  struct stat info {};
  const bool found = fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  close(parent);
  if (!found) return std::nullopt;
  return StatusFromStat(info);
}

std::vector<FolderEntry> HeldFolder::List(std::string_view relative) const {
  return ListOpenFolder(OpenFolderByWalk(Descriptor(native_), relative));
}

std::vector<HeldEntry> HeldFolder::ListWithStatus(std::string_view relative, unsigned threads) const {
  const int folder = OpenFolderByWalk(Descriptor(native_), relative);
  if (folder < 0) return {};
  std::vector<HeldEntry> entries;
  // ListOpenFolder closes what it is given, so it gets a descriptor of its own; `folder` stays
  // open for the fstatat calls.
  for (FolderEntry& entry : ListOpenFolder(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
    entries.push_back({std::move(entry.name), {}});
  }
  constexpr size_t kEach = 256;
  // Rounded up: 600 entries make (600 + 255) / 256 = 3 parts, the last holding 512 to 599. No two
  // parts write the same entry, so no lock is needed.
  ParallelFor((entries.size() + kEach - 1) / kEach, threads, [&](size_t part) {
    for (size_t i = part * kEach; i < std::min(entries.size(), part * kEach + kEach); ++i) {
      struct stat info {};
      // An entry gone since the listing stays in the result with its default status.
      if (fstatat(folder, entries[i].name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) entries[i].status = StatusFromStat(info);
    }
  });
  close(folder);
  return entries;
}

int OpenFileByWalk(int folder, std::string_view relative) {
  const auto [path, name] = SplitLast(relative);
  const int parent = OpenFolderByWalk(folder, path);
  if (parent < 0) return -1;
  const int descriptor = name == "." || name == ".." ? -1 : openat(parent, name.c_str(), kReadFlags | O_NOFOLLOW);
  close(parent);
  return RegularFileOnly(descriptor);
}

}  // namespace quillmark
