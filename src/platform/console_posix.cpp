/*
 * Prints lines and the terminal title to standard output and waits for a key on standard input.
 * PrepareStandardDescriptors records whether standard output was open before it fills closed
 * descriptors, and OpenConsole answers from that record, because a descriptor filled with
 * /dev/null would look open.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quillmark {

namespace {

bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

// Whether standard output was open at start: -1 until that was looked at.
int outputWasOpen = -1;

}  // namespace

void PrepareStandardDescriptors() {
  outputWasOpen = IsOpen(STDOUT_FILENO) ? 1 : 0;
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (IsOpen(descriptor)) continue;
    const int placeholder = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open takes the lowest free number, normally the closed descriptor itself; closing it then
    // would undo the filling.
    if (placeholder >= 0 && placeholder != descriptor) {
      dup2(placeholder, descriptor);
      close(placeholder);
    }
  }
}

bool OpenConsole() {
  if (outputWasOpen < 0) return IsOpen(STDOUT_FILENO);
  return outputWasOpen == 1;
}

void SetConsoleTitle(std::string_view title) {
  if (!isatty(STDOUT_FILENO)) return;
  std::string sequence = "\x1b]0;";
  sequence.append(title);
  sequence += '\a';
  std::fwrite(sequence.data(), 1, sequence.size(), stdout);
  std::fflush(stdout);
}

void PrintLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fwrite("\r\n", 1, 2, stdout);
  std::fflush(stdout);
}

void WaitForKey() {
  if (!isatty(STDIN_FILENO)) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  // Without line mode and echo, read returns after one byte, with no Enter needed and nothing
  // shown.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &key, 1);
  // Terminal settings outlast the process, so the saved ones must go back.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

bool StandardErrorIsTerminal() {
  const char* terminal = std::getenv("TERM");
  return isatty(STDERR_FILENO) == 1 && !(terminal && std::string_view(terminal) == "dumb");
}

}  // namespace quillmark
