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

BackgroundThread::BackgroundThread() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
  }
}

BackgroundThread::~BackgroundThread() {
  {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !job_; });
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundThread::Hand(std::function<void()> job) {
  if (!thread_.joinable()) return job();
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
    if (!job_) return;
    lock.unlock();
    job_();
    lock.lock();
    job_ = nullptr;
    wake_.notify_all();
  }
}

}  // namespace quillmark
