#include "platform/console.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// Output redirected to a file takes UTF-8 bytes and CR LF, as a console
// would take UTF-16; a file is no terminal for the progress line.
TEST(ConsoleOnWindows, RedirectedLinesAreUtf8) {
  const test::TempFolder folder;
  const std::string path = folder / "out.txt";
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE), error = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  SetStdHandle(STD_ERROR_HANDLE, file);
  PrepareStandardDescriptors();
  EXPECT_TRUE(OpenConsole());
  PrintLine("\xC3\xA9t\xC3\xA9 \xE4\xBE\x8B");
  EXPECT_FALSE(StandardErrorIsTerminal());
  WaitForKey();  // returns at once: standard input is no console here
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  SetStdHandle(STD_ERROR_HANDLE, error);
  CloseHandle(file);
  EXPECT_EQ(test::ReadFile(path), "\xC3\xA9t\xC3\xA9 \xE4\xBE\x8B\r\n");
}

}  // namespace
}  // namespace quillmark
