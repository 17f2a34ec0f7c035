#include "platform/worker_thread.h"

#include "platform/thread_pool.h"

namespace quillmark {

WorkerThread::WorkerThread(const std::function<void()>& work) {
  running_ = true;
  const bool lent = LendPoolThread([this, work] {
    work();
    const std::lock_guard guard(mutex_);
    running_ = false;
    ended_.notify_all();
  });
  if (lent) return;
  running_ = false;
  work();
}

WorkerThread::~WorkerThread() {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return !running_; });
}

BackgroundThread::BackgroundThread() {
  running_ = true;
  lent_ = LendPoolThread([this] { Run(); });
  if (!lent_) running_ = false;
}

BackgroundThread::~BackgroundThread() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return !job_; });
  quit_ = true;
  wake_.notify_all();
  wake_.wait(lock, [this] { return !running_; });
}

void BackgroundThread::Hand(std::function<void()> job) {
  if (!lent_) return job();
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return !job_; });
  job_ = std::move(job);
  wake_.notify_all();
}

void BackgroundThread::Wait() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return !job_; });
}

void BackgroundThread::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return job_ || quit_; });
    if (!job_) {
      running_ = false;
      wake_.notify_all();
      return;
    }
    lock.unlock();
    job_();
    lock.lock();
    job_ = nullptr;
    wake_.notify_all();
  }
}

}  // namespace quillmark
