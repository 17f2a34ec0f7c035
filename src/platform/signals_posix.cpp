/*
 * Turns stop signals into ordinary calls on a thread: the constructor blocks them and starts a
 * watcher that collects them with sigwaitinfo, and the destructor ends the watcher and restores
 * the earlier mask.
 */
#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>

namespace quillmark {

void IgnoreWriteSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

// A thread that waits for the blocked signals.
struct StopRequests::Watcher {
  sigset_t signals{};
  sigset_t previous{};
  std::atomic<bool> ending{false};
  std::thread thread;
};

StopRequests::StopRequests(std::function<void()> onRequest)
    : onRequest_(std::move(onRequest)), watcher_(std::make_unique<Watcher>()) {
  Watcher& watcher = *watcher_;
  sigemptyset(&watcher.signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&watcher.signals, signal);
  // Blocked before the thread starts, so that the watcher inherits the mask and no signal takes
  // its default effect in between.
  pthread_sigmask(SIG_BLOCK, &watcher.signals, &watcher.previous);
  try {
    watcher.thread = std::thread([this, &watcher] {
      while (!watcher.ending) {
        if (sigwaitinfo(&watcher.signals, nullptr) > 0 && !watcher.ending) Heard();
      }
    });
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &watcher.previous, nullptr);
  }
}

StopRequests::~StopRequests() {
  Watcher& watcher = *watcher_;
  // Without a thread the constructor has already restored the mask.
  if (!watcher.thread.joinable()) return;
  // Set before the wake-up signal, so that the loop ends without calling Heard().
  watcher.ending = true;
  // One of its own signals wakes the watcher at once; it is not a request.
  pthread_kill(watcher.thread.native_handle(), SIGTERM);
  watcher.thread.join();
  pthread_sigmask(SIG_SETMASK, &watcher.previous, nullptr);
}

}  // namespace quillmark
