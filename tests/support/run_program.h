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

// Runs the program with its own XDG_CONFIG_HOME and XDG_RUNTIME_DIR inside
// `home`, in `home` as working folder, with standard input from /dev/null.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const TempFolder& home);

}  // namespace quillmark::test
