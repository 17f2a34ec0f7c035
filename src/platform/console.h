#pragma once

#include <string_view>

// The console of the command-line mode: the process's standard output.
namespace quillmark {

// True when standard output is open, so lines can be printed.
bool OpenConsole();
// Sets the terminal title when standard output is a terminal.
void SetConsoleTitle(std::string_view title);
// Writes the text as UTF-8 followed by CR LF.
void PrintLine(std::string_view text);
// Waits for one key when standard input is a terminal; returns at once
// otherwise, so scripts never hang.
void WaitForKey();

}  // namespace quillmark
