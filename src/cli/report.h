#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/job/job.h"
#include "engine/job/job_events.h"
#include "platform/file_batch.h"

// The run report of --report: one JSON object a line for every file a
// conversion took, passed on to the events the run prints with.
namespace quillmark {

class RunReport : public ForwardingEvents {
 public:
  // `path` "-" writes each line to standard error as its file is done;
  // another path gets each line in a temporary file beside it as its file
  // is done, and its name when the run ends. A dry run's files are
  // "planned", with no bytes out.
  RunReport(JobEvents& printed, std::string path, bool dryRun = false);

  // Settles where the report goes before a file is read: not over
  // anything the job reads or writes, and into a folder it can write; its
  // file is made then (a temporary one, or with `appended` the report
  // itself, which gets each line at its end as its file is done, for a run
  // that never ends by itself). Outputs never take its name. Empty when it
  // can go there, otherwise why not.
  std::string Place(const std::string& input, JobSetup& setup, bool appended = false);
  // The error line of a report that cannot go where it was asked to.
  std::string ErrorLine(const std::string& problem) const;

  void FileDone(const FileOutcome& outcome) override;

  // Gives the report its name; false when it cannot be written.
  bool Finish();

  const std::string& Path() const { return path_; }
  // False for "-", standard error.
  bool ToFile() const { return path_ != "-"; }

 private:
  std::string path_;
  const bool dryRun_;
  std::optional<StreamedFile> file_;
  std::optional<AppendedFile> appended_;
};

// Why the report cannot go to `path`, found before the job reads a file:
// something other than a regular file stands there (a folder, a link, a
// FIFO, a device), it is the job's input, or it lies in the output folder
// under the output format's extension, where an output may take its name.
// Empty when it can.
std::string ReportTargetProblem(const std::string& path, const std::string& input, const JobSetup& setup);

// Why the report cannot go to `path` once the job's files are known: it is
// one of them. Empty when it can.
std::string ReportInputProblem(const std::string& path, const InputList& inputs);

// The report under its full name, its folder resolved, as outputs are
// compared with it.
std::string ResolvedReportPath(const std::string& path);

// The text as a JSON string, quotes included. Each byte that is not part
// of valid UTF-8 is written as the escape \udcXX of its value XX, which a
// reader that decodes file names with surrogate escapes turns back into
// the byte.
std::string JsonString(std::string_view text);

}  // namespace quillmark
