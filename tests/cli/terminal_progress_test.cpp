/*
 * Checks the text of the progress line: the rate comes from the first count and the time passed,
 * and no time left is given while nothing is done.
 */
#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

using std::chrono::milliseconds;

TEST(TerminalProgress, TheLineSaysDoneFailedRateAndTimeLeft) {
  EXPECT_EQ(ProgressLine(0, 10, 0, milliseconds(0)), "Converted 0 of 10, 0.0 files/s");
  EXPECT_EQ(ProgressLine(5, 10, 1, milliseconds(1000)), "Converted 5 of 10, 1 failed, 5.0 files/s, 00:00:01 left");
  EXPECT_EQ(ProgressLine(100, 100, 0, milliseconds(4000)), "Converted 100 of 100, 25.0 files/s, 00:00:00 left");
  // 7200 files left at 1.0 a second make two hours.
  EXPECT_EQ(ProgressLine(1, 7201, 0, milliseconds(1000)), "Converted 1 of 7201, 1.0 files/s, 02:00:00 left");
}

}  // namespace
}  // namespace quillmark
