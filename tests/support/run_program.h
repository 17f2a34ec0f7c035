#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace quillmark::test
