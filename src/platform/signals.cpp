#include "platform/signals.h"

#include <pthread.h>

#include <ctime>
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
  ending_ = true;
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void StopRequests::Watch() {
  // Looks for the end of the work a few times a second.
  const timespec wait{0, 100'000'000};
  while (!ending_) {
    if (sigtimedwait(&signals_, nullptr, &wait) > 0) {
      received_ = true;
      onRequest_();
    }
  }
}

}  // namespace quillmark
