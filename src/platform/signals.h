#pragma once

#include <atomic>
#include <functional>
#include <memory>

// Signals while the program works.
namespace quillmark {

// A write to a closed pipe or beyond the file size limit fails (and the run
// goes on) instead of ending the program. Called once at start.
void IgnoreWriteSignals();

// Requests to end the program while it works: SIGINT, SIGTERM and SIGHUP
// on Linux; Ctrl+C, Ctrl+Break, the console closed, log-off and shutdown
// on Windows. No thread of the program is interrupted: a thread of this
// object (or the one Windows starts for the request) calls `onRequest`
// for each, so that the work can end cleanly. Made before the program
// starts any other thread, which inherit the blocked signals. When its
// thread cannot be started, the signals keep their default effect.
class StopRequests {
 public:
  explicit StopRequests(std::function<void()> onRequest);
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  bool Received() const { return received_; }

 private:
  struct Watcher;  // how the system's requests are heard

  void Heard();

  std::function<void()> onRequest_;
  std::atomic<bool> received_{false};
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace quillmark
