// The settings file on Windows: in the roaming application data folder
// (%APPDATA%), saved and read back there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/settings/settings_file.h"
#include "engine/settings/settings.h"
#include "platform/paths.h"

namespace quillmark {
namespace {

TEST(SettingsFileOnWindows, LivesInTheRoamingApplicationData) {
  const char* appData = std::getenv("APPDATA");
  ASSERT_NE(appData, nullptr);
  const std::string path = SettingsFilePath();
  EXPECT_EQ(path, std::string(appData) + "\\Quillworks\\quillmark\\config.ini");
  EXPECT_TRUE(IsFolder(std::string(appData) + "\\Quillworks\\quillmark"));

  const Edition edition;
  Settings saved;
  ApplyDefaultSettings(saved, false, edition, {1920, 1080});
  saved.jpgQuality = 61;
  SaveSettings(saved, path, edition);
  Settings loaded;
  LoadSettings(loaded, path, edition, {1920, 1080});
  EXPECT_EQ(loaded.jpgQuality, 61);
}

}  // namespace
}  // namespace quillmark
