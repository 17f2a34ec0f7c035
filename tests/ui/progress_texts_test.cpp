#include "ui/main/progress_texts.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(ProgressTexts, ShortenMiddleKeepsBothEnds) {
  const std::string long40 = std::string(30, 'a') + std::string(30, 'b');
  const struct {
    std::string text;
    int n;
    std::string expected;
  } cases[] = {
      {long40, 40, std::string(18, 'a') + "..." + std::string(18, 'b')},
      {"short", 40, "short"},
      {"", 3, ""},
      {"abcdefgh", 8, "abcdefgh"},     // no longer than n
      {"abcdefghi", 8, "ab...hi"},     // (8 - 3) / 2 = 2 each side
      {"a\xF0\x9F\x98\x80" "cdefgh", 8, "a...gh"},  // a character of two units is not cut in half
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenMiddle(c.text, c.n), c.expected) << c.text;
}

TEST(ProgressTexts, DurationsAndTheEstimate) {
  const struct {
    int64_t milliseconds;
    const char* text;
  } durations[] = {{0, "00:00:00"},          {999, "00:00:00"},          {1000, "00:00:01"},
                   {59'999, "00:00:59"},     {3'725'000, "01:02:05"},    {86'399'000, "23:59:59"},
                   {90'061'000, "1d:01:01:01"}, {864'000'000, "10d:00:00:00"}};
  for (const auto& d : durations) EXPECT_EQ(FormatDuration(d.milliseconds), d.text) << d.milliseconds;

  EXPECT_EQ(RemainingTime(0, 10, 3), "");  // nothing converted yet, or the last file failed
  // Fast files count as a second each: the seventh of ten leaves four.
  EXPECT_EQ(RemainingTime(1000, 10, 7), "00:00:04");
  EXPECT_EQ(RemainingTime(2500, 10, 10), "00:00:02");
}

}  // namespace
}  // namespace quillmark
