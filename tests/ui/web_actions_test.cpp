/*
 * Checks the helpers behind the web actions against fixed inputs: reading a version number,
 * deciding whether the update question is due, and turning file types into a finder address. The
 * current time is an argument, so the period boundaries are tested to the second.
 */
#include "ui/main/web_actions.h"

#include <gtest/gtest.h>

#include "build_constants.h"
#include "ui/main/info_dialogs.h"

namespace quillmark {
namespace {

TEST(WebActions, VersionNumbersAreTheLeadingDigits) {
  const struct {
    const char* text;
    int number;
  } cases[] = {{"291", 291}, {"290", 290}, {"100", 100}, {"300", 300}, {"2.9", 2},
               {"<ht", 0},   {"", 0},       {"-12", -12}, {"+7", 7},    {"-", 0}};
  // Reading stops at the first character that is no digit after an optional sign: "2.9" gives 2,
  // and text without leading digits gives 0.
  for (const auto& c : cases) EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
}

TEST(WebActions, TheQuestionComesOncePerPeriod) {
  constexpr int64_t kDay = 86'400;
  constexpr int64_t kLast = 1'700'000'000;
  const struct {
    UpdateRange range;
    int64_t now;
    bool due;
  } cases[] = {
      {UpdateRange::EveryDay, kLast + kDay, false},  // the boundary second itself
      {UpdateRange::EveryDay, kLast + kDay + 1, true},
      {UpdateRange::EveryWeek, kLast + 7 * kDay, false},
      {UpdateRange::EveryWeek, kLast + 7 * kDay + 1, true},
      {UpdateRange::EveryMonth, kLast + 30 * kDay + 1, true},
      {UpdateRange::Every3Months, kLast + 90 * kDay, false},
      {UpdateRange::Every6Months, kLast + 180 * kDay + 1, true},
      {UpdateRange::Never, kLast + 10'000 * kDay, false},
      {static_cast<UpdateRange>(9), kLast + 30 * kDay + 1, true},  // unknown: a month
      {static_cast<UpdateRange>(9), kLast + 30 * kDay, false},
  };
  for (const auto& c : cases) {
    // A period has to be exceeded, not just reached: for a week, 604,800 seconds is too early and
    // 604,801 is due.
    EXPECT_EQ(UpdateCheckDue(c.range, kLast, c.now), c.due) << ChoiceIndex(c.range) << " " << c.now - kLast;
  }
}

TEST(WebActions, TheFinderTakesTwelveCharactersThenLettersAndDigits) {
  const std::string finder = build::kFinderPage;
  EXPECT_EQ(FinderAddress("BMP", ".jpg"), finder + "bmp-jpg/");
  // The cut comes before the filter: the first twelve characters are "Photoshop Do", and dropping
  // the space leaves eleven.
  EXPECT_EQ(FinderFileType("Photoshop Document"), "photoshopdo");
  EXPECT_EQ(FinderFileType("  ..tar.gz"), "targz");
  EXPECT_EQ(FinderFileType("Ünïcode"), "ncode");
  EXPECT_EQ(FinderAddress("bmp", "."), std::nullopt);
  EXPECT_EQ(FinderAddress("", "jpg"), std::nullopt);
}

}  // namespace
}  // namespace quillmark
