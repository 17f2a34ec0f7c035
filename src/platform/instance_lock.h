#pragma once

#include <memory>
#include <string>
#include <string_view>

// The single-instance lock: an exclusive flock on a per-user lock file named
// after the product title, in $XDG_RUNTIME_DIR or the user's cache folder.
namespace quillmark {

class InstanceLock {
 public:
  explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  int descriptor_;
};

// Takes the lock named `name`; empty when it is held by another process or
// cannot be created, in which case the program ends, silently unless it
// was asked to tell why: then `whyNot` says it.
std::unique_ptr<InstanceLock> EnsureSingleInstance(std::string_view name, std::string* whyNot = nullptr);

}  // namespace quillmark
