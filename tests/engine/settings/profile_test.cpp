/*
 * Checks the round trip of a profile between the settings window and the command line.
 * ExportCliProfile compares a record with the console's defaults, writes an option for what
 * differs and matters, and names the settings it cannot express. ImportCliProfile reads such a
 * file over the console's defaults and puts the result into the window's record, leaving settings
 * that are not part of a profile alone.
 */
#include "engine/settings/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// The flag picks the console's or the window's defaults; they differ in keepAspectRatio, which is
// 0 for the console and 1 for the window.
Settings Defaults(bool console) {
  Settings settings;
  ApplyDefaultSettings(settings, console, Edition{}, {});
  return settings;
}

TEST(Profile, OnlyWhatDiffersFromTheConsoleIsWritten) {
  const Settings console = Defaults(true);
  EXPECT_EQ(ExportCliProfile(console, console, "2026-12-15").text,
            "; Quillmark 2.9 profile, exported 2026-12-15\n[CLI]\n");
  Settings settings = console;
  settings.doImageFlipHorizontal = 1;
  settings.imageGamma = 1.5f;  // colour adjustment is off: the gamma is left out
  settings.doImageThreshold = 1;  // switched on by its option, even at the default level
  settings.keepSubfolders = 0;
  settings.filenameMask = "%filename% small.%ext%";
  settings.fileTimestamp = TimestampKind::Original;
  settings.customTimestamp = 12345;  // only a custom time stamp uses it
  // Switches are written with nothing after the equals sign, and one turned off takes its negative
  // form, --no-subfolders. The lines do not follow the order of the assignments above.
  EXPECT_EQ(ExportCliProfile(settings, console, "today").text,
            "; Quillmark 2.9 profile, exported today\n[CLI]\n"
            "--flip-horizontal =\n--threshold = 0\n--filename-mask = \"%filename% small.%ext%\"\n"
            "--file-timestamp = original\n--no-subfolders =\n");
}

// What the file or the options cannot carry is named, never dropped unsaid.
TEST(Profile, SettingsTheConsoleCannotTakeAreNamed) {
  // Each case starts from the console's defaults, so only its own change can be named. The last
  // list is empty because values of a step that is off have no effect and are no loss.
  const struct {
    const char* name;
    std::function<void(Settings&)> change;
    std::vector<std::string_view> unexpressed;
  } cases[] = {
      {"a position without a word", [](Settings& s) { s.doWatermark = WatermarkKind::Text, s.textPosition = Position{99}; },
       {"Text Position"}},
      {"blanks around a text", [](Settings& s) { s.doWatermark = WatermarkKind::Text, s.text = " Hi "; }, {"Text"}},
      {"a mask ending in a quote", [](Settings& s) { s.filenameMask = "%filename%.%ext%\""; }, {"Filename Mask"}},
      {"a gamma that is no number",
       [](Settings& s) { s.doImageColorCorrection = 1, s.imageGamma = std::nanf(""); }, {"Image Gamma"}},
      {"a step that is off", [](Settings& s) { s.imageRotation = 90, s.imageWidth = 7, s.solidLeft = 3; }, {}},
  };
  const Settings console = Defaults(true);
  for (const auto& c : cases) {
    Settings settings = console;
    c.change(settings);
    EXPECT_EQ(ExportCliProfile(settings, console, "today").unexpressed, c.unexpressed) << c.name;
  }
}

TEST(Profile, ImportGivesWhatTheConsoleWouldConvertWith) {
  const Settings console = Defaults(true);
  Settings designed = Defaults(false);
  // The export leaves this value out while no custom time stamp is chosen, so the import takes the
  // console's. Records made a second apart would otherwise differ.
  designed.customTimestamp = console.customTimestamp;  // a default read from the clock
  designed.doFrame = FrameKind::Solid, designed.solidTop = 4, designed.solidTopColor = "102030";
  designed.doWatermark = WatermarkKind::Text, designed.text = "Hello %eol%there", designed.fontSize = 30;
  designed.jpgQuality = 61;
  test::TempFolder folder;
  const std::string path =
      folder.Write("job.ini", ExportCliProfile(designed, console, "today").text + "--no-such-option = 1\n");

  Settings window = Defaults(false);
  // The dither is off both in the designed record and for the console, so the file does not
  // mention it. An import that merely laid the file over the window's record would leave the 1
  // standing.
  window.doImageDither = 1, window.jpgQuality = 20, window.keepAspectRatio = 0;  // replaced
  window.uiTheme = "other", window.recentOutFolders = "/a", window.x = 77;       // kept
  const ImportedProfile imported = ImportCliProfile(path, console, window);
  EXPECT_TRUE(imported.opened);
  // An unknown option is reported by name and does not stop the rest of the file from being taken.
  EXPECT_EQ(imported.keys.unknown, std::vector<std::string>{"--no-such-option"});
  for (const FieldDescriptor& field : SettingsFields()) {
    if (IsProfileSetting(field)) {
      EXPECT_EQ(FieldText(window, field), FieldText(designed, field)) << field.key;
    }
  }
  EXPECT_EQ(window.uiTheme, "other");
  EXPECT_EQ(window.recentOutFolders, "/a");
  EXPECT_EQ(window.x, 77);
  EXPECT_FALSE(ImportCliProfile(folder / "missing.ini", console, window).opened);
}

}  // namespace
}  // namespace quillmark
