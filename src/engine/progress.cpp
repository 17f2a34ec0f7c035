/*
 * Holds workers at a gate while paused, and keeps the shared state of a conversion from Reset to
 * Stop or End.
 */
#include "engine/progress.h"

namespace quillmark {

void PauseGate::Hold() {
  const std::lock_guard guard(mutex_);
  held_ = true;
}

void PauseGate::Release() {
  {
    // Changed under the mutex, so a waiter in Pass cannot miss the notification between its test
    // and its sleep.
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
    // Cleared before the gate opens, so woken workers find it false.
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
