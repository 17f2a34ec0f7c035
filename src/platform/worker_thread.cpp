#include "platform/worker_thread.h"

#include <system_error>

namespace quillmark {

WorkerThread::WorkerThread(const std::function<void()>& work) {
  try {
    thread_ = std::thread(work);
  } catch (const std::system_error&) {
    work();
  }
}

WorkerThread::~WorkerThread() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quillmark
