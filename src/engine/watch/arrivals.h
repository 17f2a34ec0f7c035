#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The files that arrive in a watched folder, held until they are whole and
// a conversion takes them. Only files on their way are held: none is
// remembered once taken.
namespace quillmark {

class Arrivals {
 public:
  using Clock = std::chrono::steady_clock;

  // A file still written to is whole once `settle` passes without a change.
  explicit Arrivals(Clock::duration settle) : settle_(settle) {}

  // The file was closed after writing or moved in: whole now.
  void Written(const std::string& path);
  // The file was written to and may still be open.
  void Changing(const std::string& path, Clock::time_point now);
  // A folder arrived whose files are to be looked for.
  void FolderArrived(const std::string& folder) { folders_.push_back(folder); }

  // Counts the files still written to that have not changed since
  // `now` - settle as whole.
  void Settle(Clock::time_point now);
  // The whole files, at most `most`, in the order they became whole.
  std::vector<std::string> TakeWhole(size_t most);
  std::vector<std::string> TakeFolders();

  size_t WholeCount() const { return whole_.size() - taken_; }
  bool HasFolders() const { return !folders_.empty(); }

 private:
  const Clock::duration settle_;
  std::vector<std::string> whole_;  // from `taken_` on, waiting
  size_t taken_ = 0;
  std::unordered_set<std::string> waiting_;  // the names in whole_ not taken yet
  std::unordered_map<std::string, Clock::time_point> changing_;  // last change
  std::vector<std::string> folders_;
};

}  // namespace quillmark
