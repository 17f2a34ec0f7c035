/*
 * One mutex guards the gate's state, and two condition variables split its waiters: a release
 * wakes those held at the gate, the end of a writing wakes those awaiting quiet.
 */
#include "engine/job/progress.h"

namespace quillmark {

void PauseGate::Hold() {
  // Set under the mutex, so a Writing is either counted before the hold, where AwaitQuiet sees it,
  // or waits for the release.
  const std::lock_guard guard(mutex_);
  held_ = true;
}

void PauseGate::Release() {
  {
    // Without the mutex, a waiter between its test and its sleep could miss the wake-up.
    const std::lock_guard guard(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

void PauseGate::Pass() {
  if (!held_) return;
  std::unique_lock guard(mutex_);
  released_.wait(guard, [this] { return !held_.load(); });
}

void PauseGate::AwaitQuiet() {
  std::unique_lock guard(mutex_);
  quiet_.wait(guard, [this] { return writing_ == 0; });
}

PauseGate::Writing::Writing(PauseGate& gate) : gate_(gate) {
  std::unique_lock guard(gate.mutex_);
  gate.released_.wait(guard, [&] { return !gate.held_.load(); });
  ++gate.writing_;
}

PauseGate::Writing::~Writing() {
  {
    const std::lock_guard guard(gate_.mutex_);
    --gate_.writing_;
  }
  gate_.quiet_.notify_all();
}

void ConversionProgress::Reset() {
  const std::lock_guard guard(lock);
  currentIndex = 0;
  currentFile.clear();
  lastDuration = 0;
  added = 0;
  converted = 0;
  skipped = 0;
  running = true;
  ended = false;
}

void ConversionProgress::Stop() {
  {
    const std::lock_guard guard(lock);
    running = false;
  }
  pause.Release();
}

bool ConversionProgress::Running() { return running; }

void ConversionProgress::End() {
  const std::lock_guard guard(lock);
  running = false;
  ended = true;
}

bool ConversionProgress::Ended() {
  const std::lock_guard guard(lock);
  return ended;
}

}  // namespace quillmark
