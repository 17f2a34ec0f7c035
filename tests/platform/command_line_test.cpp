// Splitting one command-line string into parameters, as the Windows build
// reads its command line.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(CommandLineSplit, SplitsAtRunsOfSpacesAndKeepsQuotedStretches) {
  const struct {
    const char* line;
    std::vector<std::string> parameters;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"-c   -i=a.bmp  ", {"-c", "-i=a.bmp"}},
      {R"(--input="C:\My Pictures\a.bmp" -c)", {R"(--input=C:\My Pictures\a.bmp)", "-c"}},
      // A quoted folder keeps its trailing backslash; it escapes nothing.
      {R"("C:\Out put\" -c)", {R"(C:\Out put\)", "-c"}},
      // A parameter that begins with a quote ends right after the next one.
      {R"("a b"c d)", {"a b", "c", "d"}},
      {R"(x"a b"y z)", {"xa by", "z"}},
      {R"("")", {""}},
      {R"(--mask="unclosed stretch)", {"--mask=unclosed stretch"}},
      {"tab\tstays -x", {"tab\tstays", "-x"}},
      {"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5", {"\xc3\xa9t\xc3\xa9", "\xe6\x97\xa5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.parameters) << c.line;
}

TEST(CommandLineSplit, LeavesOutTheProgramPath) {
  EXPECT_EQ(AfterProgramPath(R"("C:\Program Files\Quillmark\quillmark.exe" -c -v)"), "-c -v");
  EXPECT_EQ(AfterProgramPath(R"(quillmark.exe	 -c)"), "-c");
  EXPECT_EQ(AfterProgramPath(R"(quillmark.exe)"), "");
  EXPECT_EQ(AfterProgramPath(R"("C:\un closed)"), "");
}

}  // namespace
}  // namespace quillmark
