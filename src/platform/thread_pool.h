#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

// The one way the program runs work on threads side by side, in the shape
// of libvips' thread pool (vips_threadpool_run): the pieces of a task are
// handed out one at a time under the task's lock (allocate), done side by
// side without it (work), and seen on the calling thread (progress), which
// may stop the task. The threads come from a pool kept for the life of the
// program, so that a task of a few milliseconds costs no thread starts; a
// task may run inside a piece of another. The pool's threads end when the
// program does.
namespace quillmark {

class PoolTask {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Next { Piece, Wait, End };

  struct Hooks {
    // Under the lock: the next piece into `piece`; Wait when there is none
    // yet (asked again once the task changes or a piece is done), End when
    // none will come.
    std::function<Next(size_t& piece)> allocate;
    // Under the lock, once a piece is handed out: whether progress is due.
    std::function<bool(size_t piece)> taken = {};
    // Without the lock, on one of the task's threads.
    std::function<void(size_t piece)> work;
    // Under the lock, once the piece's work is done: whether progress is
    // due. Without it, it is due after every piece.
    std::function<bool(size_t piece)> done = {};
    // On the calling thread, without the lock: when due, when the task
    // changed, by the time it last asked for, and once more at the end
    // (`last`). It returns whether the task goes on, and by when to be
    // asked again.
    struct Progress {
      bool goOn = true;
      std::optional<Clock::time_point> again = std::nullopt;
    };
    std::function<Progress(bool last)> progress = {};
  };

  explicit PoolTask(Hooks hooks) : hooks_(std::move(hooks)) {}
  PoolTask(const PoolTask&) = delete;
  PoolTask& operator=(const PoolTask&) = delete;

  // Runs the task on up to `threads` threads; the calling thread works on
  // it too when it has no progress. Returns once allocate said End (or
  // progress stopped the task) and no piece is in work. False when not one
  // thread could work on it.
  bool Run(unsigned threads);

  // Runs `change` under the task's lock, from any thread, and wakes the
  // workers that wait for a piece and the progress.
  void Change(const std::function<void()>& change);
  // Runs `read` under the task's lock and gives what it returns; wakes
  // no one.
  template <typename Read>
  auto Locked(Read read) {
    const std::lock_guard guard(mutex_);
    return read();
  }

 private:
  friend class Pool;
  // Takes pieces and works on them until the task ends; on the calling
  // thread or a pool thread.
  void Work();
  void RunProgress();
  // Under the lock: no piece will be handed out, and none is in work.
  bool Finished() const { return (ended_ || stopped_) && inWork_ == 0; }
  // Whether it still takes helpers; read under the pool's lock.
  bool Open() const { return open_; }

  Hooks hooks_;
  unsigned helpersWanted_ = 0;
  // Guarded by the pool's lock.
  unsigned helpersJoined_ = 0;
  unsigned helpersInside_ = 0;
  std::atomic<bool> open_{true};

  std::mutex mutex_;  // the task's lock: guards what follows and what the hooks share
  std::condition_variable pieceWake_;
  std::condition_variable progressWake_;
  size_t inWork_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
  bool due_ = false;
  bool changed_ = false;
};

// Runs `body` on one of the pool's threads, which it keeps until the body
// returns, for a stage that works behind its owner for a while (the disk
// writes of a job); the owner waits for the body's end before it goes.
// False, with the body not run, when no thread can be had.
bool LendPoolThread(std::function<void()> body);

}  // namespace quillmark
