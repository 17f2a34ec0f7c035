#pragma once

#include <memory>
#include <string>
#include <string_view>

// The single-instance lock, named after the product title: on Linux an
// exclusive flock on a per-user lock file in $XDG_RUNTIME_DIR or the
// user's cache folder, on Windows a named mutex of the user's session.
namespace quillmark {

class InstanceLock {
 public:
  struct Held;  // what the system holds for it
  explicit InstanceLock(std::unique_ptr<Held> held);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  std::unique_ptr<Held> held_;
};

// The lock of this instance, or why there is none: another process holds
// it (a second instance, which ends silently unless asked to tell why), or
// it cannot be had at all (no private folder for it, no file there), which
// is a failure.
struct InstanceLockResult {
  std::unique_ptr<InstanceLock> lock;
  bool heldElsewhere = false;
  std::string whyNot;  // held elsewhere: what the holder wrote of itself
};

// Who takes the lock, written into the lock file for a second start to
// read: "the window" and what to do about it, "close it, then run again".
struct InstanceHolder {
  std::string_view who;
  std::string_view advice;
};

InstanceLockResult EnsureSingleInstance(std::string_view name, InstanceHolder holder = {});

// The line the holder leaves for a second start: "<who> (process N) holds
// the lock WHERE: <advice>"; and what a second start says when it finds
// none.
std::string HolderLine(const std::string& where, InstanceHolder holder, unsigned long process);
std::string HeldElsewhereLine(const std::string& where);

// The private folder the locks are in on Linux, ending in "/"; empty when
// none can be had.
std::string InstanceLockFolder();

}  // namespace quillmark
