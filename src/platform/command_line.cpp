/*
 * Cuts a raw command line: AfterProgramPath drops the program's path, SplitCommandLine turns a
 * line into parameters.
 */
#include "platform/command_line.h"

#include <algorithm>

namespace quillmark {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> parameters;
  size_t at = 0;
  for (;;) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return parameters;
    const size_t start = at;
    // Text right after the closing quote starts a new parameter: "a b"c gives a b and c, and ""
    // gives an empty one.
    if (line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      at = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      // Here quotes only toggle: x" y"z stays one parameter, x yz.
      for (bool quoted = false; at < line.size() && (quoted || line[at] != ' '); ++at) {
        if (line[at] == '"') quoted = !quoted;
      }
    }
    std::string parameter(line.substr(start, at - start));
    std::erase(parameter, '"');
    parameters.push_back(std::move(parameter));
  }
}

std::string_view AfterProgramPath(std::string_view line) {
  size_t end = 0;
  if (line.starts_with('"')) {
    end = line.find('"', 1);
    end = end == std::string_view::npos ? line.size() : end + 1;
  } else {
    // With no blank found, npos is the largest size_t, so min yields the line's end.
    end = std::min(line.find_first_of(" \t"), line.size());
  }
  return line.substr(std::min(line.find_first_not_of(" \t", end), line.size()));
}

}  // namespace quillmark
