#include "platform/console.h"

#include <windows.h>
// Windows' macro of that name would rename the program's own function.
#undef SetConsoleTitle

#include <string>

#include "platform/text.h"

namespace quillmark {
namespace {

// Whether standard output was given at start (redirected to a file or a
// pipe, or a console the program was started in): -1 until looked at.
int outputWasGiven = -1;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool IsGiven(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

std::wstring Wide(std::string_view text) {
  const std::u16string units = Utf8ToUtf16(text);
  return {units.begin(), units.end()};
}

void WriteBytes(HANDLE handle, std::string_view bytes) {
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void PrepareStandardDescriptors() { outputWasGiven = IsGiven(GetStdHandle(STD_OUTPUT_HANDLE)) ? 1 : 0; }

// Output redirected, or the console the program was started from, is used
// as it is; otherwise the console of the program's parent, or a new one.
bool OpenConsole() {
  if (outputWasGiven < 0) PrepareStandardDescriptors();
  if (outputWasGiven == 1) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && !AllocConsole()) return false;
  const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (!IsGiven(output)) return false;
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  SetStdHandle(STD_ERROR_HANDLE, output);
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (IsGiven(input)) SetStdHandle(STD_INPUT_HANDLE, input);
  return true;
}

void SetConsoleTitle(std::string_view title) { ::SetConsoleTitleW(Wide(title).c_str()); }

// UTF-16 to a console, UTF-8 bytes to a file or a pipe.
void PrintLine(std::string_view text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsGiven(output)) return;
  if (IsConsole(output)) {
    const std::wstring line = Wide(text) + L"\r\n";
    DWORD written = 0;
    WriteConsoleW(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  WriteBytes(output, std::string(text) + "\r\n");
}

void WaitForKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsole(input)) return;
  FlushConsoleInputBuffer(input);
  INPUT_RECORD record{};
  DWORD read = 0;
  while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

// A console that takes the escape sequences the progress line draws with.
bool StandardErrorIsTerminal() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!IsGiven(error) || !GetConsoleMode(error, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace quillmark
