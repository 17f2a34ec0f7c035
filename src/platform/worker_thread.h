#pragma once

#include <functional>
#include <thread>

namespace quillmark {

// Runs the work on a thread of its own from the moment it is made, or on
// the calling thread when no thread can be started; the thread is joined
// when this goes. The console waits for it at once, the window keeps its
// events going meanwhile.
class WorkerThread {
 public:
  explicit WorkerThread(const std::function<void()>& work);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

 private:
  std::thread thread_;
};

}  // namespace quillmark
