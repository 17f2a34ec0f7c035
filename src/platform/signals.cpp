/*
 * Keeps signals from cutting the work short: write signals are ignored, and requests to end are
 * blocked and collected by one watcher thread.
 */
#include "platform/signals.h"

#include <pthread.h>

#include <system_error>

namespace quillmark {

void IgnoreWriteSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

StopRequests::StopRequests(std::function<void()> onRequest) : onRequest_(std::move(onRequest)) {
  sigemptyset(&signals_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  try {
    watcher_ = std::thread([this] { Watch(); });
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
}

StopRequests::~StopRequests() {
  if (!watcher_.joinable()) return;
  // Set before the signal is sent, so that the woken watcher leaves without calling onRequest_.
  ending_ = true;
  // One of its own signals wakes the watcher at once; it is not a request.
  pthread_kill(watcher_.native_handle(), SIGTERM);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void StopRequests::Watch() {
  while (!ending_) {
    if (sigwaitinfo(&signals_, nullptr) > 0 && !ending_) {
      received_ = true;
      // Runs on the watcher thread, so the callback must be fit to run beside the program's other
      // threads.
      onRequest_();
    }
  }
}

}  // namespace quillmark
