/*
 * Moves files from being written to, through a queue of whole ones, to the caller that takes them.
 * A name is queued once at a time, but may arrive again after it is taken. Nothing here locks, so
 * threads that share an object must.
 */
#include "engine/watch/arrivals.h"

#include <algorithm>
#include <utility>

namespace quillmark {

void Arrivals::Written(const std::string& path) {
  changing_.erase(path);
  if (waiting_.insert(path).second) whole_.push_back(path);
}

void Arrivals::Changing(const std::string& path, Clock::time_point now) {
  // A whole file written to again waits until it is whole once more.
  if (waiting_.contains(path)) return;
  changing_[path] = now;
}

void Arrivals::Settle(Clock::time_point now) {
  for (auto it = changing_.begin(); it != changing_.end();) {
    if (now - it->second < settle_) {
      ++it;
      continue;
    }
    if (waiting_.insert(it->first).second) whole_.push_back(it->first);
    it = changing_.erase(it);
  }
}

std::vector<std::string> Arrivals::TakeWhole(size_t most) {
  const size_t count = std::min(most, whole_.size() - taken_);
  std::vector<std::string> taken(whole_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                 whole_.begin() + static_cast<std::ptrdiff_t>(taken_ + count));
  taken_ += count;
  for (const std::string& path : taken) waiting_.erase(path);
  // The taken front is dropped only once the queue is used up, which spares shifting the rest:
  // five files taken by twos leave `taken_` at 2, 4, then 0.
  if (taken_ == whole_.size()) {
    whole_.clear();
    taken_ = 0;
  }
  return taken;
}

std::vector<std::string> Arrivals::TakeFolders() { return std::exchange(folders_, {}); }

}  // namespace quillmark
