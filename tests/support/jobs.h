#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/job/job.h"
#include "engine/job/job_events.h"
#include "engine/settings/settings.h"

namespace quillmark::test {

// The setup of a job prepared as the window prepares one, for the settings
// and an existing output folder; a test fails when a check refuses it.
JobSetup PreparedSetup(const Settings& settings, const std::string& outputFolder);

// Every event of a job as one line: "added PATH", "limit N", "started N
// PATH", "written N PATH" or "failed N PATH". Safe to read while a job runs.
class RecordedEvents : public JobEvents {
 public:
  void FileAdded(const std::string& path) override;
  void EntryLimitReached(size_t limit) override;
  void FileStarted(int32_t index, const std::string& path) override;
  void FileDone(const FileOutcome& outcome) override;

  std::vector<std::string> Lines() const;
  void Clear();

  std::vector<std::string> lines;
  std::vector<std::string> reasons;  // of the failed files
  std::vector<int64_t> milliseconds;  // of every file done, in the order done

 private:
  void Add(std::string line);
  mutable std::mutex mutex_;
};

}  // namespace quillmark::test
