#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/formats/format_registry.h"
#include "engine/job/input_files.h"
#include "engine/job/job.h"
#include "engine/job/job_events.h"
#include "engine/job/job_preparation.h"
#include "engine/settings/settings.h"

// A watched folder: the pictures whose outputs are missing or outdated are
// converted, then each picture that arrives once it is whole, until the
// watch is stopped. The folder is a drop folder that strangers may write
// into: nothing is read outside it, no folder tree it holds can stop the
// watch, and a folder that goes is looked for again. The watch keeps no
// state but the outputs, so a new start converts exactly what is missing.
namespace quillmark {

struct WatchOptions {
  int interval = 0;  // seconds between looks; 0 hears of the changes where it can
  Shard shard;
  // Folders heard of at the most, below the system's own limit: past it
  // the watch looks instead.
  size_t mostWatches = SIZE_MAX;
};

// What a watch tells its front end, besides the files' own events. Called
// on the thread that runs the watch.
class WatchEvents {
 public:
  virtual ~WatchEvents() = default;
  // The watch hears of the folder's changes (`interval` 0), or looks at
  // it every `interval` seconds; `why` says why it looks where it was not
  // asked to (its file system, the system's limit of watches).
  virtual void Watching(const std::string& /*folder*/, int /*interval*/, const std::string& /*why*/) {}
  // The look at the start is done: `skipped` pictures had their outputs.
  virtual void StartLookDone(int /*skipped*/) {}
  // A picture that is not converted, and why: it leads outside the
  // folder, is no regular file, or its output is that of another picture.
  virtual void LeftAlone(const std::string& /*path*/, const std::string& /*why*/) {}
  // The watched folder went, and is looked for again; it came back.
  virtual void FolderGone(const std::string& /*folder*/) {}
  virtual void FolderBack(const std::string& /*folder*/) {}
  // The output folder went and cannot be made again: the pictures wait.
  virtual void OutputFolderMissing(const std::string& /*folder*/) {}
};

// How a watch ended.
struct WatchEnd {
  enum class Kind {
    Stopped,         // by Stop, with nothing cut short
    StoppedInBatch,  // by Stop in the middle of a batch, which a new start finishes
    Failed,          // an error ended it
  };
  Kind kind = Kind::Stopped;
  std::string error;  // why it failed
};

// Why a prepared job cannot be watched: its input is no folder, or its
// outputs would land in the watched tree as pictures it converts. Empty
// when it can.
std::string WatchRefusal(const PreparedJob& prepared, const InputList& model);

class WatchJob {
 public:
  // `model`: the accepted extensions of the job's input list. `files`
  // hears of every file converted, skipped or failed.
  WatchJob(const Settings& settings, const PreparedJob& prepared, const FormatRegistry& registry,
           const InputList& model, MaskNumbers& masks, const WatchOptions& options, JobEvents& files,
           WatchEvents& events);
  ~WatchJob();
  WatchJob(const WatchJob&) = delete;
  WatchJob& operator=(const WatchJob&) = delete;

  // Watches until stopped or an error ends it.
  WatchEnd Run();
  // Asks the watch to end once the files in progress are written. Any
  // thread may call it, also before Run.
  void Stop();

 private:
  class Loop;
  std::unique_ptr<Loop> loop_;
};

}  // namespace quillmark
