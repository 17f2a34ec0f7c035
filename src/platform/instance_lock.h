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

// The lock of this instance, or why there is none: another process holds
// it (a second instance, which ends silently unless asked to tell why), or
// it cannot be had at all (no private folder for it, no file there), which
// is a failure.
struct InstanceLockResult {
  std::unique_ptr<InstanceLock> lock;
  bool heldElsewhere = false;
  std::string whyNot;
};

InstanceLockResult EnsureSingleInstance(std::string_view name);

// The private folder the locks are in, ending in "/"; empty when none can
// be had.
std::string InstanceLockFolder();

}  // namespace quillmark
