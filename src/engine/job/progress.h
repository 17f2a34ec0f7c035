#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

// The progress record that a worker (an import, an export, a conversion)
// shares with the thread that started it, and the gate that holds the
// worker still. The starter resets the progress, runs the worker on a
// thread of its own and reads the progress, stops or holds the worker from
// its thread; the worker ends the progress when it returns.
namespace quillmark {

// Holds a worker still at its next checkpoint (between files and between
// the steps of a conversion) until it is released. Never suspends a thread
// at an arbitrary point, so the worker holds no lock while it waits.
class PauseGate {
 public:
  void Hold();
  void Release();
  // Returns at once unless the gate is held.
  void Pass();
  // After Hold: returns once no writing (see Writing) is under way, so
  // that nothing reaches the disk until the gate is released.
  void AwaitQuiet();

  // Writing to the disk, from a pass of the gate to its end; a held gate
  // waits for it.
  class Writing {
   public:
    explicit Writing(PauseGate& gate);
    ~Writing();
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

   private:
    PauseGate& gate_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::condition_variable quiet_;
  int writing_ = 0;  // guarded by mutex_
  // Read without the lock by Pass(), which runs many times per file.
  std::atomic<bool> held_{false};
};

// Progress of the running worker. `lock` is the progress lock: hold it to
// read or write the fields.
struct ConversionProgress {
  std::mutex lock;
  int32_t currentIndex = 0;  // the file taken last, from 1; an import's entries read
  std::string currentFile;
  int64_t lastDuration = 0;  // ms of the previous file, at least 1000; 0 after a failure
  int32_t added = 0;         // files an import added, paths an export saved
  int32_t converted = 0;     // files a conversion wrote
  int32_t skipped = 0;       // files it left alone, their outputs existing
  // The worker takes further files while set; read without the lock by
  // the workers of a conversion, which ask before every file.
  std::atomic<bool> running{false};
  bool ended = false;        // the worker has returned
  PauseGate pause;

  // Ready for a new worker: counts at 0, running set, not ended.
  void Reset();
  // Asks the worker to stop after the file in progress, and lets a held
  // worker go on so that it can.
  void Stop();
  bool Running();
  // Called by the worker as it returns: not running, ended.
  void End();
  bool Ended();
};

}  // namespace quillmark
