#pragma once

#include <string_view>

// The console of the command-line mode: the process's standard output.
namespace quillmark {

// Puts /dev/null on each of descriptors 0 to 2 that is closed, so that no
// file the program opens later takes its place, and remembers whether
// standard output was open. The program's first call, before it opens
// anything.
void PrepareStandardDescriptors();
// True when standard output was open when the program started, so lines
// can be printed.
bool OpenConsole();
// Sets the terminal title when standard output is a terminal.
void SetConsoleTitle(std::string_view title);
// Writes the text as UTF-8 followed by CR LF.
void PrintLine(std::string_view text);
// Waits for one key when standard input is a terminal; returns at once
// otherwise, so scripts never hang.
void WaitForKey();
// Whether standard error is a terminal (of a kind that draws a line anew).
bool StandardErrorIsTerminal();

}  // namespace quillmark
