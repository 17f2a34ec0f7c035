#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

// Handing files from a second start of the program to the window already
// open: a socket of the user's own in the private lock folder, readable
// and writable by the owner alone, that takes connections of the same user
// only.
namespace quillmark {

// The paths one hand-over carries at the most, and their bytes.
inline constexpr size_t kMaxHandedPaths = 100'000;
inline constexpr size_t kMaxHandedBytes = size_t{16} << 20;
// The longest a hand-over takes, from its connection to its last byte, and
// the most read at once: a sender that stalls holds no other back.
inline constexpr int kHandoverMilliseconds = 2000;
inline constexpr size_t kMostHandovers = 16;

class HandoverListener {
 public:
  // Listens on the socket of the window whose lock is named `name`, in the
  // lock folder (made anew: the caller holds that lock) and calls `handed`
  // on a thread of its own with the paths of each hand-over: absolute
  // paths of files and folders that exist.
  HandoverListener(const std::string& name, std::function<void(std::vector<std::string>)> handed);
  ~HandoverListener();
  HandoverListener(const HandoverListener&) = delete;
  HandoverListener& operator=(const HandoverListener&) = delete;

  bool Listening() const { return socket_ >= 0; }

 private:
  struct Handover;
  void Accept();
  // Reads what the connection has; false once it is done with.
  bool Read(Handover& handover);
  void Hand(Handover& handover);

  std::string path_;
  std::function<void(std::vector<std::string>)> handed_;
  int socket_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// Sends the paths to the window whose lock is named `name`; false when it
// does not listen.
bool HandOverPaths(const std::string& name, const std::vector<std::string>& paths);

}  // namespace quillmark
