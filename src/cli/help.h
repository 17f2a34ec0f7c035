#pragma once

#include <string>
#include <vector>

#include "engine/settings/edition.h"

// The version and help commands.
namespace quillmark {

// The help text for the program `programName`.
std::vector<std::string> HelpLines(const std::string& programName, const Edition& edition);

void ShowVersion();
void ShowHelp(const std::string& programName, const Edition& edition);

}  // namespace quillmark
