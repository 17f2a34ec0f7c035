#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's parameters as its system gives them.
namespace quillmark {

// The parameters, the program's own path left out: argv's on Linux; on
// Windows the one command-line string the system keeps, split as
// SplitCommandLine does, in UTF-8.
std::vector<std::string> ProgramParameters(int argc, char** argv);
// Runs of spaces part the parameters. One that begins with a double quote
// ends right after the next; in any other a double quote opens a stretch
// to the next one whose spaces part nothing. Every double quote is then
// removed; a backslash is an ordinary character.
std::vector<std::string> SplitCommandLine(std::string_view line);
// What follows the program's own path at the start of a Windows command
// line, and the spaces and tabs after it: the path runs to the next double
// quote when it begins with one, else to the first space or tab.
std::string_view AfterProgramPath(std::string_view line);

}  // namespace quillmark
