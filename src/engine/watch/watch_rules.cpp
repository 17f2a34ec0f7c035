/*
 * Decides from the times and file stamps it is handed when gathered files go and which files a
 * look takes. Settled compares a file with its stamp from the look before. Every call within one
 * look must pass the same start time, as EndLook drops entries bearing another.
 */
#include "engine/watch/watch_rules.h"

namespace quillmark {

bool BatchGate::Ready(size_t waiting, WatchClock::time_point now) {
  if (waiting == 0) {
    gatherStart_.reset();
    return false;
  }
  if (!gatherStart_) gatherStart_ = now;
  const bool ready = now - lastArrival_ >= kGather || now - *gatherStart_ >= kLongestGather || waiting >= kBatchFiles;
  if (ready) gatherStart_.reset();
  return ready;
}

void Remembered::Add(const std::string& path, const FileStatus& status) {
  if (stamps_.size() >= kMost && !stamps_.contains(path)) stamps_.erase(stamps_.begin());
  stamps_[path] = status;
}

bool Remembered::Unchanged(const std::string& path, const FileStatus& status) const {
  const auto found = stamps_.find(path);
  return found != stamps_.end() && found->second == status;
}

bool LookSettling::Settled(const std::string& path, const FileStatus& status, int64_t lookStarted) {
  const auto found = waiting_.find(path);
  if (found != waiting_.end() && found->second.status == status) {
    waiting_.erase(found);
    return true;
  }
  // With a period of 5 s, a first look at 100 s takes a file modified at 94 s and holds back one
  // modified at 96 s.
  const int64_t quietSince = lastLook_.value_or(lookStarted - period_);
  if (found == waiting_.end() && status.modified < quietSince) return true;
  waiting_[path] = {status, lookStarted};
  return false;
}

void LookSettling::EndLook(int64_t lookStarted) {
  std::erase_if(waiting_, [lookStarted](const auto& entry) { return entry.second.seen != lookStarted; });
  lastLook_ = lookStarted;
}

}  // namespace quillmark
