/*
 * Copies argv without its first entry; an argc of 0 gives nothing.
 */
#include "platform/command_line.h"

namespace quillmark {

std::vector<std::string> ProgramParameters(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace quillmark
