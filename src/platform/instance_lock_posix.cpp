#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace quillmark {

struct InstanceLock::Held {
  int descriptor;
};

InstanceLock::InstanceLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}

InstanceLock::~InstanceLock() { close(held_->descriptor); }

namespace {

// A folder of this user's own, not a link and not writable by others: no
// one else can put a file or a link where the lock file goes.
bool IsPrivateFolder(std::string folder) {
  // Without its last "/", which would make lstat follow a link.
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder, made for this user alone when it is missing; empty when it
// cannot be had or is not private.
std::string PrivateFolder(std::string folder) {
  if (folder.empty()) return {};
  if (!folder.ends_with('/')) folder += '/';
  mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder) ? folder : std::string();
}

std::string EnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : "";
}

// The folder that holds the lock file: $XDG_RUNTIME_DIR, or else the
// user's cache folder ($XDG_CACHE_HOME or ~/.cache) with quillmark/ in it.
// Never a folder that another user could make first, such as one in /tmp.
std::string LockFolder() {
  const std::string runtime = PrivateFolder(EnvironmentFolder("XDG_RUNTIME_DIR"));
  if (!runtime.empty()) return runtime;
  std::string cache = EnvironmentFolder("XDG_CACHE_HOME");
  if (cache.empty() && !EnvironmentFolder("HOME").empty()) cache = EnvironmentFolder("HOME") + "/.cache";
  if (cache.empty()) return {};
  mkdir(cache.c_str(), 0700);
  return PrivateFolder(cache + "/quillmark");
}

// "<who> (process N) holds the lock PATH: <advice>", the line a second
// start that finds the lock held tells.
void WriteHolder(int descriptor, const std::string& path, InstanceHolder holder) {
  if (holder.who.empty()) return;
  const std::string line = HolderLine(path, holder, static_cast<unsigned long>(getpid())) + "\n";
  // A holder that cannot write its line leaves the general one to the
  // second start.
  if (ftruncate(descriptor, 0) != 0) return;
  [[maybe_unused]] const ssize_t written = pwrite(descriptor, line.data(), line.size(), 0);
}

// The holder's line, or nothing when it wrote none (yet).
std::string ReadHolder(int descriptor) {
  char buffer[1024];
  const ssize_t got = pread(descriptor, buffer, sizeof buffer - 1, 0);
  if (got <= 0) return {};
  const std::string_view text(buffer, static_cast<size_t>(got));
  return std::string(text.substr(0, text.find('\n')));
}

}  // namespace

std::string InstanceLockFolder() { return LockFolder(); }

InstanceLockResult EnsureSingleInstance(std::string_view name, InstanceHolder holder) {
  std::string fileName(name);
  for (char& c : fileName) {
    if (c == ' ' || c == '/') c = '-';
  }
  const auto fail = [](std::string reason, bool held = false) {
    return InstanceLockResult{nullptr, held, std::move(reason)};
  };
  const std::string folder = LockFolder();
  if (folder.empty()) {
    return fail("no private folder for the lock: set XDG_RUNTIME_DIR, or HOME to a writable folder");
  }
  const std::string path = folder + fileName;
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return fail("the lock file cannot be opened: " + path);
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    std::string held = ReadHolder(descriptor);
    close(descriptor);
    if (held.empty()) held = HeldElsewhereLine(path);
    return fail(std::move(held), true);
  }
  WriteHolder(descriptor, path, holder);
  return {std::make_unique<InstanceLock>(std::make_unique<InstanceLock::Held>(descriptor)), false, {}};
}

}  // namespace quillmark
