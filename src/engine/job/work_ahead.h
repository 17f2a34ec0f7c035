#pragma once

#include <cstddef>
#include <cstdint>

// How far the workers of a job may run ahead of its commits, as a plain
// record the scheduler keeps under its lock. Finished files wait as
// encoded bytes (or in spooled files) until their commit, each written
// ahead staying open until it is named: the rules bound the memory, the
// open files and the disk they take, and wake the committer and the
// workers in runs rather than file by file.
namespace quillmark {

struct WorkAhead {
  // Encoded files waiting beyond this many bytes narrow the window.
  static constexpr uint64_t kWaitingBudget = uint64_t{32} << 20;
  static constexpr size_t kLongestWindow = 4096;

  size_t threads = 1;
  size_t writeBatch = 1;  // files a commit sends to the disk together
  size_t openFiles = 1024;  // the files the process may open

  size_t taken = 0;      // files the workers took
  size_t committed = 0;  // files given to the committer
  size_t told = 0;       // files named, or failed, and told
  uint64_t waitingBytes = 0;  // encoded files waiting for their commit
  size_t stagedAhead = 0;     // of those, the files written ahead by the workers

  // Files a worker may run ahead of the commits when what waits is small.
  size_t Window() const { return 4 * threads; }
  // Files the workers write ahead of the commits, each open until it is
  // named: a share of the files a process may open.
  size_t MostStagedAhead() const;
  // Files the workers may take now beyond those taken: no more than they
  // may write ahead, so that the committer finds them written, and no
  // further ahead of the files told than two batches: files of one folder
  // are made and named under its lock, and workers far ahead would only
  // keep it from the naming.
  size_t Room() const;
  // The room that wakes workers waiting for some: a few files each.
  size_t ResumeRoom() const { return 2 * threads; }
  // The files, from the one the committer waits for, that it takes in one
  // go once all are ready: up to eight a worker while what waits is small
  // (waking for each would take a worker's core every file on few cores),
  // one at a time for big files, whose room lets the workers go on.
  size_t Run() const { return waitingBytes < kWaitingBudget ? 8 * threads : 1; }
};

}  // namespace quillmark
