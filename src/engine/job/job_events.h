#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/job/job.h"

// What a job tells its front end, file by file. The engine never prints and
// never shows anything: the command line prints these as lines, the window
// posts them to its own thread.
namespace quillmark {

// How one file of a conversion ended.
struct FileOutcome {
  int32_t index = 0;  // from 1, in input-list order
  const FileValues& file;
  bool written = false;
  std::string reason;  // why it was not written
  bool skipped = false;  // not written as its output exists (JobSetup::skipExisting)
  // In a dry run, what the output would replace: "replaces an existing
  // file", "same name as an earlier file, which it would replace" or nothing.
  std::string collision;
  // From the start of the file's conversion until it was done.
  int64_t milliseconds = 0;
};

// The calls come one at a time, each from a known thread: FileAdded and
// EntryLimitReached from the thread that runs the import, in the order the
// import finds the files; FileStarted from the thread that called
// RunConversionJob, in input-list order; FileDone from the thread that
// brings a batch to the disk (a thread of the program's pool), in
// input-list order, or from the calling thread with a JobSetup::writeBatch
// of 1 or when no other thread could be had. Files are done once they are
// on the disk under their names, a batch at a time, so a file may be
// started before the one before it is done (not with a writeBatch of 1).
// A call must return quickly; it may not start another job.
class JobEvents {
 public:
  virtual ~JobEvents() = default;
  // A file went into the input list.
  virtual void FileAdded(const std::string& /*path*/) {}
  // The import stopped reading folders: it has read `limit` entries, the
  // most one import reads.
  virtual void EntryLimitReached(size_t /*limit*/) {}
  // The conversion of the file at `index` starts.
  virtual void FileStarted(int32_t /*index*/, const std::string& /*path*/) {}
  virtual void FileDone(const FileOutcome& /*outcome*/) {}
};

// Events that pass every call on to another set of events; front ends
// derive from it to add to some calls.
class ForwardingEvents : public JobEvents {
 public:
  explicit ForwardingEvents(JobEvents& next) : next_(next) {}
  void FileAdded(const std::string& path) override { next_.FileAdded(path); }
  void EntryLimitReached(size_t limit) override { next_.EntryLimitReached(limit); }
  void FileStarted(int32_t index, const std::string& path) override { next_.FileStarted(index, path); }
  void FileDone(const FileOutcome& outcome) override { next_.FileDone(outcome); }

 private:
  JobEvents& next_;
};

}  // namespace quillmark
