#include "support/jobs.h"

#include <gtest/gtest.h>

#include "engine/job_preparation.h"

namespace quillmark::test {

JobSetup PreparedSetup(const Settings& settings, const std::string& outputFolder) {
  JobRequest request;
  request.origin = JobOrigin::Window;
  request.outputFolder = outputFolder;
  request.listedFiles = 1;
  static const FormatRegistry registry = BuildFormatRegistry();
  PreparedJob prepared = PrepareJob(settings, registry, Edition{}, request);
  EXPECT_TRUE(prepared.Ready()) << "check " << static_cast<int>(prepared.failed) << " failed";
  return std::move(prepared.setup);
}

void RecordedEvents::FileAdded(const std::string& path) { lines.push_back("added " + path); }

void RecordedEvents::FileStarted(int32_t index, const std::string& path) {
  lines.push_back("started " + std::to_string(index) + " " + path);
}

void RecordedEvents::FileDone(const FileOutcome& outcome) {
  const std::string kind = outcome.written ? "written " : "failed ";
  lines.push_back(kind + std::to_string(outcome.index) + " " + outcome.file.inputFile);
  if (!outcome.written) reasons.push_back(outcome.reason);
}

}  // namespace quillmark::test
