#include "cli/report.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/file_batch.h"
#include "platform/text.h"

namespace quillmark {
namespace {

int64_t FileBytes(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

}  // namespace

std::string JsonString(std::string_view text) {
  const std::string utf8 = IsValidUtf8(text) ? std::string(text) : Utf16ToUtf8(Utf8ToUtf16(text));
  std::string quoted = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

RunReport::RunReport(JobEvents& printed, std::string path, bool dryRun)
    : ForwardingEvents(printed), path_(std::move(path)), dryRun_(dryRun) {}

void RunReport::FileStarted(int32_t index, const std::string& path) {
  started_[index] = std::chrono::steady_clock::now();
  ForwardingEvents::FileStarted(index, path);
}

void RunReport::FileDone(const FileOutcome& outcome) {
  ForwardingEvents::FileDone(outcome);
  const auto start = started_.find(outcome.index);
  const int64_t milliseconds =
      start == started_.end()
          ? 0
          : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start->second)
                .count();
  if (start != started_.end()) started_.erase(start);
  const FileValues& file = outcome.file;
  const bool written = outcome.written && !dryRun_;
  const char* status = !outcome.written ? "\"failed\"" : dryRun_ ? "\"planned\"" : "\"converted\"";
  const std::string line = "{\"input\":" + JsonString(file.inputFile) +
                           ",\"output\":" + JsonString(outcome.written ? file.outputPath : std::string()) +
                           ",\"status\":" + status +
                           ",\"reason\":" + JsonString(outcome.reason) +
                           ",\"milliseconds\":" + std::to_string(milliseconds) +
                           ",\"bytes_in\":" + std::to_string(FileBytes(file.inputFile)) +
                           ",\"bytes_out\":" + std::to_string(written ? FileBytes(file.outputPath) : 0) +
                           "}\n";
  if (path_ == "-") {
    std::fputs(line.c_str(), stderr);
  } else {
    lines_ += line;
  }
}

bool RunReport::Finish() { return path_ == "-" || WriteFileAtomically(path_, lines_); }

}  // namespace quillmark
