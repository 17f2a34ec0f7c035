#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace quillmark {

// Runs the work on a thread of the program's pool from the moment it is
// made, or on the calling thread when none can be had; it waits for the
// work's end when it goes. The console waits for it at once, the window
// keeps its events going meanwhile.
class WorkerThread {
 public:
  explicit WorkerThread(const std::function<void()>& work);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool running_ = false;
};

// Runs the jobs handed to it, one at a time, behind the thread that hands
// them, on a thread of the program's pool that it keeps as long as it
// lives; on the handing thread when no thread can be had.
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
  bool lent_ = false;     // a pool thread runs it
  bool running_ = false;  // until the pool thread left it
};

}  // namespace quillmark
