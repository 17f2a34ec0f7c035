/*
 * Checks the settings record together with the table that describes it. ApplyDefaultSettings fills
 * a record, SettingsFields lists a descriptor for each setting, and the field functions read,
 * write and range-check a member through its descriptor. Several tests walk the whole table, so a
 * field added to it is covered without a new test.
 */
#include "engine/settings/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>

namespace quillmark {
namespace {

TEST(Settings, WindowIsCentredOnTheDesktop) {
  struct Case {
    DesktopSize desktop;
    int x, y;
  };
  // The window is 510 by 330, so 1920 gives (1920 - 510) / 2 = 705 and 1080 gives 375. A desktop
  // one pixel larger than the window gives 1 / 2 = 0. A desktop that is smaller, or of unknown
  // size, puts the window at 100, 100.
  const Case cases[] = {{{1920, 1080}, 705, 375}, {{500, 300}, 100, 100},
                        {{511, 331}, 0, 0}, {{0, 0}, 100, 100}};
  for (const Case& c : cases) {
    Settings settings;
    ApplyDefaultSettings(settings, false, Edition{}, c.desktop);
    EXPECT_EQ(settings.x, c.x) << c.desktop.width;
    EXPECT_EQ(settings.y, c.y) << c.desktop.height;
  }
}

TEST(Settings, CommandLineDefaultsDifferOnlyInKeepAspectRatio) {
  Settings window, commandLine;
  ApplyDefaultSettings(window, false, Edition{}, {});
  ApplyDefaultSettings(commandLine, true, Edition{}, {});
  EXPECT_EQ(window.keepAspectRatio, 1);
  EXPECT_EQ(commandLine.keepAspectRatio, 0);
  // The one intended difference and the two clock readings are levelled first, so that the loop
  // can demand equality of every field.
  commandLine.keepAspectRatio = 1;
  commandLine.updateDate = window.updateDate;
  commandLine.customTimestamp = window.customTimestamp;
  for (const FieldDescriptor& field : SettingsFields()) {
    EXPECT_EQ(FieldText(window, field), FieldText(commandLine, field)) << field.key;
  }
}

TEST(Settings, DefaultsOfTheTable) {
  Settings settings;
  // The first format of each list becomes the default: tiff for input and png for output.
  ApplyDefaultSettings(settings, false, Edition{{"tiff"}, {"png", "jpg"}}, {});
  EXPECT_EQ(settings.cfg, 19);
  EXPECT_EQ(settings.jpgQuality, 95);
  EXPECT_EQ(settings.webpQuality, 100);
  EXPECT_EQ(settings.rawToneMapping, ToneMapping::AdaptiveLogarithmic);
  EXPECT_FLOAT_EQ(settings.imageGamma, 1.0f);
  EXPECT_EQ(settings.textPosition, Position::BottomRight);
  EXPECT_EQ(settings.backOpacity, 1);
  EXPECT_EQ(settings.outFoldersNumber, 5);
  EXPECT_EQ(settings.filenameMask, "%filename%.%ext%");
  EXPECT_EQ(settings.text.find("©"), 0u);
  EXPECT_EQ(settings.inputFormat, "tiff");
  EXPECT_EQ(settings.outputFormat, "png");
  // The lower bound shows that the field holds a clock reading in seconds and not zero.
  EXPECT_GT(settings.updateDate, 1700000000);
  EXPECT_EQ(settings.customTimestamp, settings.updateDate);
}

TEST(Settings, EveryFieldIsDescribedOnceWithItsOwnMember) {
  const auto fields = SettingsFields();
  std::set<std::pair<std::string_view, std::string_view>> keys;
  Settings defaults;
  ApplyDefaultSettings(defaults, false, Edition{}, {});
  for (const FieldDescriptor& field : fields) {
    EXPECT_TRUE(keys.emplace(field.section, field.key).second) << field.key;
    Settings changed = defaults;
    // The new value has to differ from the default, hence 8 where the default is already 7. Digits
    // suit text and number fields alike.
    SetFieldText(changed, field, FieldText(defaults, field) == "7" ? "8" : "7");
    for (const FieldDescriptor& other : fields) {
      const bool differs = FieldText(changed, other) != FieldText(defaults, other);
      // Two descriptors that share a member would both show a change here, and one whose member is
      // not written would show none.
      EXPECT_EQ(differs, &other == &field) << field.key << " / " << other.key;
    }
  }
}

TEST(Settings, ChoicesNameTheirValuesAndDefaultsLieInRange) {
  Settings defaults;
  ApplyDefaultSettings(defaults, false, Edition{}, {});
  for (const FieldDescriptor& field : SettingsFields()) {
    // The descriptor holds a pointer to a member of one of several types; the visit finds out
    // whether that type is an enumeration.
    const bool choice = std::visit(
        [](auto member) { return std::is_enum_v<std::decay_t<decltype(Settings{}.*member)>>; },
        field.member);
    if (choice) {
      EXPECT_FALSE(std::holds_alternative<std::monostate>(field.values)) << field.key;
    }
    EXPECT_TRUE(InRange(defaults, field)) << field.key;
    // Addresses are compared, so the lookup must return the table's own entry and not a copy.
    EXPECT_EQ(&DescribedField(field.member), &field) << field.key;
  }
}

TEST(Settings, RangesAndNumbers) {
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  const FieldDescriptor& gamma = DescribedField(&Settings::imageGamma);
  // Reals are compared as the reals the field holds.
  for (const auto& [value, inside] : {std::pair{0.01f, true}, {9.99f, true}, {0.0099f, false}, {10.0f, false}}) {
    // Both ends belong to the range. As a double, 0.01f is slightly less than 0.01, so a
    // comparison with the double would put the lower end outside.
    settings.imageGamma = value;
    EXPECT_EQ(InRange(settings, gamma), inside) << value;
  }
  const FieldDescriptor& position = DescribedField(&Settings::textPosition);
  SetFieldNumber(settings, position.member, 300);  // an 8-bit choice keeps the low 8 bits
  EXPECT_EQ(ChoiceIndex(settings.textPosition), 44);
  // Writing a number does not check it: 44 is stored although no position has it, and only InRange
  // tells.
  EXPECT_FALSE(InRange(settings, position));
  SetFieldNumber(settings, position.member, ChoiceIndex(Position::BottomLeft));
  EXPECT_EQ(settings.textPosition, Position::BottomLeft);
  EXPECT_EQ(FieldNumber(settings, position.member), 6);
  SetFieldString(settings, &Settings::jpgQuality, "70");  // no text field: left alone
  SetFieldReal(settings, &Settings::jpgQuality, 70.0);
  // A setter for another kind of field changes nothing, so the default of 95 remains.
  EXPECT_EQ(settings.jpgQuality, 95);
}

TEST(Settings, DecimalReading) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Leading blanks and a sign are accepted, reading stops at the first other character, and text
  // without digits gives 0. Numbers beyond 32 bits are held at the nearest limit. The lowest one
  // is written as a subtraction because 2147483648 does not fit into an int.
  const Case cases[] = {{"42", 42},         {"  -56", -56},       {"+7x", 7},
                        {"abc", 0},         {"", 0},              {"\t12 34", 12},
                        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace quillmark
