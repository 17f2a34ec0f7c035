#include "platform/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quillmark {

// The program's threads: each helps one task at a time, the one that wants
// a helper more. Kept until the program ends, then ended and joined.
class Pool {
 public:
  ~Pool() {
    {
      const std::lock_guard guard(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
  }

  // Offers the task to the helpers; the number of helpers that are free
  // for it, started as needed.
  unsigned Add(PoolTask& task) {
    unsigned free = 0;
    {
      const std::lock_guard guard(mutex_);
      tasks_.push_back(&task);
      StartFree(task.helpersWanted_);
      free = static_cast<unsigned>(std::min<size_t>(helpers_.size() - busy_ - lent_.size(), task.helpersWanted_));
    }
    wake_.notify_all();
    return free;
  }

  bool Lend(std::function<void()> body) {
    {
      const std::lock_guard guard(mutex_);
      if (!StartFree(1)) return false;
      lent_.push_back(std::move(body));
    }
    wake_.notify_all();
    return true;
  }

  // Takes the task back once no helper is inside it any more.
  void Remove(PoolTask& task) {
    std::unique_lock lock(mutex_);
    std::erase(tasks_, &task);
    left_.wait(lock, [&] { return task.helpersInside_ == 0; });
  }

 private:
  // Under the lock: starts helpers until `count` are free for new work;
  // false when not even one is.
  bool StartFree(size_t count) {
    while (helpers_.size() - busy_ - lent_.size() < count) {
      try {
        helpers_.emplace_back([this] { Help(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return helpers_.size() > busy_ + lent_.size();
  }

  // A task that still wants a helper; null when none does.
  PoolTask* Wanting() {
    for (PoolTask* task : tasks_) {
      if (task->helpersJoined_ < task->helpersWanted_ && task->Open()) return task;
    }
    return nullptr;
  }

  void Help() {
    std::unique_lock lock(mutex_);
    while (true) {
      // The task found is the one taken: a second look might find none.
      PoolTask* task = nullptr;
      wake_.wait(lock, [&] { return quit_ || !lent_.empty() || (task = Wanting()) != nullptr; });
      if (quit_) return;
      if (!lent_.empty()) {
        const std::function<void()> body = std::move(lent_.front());
        lent_.erase(lent_.begin());
        ++busy_;
        lock.unlock();
        body();
        lock.lock();
        --busy_;
        continue;
      }
      ++task->helpersJoined_;
      ++task->helpersInside_;
      ++busy_;
      lock.unlock();
      task->Work();
      lock.lock();
      --task->helpersInside_;
      --busy_;
      left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;
  std::vector<PoolTask*> tasks_;
  std::vector<std::thread> helpers_;
  std::vector<std::function<void()>> lent_;  // bodies waiting for a thread
  size_t busy_ = 0;
  bool quit_ = false;
};

namespace {

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

bool LendPoolThread(std::function<void()> body) { return ThePool().Lend(std::move(body)); }

bool PoolTask::Run(unsigned threads) {
  threads = std::max(threads, 1u);
  const bool progress = static_cast<bool>(hooks_.progress);
  helpersWanted_ = progress ? threads : threads - 1;
  Pool& pool = ThePool();
  const unsigned helpers = helpersWanted_ > 0 ? pool.Add(*this) : 0;
  if (progress && helpers == 0) {
    Change([this] { stopped_ = true; });
    pool.Remove(*this);
    return false;
  }
  if (progress) {
    RunProgress();
  } else {
    Work();
  }
  if (helpersWanted_ > 0) pool.Remove(*this);
  return true;
}

void PoolTask::Change(const std::function<void()>& change) {
  {
    const std::lock_guard guard(mutex_);
    change();
    changed_ = true;
    if (stopped_ || ended_) open_ = false;
  }
  pieceWake_.notify_all();
  progressWake_.notify_one();
}

void PoolTask::Work() {
  std::unique_lock lock(mutex_);
  while (!ended_ && !stopped_) {
    size_t piece = 0;
    const Next next = hooks_.allocate(piece);
    if (next == Next::End) {
      ended_ = true;
      open_ = false;
      pieceWake_.notify_all();
      break;
    }
    if (next == Next::Wait) {
      pieceWake_.wait(lock);
      continue;
    }
    ++inWork_;
    if (hooks_.taken && hooks_.taken(piece)) {
      due_ = true;
      progressWake_.notify_one();
    }
    lock.unlock();
    hooks_.work(piece);
    lock.lock();
    --inWork_;
    if (!hooks_.done || hooks_.done(piece)) due_ = true;
    if (due_ || Finished()) progressWake_.notify_one();
  }
  if (Finished()) progressWake_.notify_one();
}

void PoolTask::RunProgress() {
  std::unique_lock lock(mutex_);
  std::optional<Clock::time_point> again;
  const auto woken = [this] { return due_ || changed_ || Finished(); };
  while (true) {
    if (again) {
      progressWake_.wait_until(lock, *again, woken);
    } else {
      progressWake_.wait(lock, woken);
    }
    // Once more after the last piece: what it made is seen too.
    const bool finished = Finished();
    due_ = changed_ = false;
    lock.unlock();
    const Hooks::Progress seen = hooks_.progress(finished);
    lock.lock();
    again = seen.again;
    if (!seen.goOn && !stopped_) {
      stopped_ = true;
      open_ = false;
      pieceWake_.notify_all();
    }
    if (finished) return;
  }
}

}  // namespace quillmark
