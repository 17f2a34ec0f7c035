#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/held_folder.h"

// The rules of a watch, as plain records: when whole files make a batch,
// which files a look takes, which it leaves as they failed, and how long a
// watched folder that went may stay gone. Each is told the time; none
// reads a clock, starts a thread or touches a file.
namespace quillmark {

using WatchClock = std::chrono::steady_clock;

// Whole files wait a moment for others to join them, so that a burst is
// converted in large batches on every core.
class BatchGate {
 public:
  static constexpr auto kGather = std::chrono::milliseconds(20);  // quiet after the last one
  static constexpr auto kLongestGather = std::chrono::seconds(1);  // while they keep coming
  static constexpr size_t kBatchFiles = 4096;

  // A file became whole.
  void Arrived(WatchClock::time_point now) { lastArrival_ = now; }
  // Whether the `waiting` whole files go now: none came for a moment, the
  // first has waited long enough, or they fill a batch. The batch is taken
  // when it says so.
  bool Ready(size_t waiting, WatchClock::time_point now);

 private:
  WatchClock::time_point lastArrival_{};
  std::optional<WatchClock::time_point> gatherStart_;
};

// The files left alone as they were: those that failed, or that lead
// outside the watched folder. No look takes one again until it changes.
class Remembered {
 public:
  // Beyond this many, the oldest are forgotten and tried again.
  static constexpr size_t kMost = 65'536;

  void Add(const std::string& path, const FileStatus& status);
  void Forget(const std::string& path) { stamps_.erase(path); }
  bool Unchanged(const std::string& path, const FileStatus& status) const;

 private:
  std::unordered_map<std::string, FileStatus> stamps_;
};

// Which files a look at an interval takes: those that have not changed
// since the look before, by what they were then, never by the clock, which
// another machine's file may well be ahead of. At the first look a file
// last changed before the period counts as unchanged.
class LookSettling {
 public:
  explicit LookSettling(std::chrono::nanoseconds period) : period_(period.count()) {}

  // Whether the file, as it stands at a look begun at `lookStarted`
  // (nanoseconds since 1970), is taken; one that is not waits for the
  // next look.
  bool Settled(const std::string& path, const FileStatus& status, int64_t lookStarted);
  // Ends the look: files not seen in it are no longer waited for.
  void EndLook(int64_t lookStarted);

 private:
  struct Waiting {
    FileStatus status;
    int64_t seen;  // the look that saw it so
  };
  const int64_t period_;
  std::optional<int64_t> lastLook_;
  std::unordered_map<std::string, Waiting> waiting_;
};

// A watched folder that went (moved away, removed): looked for again until
// a folder stands at its name, as long as the patience lasts.
class FolderLoss {
 public:
  static constexpr auto kPatience = std::chrono::seconds(60);
  static constexpr auto kLookAgain = std::chrono::seconds(1);

  void Lost(WatchClock::time_point now) { since_ = now; }
  void Back() { since_.reset(); }
  bool Gone() const { return since_.has_value(); }
  // Whether it has been gone for longer than the watch waits.
  bool PatienceSpent(WatchClock::time_point now) const { return since_ && now - *since_ > kPatience; }

 private:
  std::optional<WatchClock::time_point> since_;
};

}  // namespace quillmark
