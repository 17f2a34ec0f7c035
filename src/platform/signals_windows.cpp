#include "platform/signals.h"

#include <windows.h>

#include <atomic>

namespace quillmark {

// Writes to a closed pipe fail on Windows without ending the program.
void IgnoreWriteSignals() {}

// The requests Windows hands to the handler, on a thread of its own. For
// the console closed, log-off and shutdown the process ends once the
// handler returns: it waits, a little less than Windows allows, for the
// work to end cleanly first.
struct StopRequests::Watcher {
  static inline std::atomic<StopRequests*> current{nullptr};
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  static BOOL WINAPI Handle(DWORD request) {
    StopRequests* requests = current.load();
    if (!requests) return FALSE;
    const HANDLE ended = requests->watcher_->ended;
    requests->Heard();
    const bool ending = request == CTRL_CLOSE_EVENT || request == CTRL_LOGOFF_EVENT || request == CTRL_SHUTDOWN_EVENT;
    constexpr DWORD kGrace = 4500;
    if (ending && ended) WaitForSingleObject(ended, kGrace);
    return TRUE;
  }
};

StopRequests::StopRequests(std::function<void()> onRequest)
    : onRequest_(std::move(onRequest)), watcher_(std::make_unique<Watcher>()) {
  Watcher::current = this;
  SetConsoleCtrlHandler(Watcher::Handle, TRUE);
}

// The event stays open: a handler that Windows started may still wait on
// it as the program ends.
StopRequests::~StopRequests() {
  if (watcher_->ended) SetEvent(watcher_->ended);
  SetConsoleCtrlHandler(Watcher::Handle, FALSE);
  Watcher::current = nullptr;
}

}  // namespace quillmark
