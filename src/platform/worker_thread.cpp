/*
 * Counts the cores open to the process and runs one piece of work on a thread that is joined on
 * destruction.
 */
#include "platform/worker_thread.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace quillmark {

unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

WorkerThread::WorkerThread(const std::function<void()>& work) {
  try {
    thread_ = std::thread(work);
  } catch (const std::system_error&) {
    // The constructor then returns only after the work is done, and thread_ stays empty, which the
    // destructor checks before joining.
    work();
  }
}

WorkerThread::~WorkerThread() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quillmark
