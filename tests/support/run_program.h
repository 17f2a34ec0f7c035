#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/temp_folder.h"

namespace quillmark::test {

struct ProgramResult {
  std::string out;
  std::string err;
  int exitCode = -1;
};

// The lines of the program's output, each of which must end with CR LF.
std::vector<std::string> OutputLines(const std::string& out);

// Variables to set, or with no value to remove, for one run.
using Environment = std::map<std::string, std::optional<std::string>>;

// Where the program's standard error goes: a pipe, or a terminal of its
// own (a pseudo-terminal the test reads).
enum class ErrorOutput { Pipe, Terminal };

// Runs the program with its own XDG_CONFIG_HOME and XDG_RUNTIME_DIR inside
// `home`, in `home` as working folder, with standard input from /dev/null.
// It has no display unless `environment` gives it one, so that no window
// of a test opens on the tester's desktop.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const TempFolder& home, const Environment& environment = {},
                         ErrorOutput errors = ErrorOutput::Pipe);

// The program running while the test goes on, as RunProgram runs it, its
// output gathered in files of `home`. Killed when it goes, if still running.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments, const TempFolder& home,
                 const Environment& environment = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void Signal(int signal);
  // The standard output so far.
  std::string Output() const;
  // Waits for the program to end.
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  std::string outPath_;
  std::string errPath_;
};

// Whether the condition comes true within `patience`, asked every few
// milliseconds.
bool Eventually(const std::function<bool()>& condition, std::chrono::seconds patience = std::chrono::seconds(60));

}  // namespace quillmark::test
