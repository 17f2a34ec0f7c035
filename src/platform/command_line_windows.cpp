#include "platform/command_line.h"

#include <windows.h>

#include "platform/windows_path.h"

namespace quillmark {

// argv as the C runtime split it follows other rules (backslashes before a
// quote) and the ANSI code page: the system's own string is read instead.
std::vector<std::string> ProgramParameters(int, char**) {
  const std::string line = NarrowText(GetCommandLineW());
  return SplitCommandLine(AfterProgramPath(line));
}

}  // namespace quillmark
