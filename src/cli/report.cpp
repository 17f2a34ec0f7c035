/*
 * Turns each finished file into one JSON line and sends it to one of three places: standard error,
 * a temporary file that gets its name at the end, or the end of the report itself. For a report in
 * a file, Place has to come before the first FileDone, because it fills the optional that FileDone
 * then writes to. Two checks keep the report off the job's own files, one before the inputs are
 * known and one after.
 */
#include "cli/report.h"

#include <cstdio>

#include "platform/file_status.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

// Gives 0 for an empty path and also for a file whose status cannot be read.
int64_t FileBytes(const std::string& path) {
  const std::optional<FileStatus> status = path.empty() ? std::nullopt : StatusOf(path);
  return status ? static_cast<int64_t>(status->size) : 0;
}

// The folder under the name the file system knows it by, ending in "/";
// as given when it does not exist.
std::string CanonicalFolder(std::string_view folder) {
  // A bare file name has an empty folder part, which stands for the current folder here.
  const std::string canonical = CanonicalPath(folder.empty() ? std::string(".") : std::string(folder));
  return WithSeparator(canonical);
}

const char* Status(const FileOutcome& outcome, bool dryRun) {
  if (outcome.skipped) return "skipped";
  if (!outcome.written) return "failed";
  return dryRun ? "planned" : "converted";
}

}  // namespace

std::string ResolvedReportPath(const std::string& path) {
  return CanonicalFolder(FolderPart(path)) + std::string(FileNamePart(path));
}

std::string ReportTargetProblem(const std::string& path, const std::string& input, const JobSetup& setup) {
  const std::optional<FileStatus> name = NameStatusOf(path);
  if (name && name->kind != FileStatus::Kind::File) return "it is not a regular file";
  if (SameFile(path, input)) return "it is the input of the job";
  const std::string resolved = ResolvedReportPath(path);
  // Both sides are resolved and the folder ends in "/", so "/a/out2/r.png" does not count as
  // inside "/a/out/", while a report in a deeper subfolder does.
  if (resolved.starts_with(CanonicalFolder(setup.outputFolder)) &&
      EqualsIgnoreCase(PathExtension(resolved), setup.conversion)) {
    return "an output of the job may take its name";
  }
  return {};
}

std::string ReportInputProblem(const std::string& path, const InputList& inputs) {
  // Only an existing file can be an input; files of other names are not it.
  if (!PathExists(path)) return {};
  const std::string_view name = FileNamePart(path);
  for (const auto& [input, relativeFolder] : inputs.files) {
    // The names are compared first, so SameFile is asked only about inputs with the report's own
    // file name.
    if (FileNamePart(input) == name && SameFile(input, path)) return "it is an input of the job";
  }
  return {};
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = Utf8SequenceLength(text, pos);
    const auto byte = static_cast<unsigned char>(text[pos]);
    char escaped[8];
    if (length == 0) {
      std::snprintf(escaped, sizeof escaped, "\\udc%02x", byte);
      quoted += escaped;
    } else if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(byte);
    } else if (byte < 0x20) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += text.substr(pos, length);
    }
    // An invalid byte has length 0, so it must step on by one or the loop would never end.
    pos += length == 0 ? 1 : length;
  }
  return quoted + "\"";
}

RunReport::RunReport(JobEvents& printed, std::string path, bool dryRun)
    : ForwardingEvents(printed), path_(std::move(path)), dryRun_(dryRun) {}

std::string RunReport::Place(const std::string& input, JobSetup& setup, bool appended) {
  if (!ToFile()) return {};
  std::string problem = ReportTargetProblem(path_, input, setup);
  if (!problem.empty()) return problem;
  // Only one of the two optionals is filled; FileDone and Finish tell the kind of report from
  // that.
  const bool opened = appended ? appended_.emplace().Open(path_) : file_.emplace().Open(path_);
  if (!opened) return "its folder does not exist or cannot be written";
  setup.reservedFile = ResolvedReportPath(path_);
  return {};
}

std::string RunReport::ErrorLine(const std::string& problem) const {
  return "Error: Invalid report file (" + problem + "): " + path_;
}

void RunReport::FileDone(const FileOutcome& outcome) {
  ForwardingEvents::FileDone(outcome);
  const FileValues& file = outcome.file;
  const bool named = outcome.written || outcome.skipped;
  // In a dry run a file counts as written though nothing was made, so the size of an older file
  // under the output's name must not be reported.
  const bool written = outcome.written && !dryRun_;
  // A planned file's reason says what its output would replace.
  const std::string& reason = outcome.written ? outcome.collision : outcome.reason;
  const std::string line = "{\"input\":" + JsonString(file.inputFile) +
                           ",\"output\":" + JsonString(named ? file.outputPath : std::string()) +
                           ",\"status\":\"" + Status(outcome, dryRun_) + "\"" +
                           ",\"reason\":" + JsonString(reason) +
                           ",\"milliseconds\":" + std::to_string(outcome.milliseconds) +
                           ",\"bytes_in\":" + std::to_string(FileBytes(file.inputFile)) +
                           ",\"bytes_out\":" + std::to_string(written ? FileBytes(file.outputPath) : 0) +
                           ",\"colour_profile\":" + (outcome.written && file.colourProfileCarried ? "true" : "false") +
                           "}\n";
  if (appended_) {
    appended_->Append(line);
  } else if (file_) {
    file_->Append(line);
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

// Only the temporary file still needs its name; for standard error and an appended report nothing
// is left to do, and the result is true.
bool RunReport::Finish() { return !file_ || file_->Commit(); }

}  // namespace quillmark
