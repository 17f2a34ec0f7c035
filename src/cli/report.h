#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/job_events.h"

// The run report of --report: one JSON object a line for every file a
// conversion took, passed on to the events the run prints with.
namespace quillmark {

class RunReport : public ForwardingEvents {
 public:
  // `path` "-" writes each line to standard error as its file is done;
  // another path gets the whole report when the run ends, replaced at once.
  // A dry run's files are "planned", with no bytes out.
  RunReport(JobEvents& printed, std::string path, bool dryRun = false);

  void FileStarted(int32_t index, const std::string& path) override;
  void FileDone(const FileOutcome& outcome) override;

  // Writes the report file; false when it cannot be written.
  bool Finish();

 private:
  std::string path_;
  const bool dryRun_;
  std::string lines_;
  std::unordered_map<int32_t, std::chrono::steady_clock::time_point> started_;
};

// The text as a JSON string, quotes included. Bytes that are not UTF-8
// stand for the characters of their values.
std::string JsonString(std::string_view text);

}  // namespace quillmark
