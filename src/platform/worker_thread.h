#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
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

// Runs the jobs handed to it, one at a time, on a thread of its own that
// lives as long as it does, behind the thread that hands them; on the
// handing thread when no thread can be started.
class BackgroundThread {
 public:
  BackgroundThread();
  // Waits for the job in progress.
  ~BackgroundThread();
  BackgroundThread(const BackgroundThread&) = delete;
  BackgroundThread& operator=(const BackgroundThread&) = delete;

  // Runs the job once the one before it is done.
  void Hand(std::function<void()> job);
  // Returns once every job handed is done.
  void Wait();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void()> job_;  // the job handed and not yet done
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace quillmark
