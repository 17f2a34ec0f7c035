#include "engine/job/work_ahead.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// How far the workers of four threads run ahead of the commits, by what
// waits: small files stay within two batches of the files told and the
// share of open files; big ones narrow the window to four files a worker,
// and the committer then takes them one by one.
TEST(WorkAhead, TheWorkersRunAheadOfTheCommitsWithinTheirRoom) {
  const struct {
    const char* name;
    size_t writeBatch, openFiles, taken, committed, told;
    uint64_t waitingBytes;
    size_t room, run;
  } cases[] = {
      {"nothing taken yet", 2048, 20000, 0, 0, 0, 0, 4096, 32},
      {"two batches ahead of the told", 2048, 20000, 4096, 4096, 0, 0, 0, 32},
      {"a batch told frees a batch", 2048, 20000, 4096, 4096, 2048, 0, 2048, 32},
      {"few open files", 2048, 64, 10, 0, 0, 0, 6, 32},
      {"one file a batch", 1, 20000, 3, 0, 0, 0, 13, 32},
      {"big files waiting", 2048, 20000, 20, 5, 5, WorkAhead::kWaitingBudget, 1, 1},
      {"beyond the window", 2048, 20000, 30, 5, 5, WorkAhead::kWaitingBudget, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkAhead ahead;
    ahead.threads = 4;
    ahead.writeBatch = c.writeBatch;
    ahead.openFiles = c.openFiles;
    ahead.taken = c.taken, ahead.committed = c.committed, ahead.told = c.told;
    ahead.waitingBytes = c.waitingBytes;
    EXPECT_EQ(ahead.Room(), c.room);
    EXPECT_EQ(ahead.Run(), c.run);
  }
  WorkAhead ahead;
  ahead.threads = 4;
  EXPECT_EQ(ahead.ResumeRoom(), 8u);
}

}  // namespace
}  // namespace quillmark
