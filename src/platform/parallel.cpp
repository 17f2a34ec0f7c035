#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quillmark {
namespace {

// One call of ParallelFor: its parts are taken one at a time by whoever
// works on it.
struct Task {
  size_t parts = 0;
  const std::function<void(size_t)>* part = nullptr;
  unsigned helpersWanted = 0;
  unsigned helpersJoined = 0;  // guarded by the pool's lock
  unsigned helpersInside = 0;  // guarded by the pool's lock
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};

  // Takes parts until none is left.
  void Work() {
    for (size_t i; (i = next++) < parts;) {
      (*part)(i);
      ++done;
    }
  }
};

class Pool {
 public:
  void Run(size_t parts, unsigned threads, const std::function<void(size_t)>& part) {
    Task task;
    task.parts = parts;
    task.part = &part;
    task.helpersWanted = static_cast<unsigned>(std::min<size_t>(threads, parts)) - 1;
    {
      const std::lock_guard guard(mutex_);
      tasks_.push_back(&task);
      StartHelpers(task.helpersWanted);
    }
    wake_.notify_all();
    task.Work();
    std::unique_lock lock(mutex_);
    // No helper may still hold the task when it goes.
    std::erase(tasks_, &task);
    finished_.wait(lock, [&] { return task.done == parts && task.helpersInside == 0; });
  }

 private:
  // Keeps at least `count` helpers, as many as can be started.
  void StartHelpers(unsigned count) {
    while (helpers_.size() < count) {
      try {
        helpers_.emplace_back([this] { Help(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  // A task that still has parts and wants a helper more; null when none.
  Task* Wanting() {
    for (Task* task : tasks_) {
      if (task->helpersJoined < task->helpersWanted && task->next < task->parts) return task;
    }
    return nullptr;
  }

  void Help() {
    std::unique_lock lock(mutex_);
    while (true) {
      // The task found is the one taken: its parts are taken without the
      // lock, so a second look may find none left.
      Task* task = nullptr;
      wake_.wait(lock, [&] { return (task = Wanting()) != nullptr; });
      ++task->helpersJoined;
      ++task->helpersInside;
      lock.unlock();
      task->Work();
      lock.lock();
      --task->helpersInside;
      finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<Task*> tasks_;
  std::vector<std::thread> helpers_;  // never joined: they live as long as the process
};

// Never destroyed: helpers wait on it until the process ends.
Pool& ThePool() {
  static Pool* const pool = new Pool;
  return *pool;
}

}  // namespace

void ParallelFor(size_t parts, unsigned threads, const std::function<void(size_t)>& part) {
  if (threads <= 1 || parts <= 1) {
    for (size_t i = 0; i < parts; ++i) part(i);
    return;
  }
  ThePool().Run(parts, threads, part);
}

}  // namespace quillmark
