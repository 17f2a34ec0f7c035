/*
 * Prepares a job setup for tests and records a job's events as text, with one mutex guarding the
 * three lists while events arrive and tests call Lines or Clear.
 */
#include "support/jobs.h"

#include <gtest/gtest.h>

#include "engine/job/job_preparation.h"

namespace quillmark::test {

JobSetup PreparedSetup(const Settings& settings, const std::string& outputFolder) {
  JobRequest request;
  request.origin = JobOrigin::Window;
  request.outputFolder = outputFolder;
  request.listedFiles = 1;
  // Built on the first call and shared by later ones.
  static const FormatRegistry registry = BuildFormatRegistry();
  PreparedJob prepared = PrepareJob(settings, registry, Edition{}, request);
  // A failed expectation does not stop here, so the setup is returned even then.
  EXPECT_TRUE(prepared.Ready()) << "check " << static_cast<int>(prepared.failed) << " failed";
  return std::move(prepared.setup);
}

void RecordedEvents::Add(std::string line) {
  const std::lock_guard guard(mutex_);
  lines.push_back(std::move(line));
}

void RecordedEvents::Clear() {
  const std::lock_guard guard(mutex_);
  lines.clear();
  reasons.clear();
  milliseconds.clear();
}

std::vector<std::string> RecordedEvents::Lines() const {
  const std::lock_guard guard(mutex_);
  return lines;
}

void RecordedEvents::FileAdded(const std::string& path) { Add("added " + path); }

void RecordedEvents::EntryLimitReached(size_t limit) { Add("limit " + std::to_string(limit)); }

void RecordedEvents::FileStarted(int32_t index, const std::string& path) {
  Add("started " + std::to_string(index) + " " + path);
}

void RecordedEvents::FileDone(const FileOutcome& outcome) {
  const std::string kind = outcome.written ? "written " : "failed ";
  Add(kind + std::to_string(outcome.index) + " " + outcome.file.inputFile);
  // Add has released the mutex, which is not recursive, so it can be taken again here. Failed
  // files alone give a reason, so reasons and milliseconds do not share indexes.
  const std::lock_guard guard(mutex_);
  if (!outcome.written) reasons.push_back(outcome.reason);
  milliseconds.push_back(outcome.milliseconds);
}

}  // namespace quillmark::test
