#pragma once

// What the tests of command-line runs share: the program run in a home of
// its own, and pictures written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/run_program.h"

namespace quillmark::test {

// The lines after the four-line banner.
inline std::vector<std::string> StatusLines(const std::string& out) {
  std::vector<std::string> lines = OutputLines(out);
  lines.erase(lines.begin(), lines.begin() + std::min<size_t>(4, lines.size()));
  return lines;
}

class CommandLineRun : public ::testing::Test {
 protected:
  ProgramResult Run(std::vector<std::string> arguments) {
    return RunProgram(QUILLMARK_EXE, arguments, home);
  }
  std::string Picture(const std::string& name, bool broken = false) {
    const std::string bytes = RandomBmp(12, 8, 3);
    return Write(name, broken ? bytes.substr(0, bytes.size() / 2) : bytes);
  }
  std::string Write(const std::string& name, const std::string& content) {
    return home.Write(name, content);
  }
  std::vector<std::string> Outputs(const std::string& folder) const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home / folder)) {
      if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), home / folder).string());
    }
    std::ranges::sort(files);
    return files;
  }
  std::string Out() {
    std::filesystem::create_directories(home / "out");
    return home / "out";
  }

  TempFolder home;
};

// Every file below the folder and its bytes, by its path below it.
inline std::map<std::string, std::string> FolderContent(const std::string& folder) {
  std::map<std::string, std::string> content;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      content[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    }
  }
  return content;
}

}  // namespace quillmark::test
