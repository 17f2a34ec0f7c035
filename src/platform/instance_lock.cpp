#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quillmark {

InstanceLock::~InstanceLock() { close(descriptor_); }

namespace {

// The folder that holds the lock file: $XDG_RUNTIME_DIR, or
// /tmp/quillmark-<uid>/ when that is unset.
std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/";
  const std::string folder = "/tmp/quillmark-" + std::to_string(getuid()) + "/";
  mkdir(folder.c_str(), 0700);
  return folder;
}

}  // namespace

std::unique_ptr<InstanceLock> EnsureSingleInstance(std::string_view name) {
  std::string fileName(name);
  for (char& c : fileName) {
    if (c == ' ' || c == '/') c = '-';
  }
  const std::string path = LockFolder() + fileName;
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return nullptr;
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<InstanceLock>(descriptor);
}

}  // namespace quillmark
