#pragma once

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

// Runs the program with its own XDG_CONFIG_HOME and XDG_RUNTIME_DIR inside
// `home`, in `home` as working folder, with standard input from /dev/null.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const TempFolder& home);

}  // namespace quillmark::test
