#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/format_registry.h"
#include "engine/job.h"
#include "engine/settings.h"

// The conversion worker and the progress record that it shares with the
// thread that started it.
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

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

// Progress of the running worker. `lock` is the progress lock: hold it to
// read or write the fields.
struct ConversionProgress {
  std::mutex lock;
  int32_t currentIndex = 0;
  std::string currentFile;
  int64_t lastDuration = 0;  // ms of the previous file, at least 1000; 0 after a failure
  int32_t converted = 0;     // files written, or files added by an import
  bool running = false;      // the worker takes further files while set
  PauseGate pause;

  // Ready for a new worker: counts at 0, running set.
  void Reset();
  // Asks the worker to stop after the file in progress.
  void Stop();
  bool Running();
};

// Threads a job converts on: `threads` of the settings, 0 meaning one per
// core; 1 when the watermark text holds %n% or %rnd%.
int ConversionThreads(const Settings& settings);

// Converts every file of the job's input map. Several files are worked on
// at once, but names, writes, mask numbers, progress and the debug lines of
// command-line debug mode follow the map's order exactly as one thread would.
void RunConversionJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                      ConversionProgress& progress);

}  // namespace quillmark
