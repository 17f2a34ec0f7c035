/*
 * Checks saving and loading of the settings record with real files in a temporary folder. A
 * missing file gives the full window defaults, but a file that lacks keys gives the loader's own
 * value for each, so cfg is 19 in the first case and 0 in the second. That number then decides
 * which old values are migrated. The last tests check where the file lives and which folders are
 * made on the way, steered by XDG_CONFIG_HOME.
 */
#include "engine/settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// GoogleTest makes a new fixture object for each test, so no test sees another's files.
class SettingsFile : public ::testing::Test {
 protected:
  Settings Defaults() const {
    Settings settings;
    ApplyDefaultSettings(settings, false, edition, {1920, 1080});
    return settings;
  }
  // The record is passed on without ApplyDefaultSettings, so what a test finds in it is the work
  // of LoadSettings alone.
  Settings Load(std::string_view content) const {
    Settings settings;
    LoadSettings(settings, folder.Write("config.ini", content), edition, {1920, 1080});
    return settings;
  }
  std::string Save(const Settings& settings) const {
    SaveSettings(settings, folder / "saved.ini", edition);
    return test::ReadFile(folder / "saved.ini");
  }

  test::TempFolder folder;
  Edition edition;
};

TEST_F(SettingsFile, DefaultsAreWrittenInTheFileLayout) {
  Settings settings = Defaults();
  // Both defaults are read from the clock; fixed numbers make the file text predictable.
  settings.updateDate = settings.customTimestamp = 1234;
  // The whole file is compared, which pins the order of groups and keys, the comment line that
  // closes each group, choices as numbers and reals with six decimals. Keys such as Format, Width
  // and Image Rotation stand in two groups, so a key has a meaning only together with its group.
  const std::string expected =
      "\xEF\xBB\xBF\r\n"
      "[General]\r\nCFG = 19\r\nLanguage = en\r\nUpdate Range = 2\r\nUpdate Date = 1234\r\n"
      "Save Window Position = 1\r\n; \r\n"
      "[Window]\r\nIsMaximized = 0\r\nWidth = 510\r\nHeight = 330\r\nX = 705\r\nY = 375\r\n; \r\n"
      "[Interface]\r\nUI Theme = handdrawn\r\nUI Size = 2\r\n; \r\n"
      "[Input]\r\nFormat = bmp\r\n; \r\n"
      "[Output]\r\nFormat = jpg\r\nJPG BPP = 0\r\nJPG Quality = 95\r\nJPG Chroma = 0\r\n"
      "JPG Save As = 0\r\n; \r\n"
      "[Transform]\r\nDo Image Rotation = 0\r\nImage Rotation Type = 0\r\nImage Rotation = 0\r\n"
      "Image Rotation Back Color = 000000\r\nDo Image Resize = 0\r\nImage Width = 0\r\n"
      "Image Width Unit = 0\r\nImage Height = 0\r\nImage Height Unit = 0\r\n"
      "Keep Aspect Ratio = 1\r\nImage Resize Type = 0\r\nImage Resize Algorithm = 3\r\n"
      "Do Image Flip Horizontal = 0\r\nDo Image Flip Vertical = 0\r\n; \r\n"
      "[Adjustment]\r\nDo Image Color Correction = 0\r\nImage Brightness = 0\r\n"
      "Image Contrast = 0\r\nImage Gamma = 1.000000\r\nImage Invert = 0\r\n"
      "Do Image Greyscale = 0\r\nDo Image Threshold = 0\r\nImage Threshold = 0\r\n"
      "Do Image Dither = 0\r\nImage Dither Algorithm = 0\r\n; \r\n"
      "[Frame]\r\nDo Frame = 0\r\nSolid Left = 0\r\nSolid Right = 0\r\nSolid Top = 0\r\n"
      "Solid Bottom = 0\r\nSolid Left Color = 000000\r\nSolid Right Color = 000000\r\n"
      "Solid Top Color = 000000\r\nSolid Bottom Color = 000000\r\nSolid Opacity = 255\r\n; \r\n"
      "[Watermark]\r\nDo Watermark = 0\r\nText = " + settings.text + "\r\n"
      "Fonts = Arial,Tahoma,Verdana\r\nFont = Arial\r\nFont Size = 14\r\nFont Leading = 0\r\n"
      "Font Colors = 000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF\r\n"
      "Font Color = FFFFFF\r\nFont Style = 0\r\nFont Effect = 0\r\nText Antialiasing = 0\r\n"
      "Text Alignment = 0\r\nText Padding = 0\r\nText Opacity = 255\r\n"
      "Back Colors = 000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF\r\n"
      "Back Color = 000000\r\nBack Opacity = 1\r\nText Boundary = 0\r\nText Position = 8\r\n"
      "Text X Offset = 10\r\nText Y Offset = 10\r\nText Rotation = 0\r\nText Size = 0\r\n"
      "Text Scale = 10\r\nImage = \r\nImage Greyscale = 0\r\nImage Opacity = 255\r\n"
      "Image Boundary = 0\r\nImage Position = 8\r\nImage X Offset = 10\r\nImage Y Offset = 10\r\n"
      "Image Rotation = 0\r\nImage Size = 0\r\nImage Scale = 10\r\n; \r\n"
      "[Advanced]\r\nFilename Mask = %filename%.%ext%\r\nFile Timestamp = 0\r\n"
      "Custom Timestamp = 1234\r\nOut Folders History = 1\r\nOut Folders Number = 5\r\n"
      "Keep Subfolders = 1\r\n; \r\n"
      "[File]\r\nRecent Out Folders = \r\nRecent Files = \r\n; \r\n"
      "[Privacy]\r\nClean Recent Files = 0\r\n; \r\n"
      "[Preview]\r\nX = 0\r\nY = 0\r\nWidth = 0\r\nHeight = 0\r\n; \r\n";
  EXPECT_EQ(Save(settings), expected);
}

TEST_F(SettingsFile, WindowKeysOnlyWithSaveWindowPosition) {
  Settings settings = Defaults();
  settings.saveWindowPosition = 0;
  // The heading and the closing comment line stay when the keys between them are left out.
  EXPECT_NE(Save(settings).find("[Window]\r\n; \r\n[Interface]"), std::string::npos);
}

TEST_F(SettingsFile, SavedFileLoadsBackToTheSameRecord) {
  Settings settings = Defaults();
  settings.jpgQuality = 80;
  settings.imageGamma = 1.5f;
  // 200 does not fit into a signed 8-bit field and becomes 200 - 256 = -56, which is also what the
  // file holds.
  settings.outFoldersNumber = static_cast<int8_t>(200);
  // The equals sign inside the value must survive, as must the letter outside ASCII and the
  // unfilled placeholder.
  settings.text = "Café %eol% 2 = 3";
  settings.x = -20;
  settings.csvDelimiter = "\t";
  const std::string saved = Save(settings);
  EXPECT_NE(saved.find("Image Gamma = 1.500000\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Out Folders Number = -56\r\n"), std::string::npos);
  EXPECT_EQ(saved.find("CsvDelimiter"), std::string::npos);
  const Settings loaded = Load(saved);
  EXPECT_EQ(loaded.csvDelimiter, ",");  // never written, so back to its default
  for (const FieldDescriptor& field : SettingsFields()) {
    // Such fields are read from a file but not saved, so the loaded record has their defaults
    // rather than the values set above.
    if (field.persist == Persist::ReadOnly) continue;
    EXPECT_EQ(FieldText(loaded, field), FieldText(settings, field)) << field.key;
  }
}

TEST_F(SettingsFile, MissingFileGivesWindowDefaults) {
  Settings settings;
  // Without a file there is nothing to migrate: cfg is the current 19 and the window is centred on
  // the desktop, (1920 - 510) / 2 = 705.
  LoadSettings(settings, folder / "missing.ini", edition, {1920, 1080});
  EXPECT_EQ(settings.cfg, 19);
  EXPECT_EQ(settings.x, 705);
  EXPECT_EQ(settings.keepAspectRatio, 1);
  EXPECT_EQ(settings.filenameMask, "%filename%.%ext%");
}

TEST_F(SettingsFile, MissingKeysTakeTheLoaderDefaults) {
  // One key is enough for the file to count as present. The window then goes to 100, 100 instead
  // of the centre, and cfg becomes 0, the mark of a file older than the numbering.
  const Settings settings = Load("[Output]\r\njpg quality = 80\r\n");
  EXPECT_EQ(settings.jpgQuality, 80);
  EXPECT_EQ(settings.cfg, 0);
  EXPECT_EQ(settings.x, 100);
  EXPECT_EQ(settings.y, 100);
  EXPECT_EQ(settings.keepAspectRatio, 1);
  EXPECT_EQ(settings.fontSize, 14);
  EXPECT_EQ(settings.outputFormat, "jpg");
}

TEST_F(SettingsFile, OldFilesAreMigrated) {
  struct Case {
    const char* content;
    std::string mask;
    int32_t rawLoadAs, psd, tiff;
  };
  // Each migration has its own limit. Without CFG, or at 10, the mask gets .%ext% added; at 12 it
  // is left alone, but RAW Load As still moves from 3 to 5. At 14 that stays 3, while the old
  // Color Model keys are still taken, even over a Color Mode key beside them. At 19 nothing is
  // changed and the old keys are ignored. The number too large for 32 bits is held at 2147483647,
  // which is not 3 and so is not moved.
  const Case cases[] = {
      {"[Advanced]\nFilename Mask = %filename%_small\n[Input]\nRAW Load As = 3\n",
       "%filename%_small.%ext%", 5, 0, 0},
      {"[General]\nCFG = 12\n[Advanced]\nFilename Mask = x\n[Input]\nRAW Load As = 3\n", "x", 5, 0,
       0},
      {"[General]\nCFG = 14\n[Input]\nRAW Load As = 3\nPSD Color Model = 2\n"
       "[Output]\nTIFF Color Model = 1\nTIFF Color Mode = 0\n",
       "%filename%.%ext%", 3, 2, 1},
      {"[General]\nCFG = 10\n[Advanced]\nFilename Mask = %EXT%\n", "%EXT%.%ext%", 0, 0, 0},
      {"[Input]\nRAW Load As = 99999999999\n", "%filename%.%ext%", 2147483647, 0, 0},
      {"[General]\nCFG = 19\n[Advanced]\nFilename Mask = x\n[Input]\nRAW Load As = 3\n"
       "PSD Color Model = 2\n",
       "x", 3, 0, 0},
  };
  for (const Case& c : cases) {
    const Settings settings = Load(c.content);
    EXPECT_EQ(settings.filenameMask, c.mask) << c.content;
    EXPECT_EQ(ChoiceIndex(settings.rawLoadAs), c.rawLoadAs) << c.content;
    EXPECT_EQ(ChoiceIndex(settings.psdColorMode), c.psd) << c.content;
    EXPECT_EQ(ChoiceIndex(settings.tiffColorMode), c.tiff) << c.content;
  }
}

TEST_F(SettingsFile, ValueEncodings) {
  struct Case {
    const char* line;
    const char* key;
    const char* expected;
  };
  // The delimiter has words for tab, space and line break because blanks around a value are
  // trimmed and could not stand for themselves. Numbers are read up to the first character that
  // does not fit, so 2.5abc gives 2.5 and high gives 0. Too large a number is held at the 32-bit
  // limit, but a narrower field then keeps only its low bits: 300 - 256 = 44.
  const Case cases[] = {
      {"[File]\nCsvDelimiter = TAB", "CsvDelimiter", "\t"},
      {"[File]\nCsvDelimiter = space", "CsvDelimiter", " "},
      {"[File]\nCsvDelimiter = CrLf", "CsvDelimiter", "\r\n"},
      {"[File]\nCsvDelimiter = ;", "CsvDelimiter", ";"},
      {"[Adjustment]\nImage Gamma = nan", "Image Gamma", "NaN"},
      {"[Adjustment]\nImage Gamma = -INFINITY", "Image Gamma", "-Infinity"},
      {"[Adjustment]\nImage Gamma = 2.5abc", "Image Gamma", "2.500000"},
      {"[Advanced]\nOut Folders Number = -56", "Out Folders Number", "-56"},
      {"[Advanced]\nOut Folders Number = 300", "Out Folders Number", "44"},
      {"[Output]\nJPG Quality = 99999999999999", "JPG Quality", "2147483647"},
      {"[Output]\nJPG Quality = high", "JPG Quality", "0"},
      {"[Watermark]\nText = \t  spaced text  ", "Text", "spaced text"},
  };
  for (const Case& c : cases) {
    const Settings settings = Load(c.line);
    // The search takes the key without its group, so a key that stands in two groups would not do
    // for a case here.
    const FieldDescriptor* field = FindSettingsField(c.key);
    ASSERT_NE(field, nullptr) << c.key;
    EXPECT_EQ(FieldText(settings, *field), c.expected) << c.line;
  }
}

TEST_F(SettingsFile, Windows1252AndGarbageFiles) {
  // A9 and FC are not valid UTF-8 here, so the file is read as Windows-1252. The junk and the open
  // bracket after the value do not disturb it.
  const Settings settings = Load("[Watermark]\nText = \xA9 M\xFCller\n\x01\x02\xFF garbage\n[");
  EXPECT_EQ(settings.text, "© Müller");
  // The length of 19 keeps the zero bytes, at which a plain literal would end. No usable key is
  // found, so the quality falls back to 95.
  const Settings binary = Load(std::string("\0\x7F\xFE\xFD[General]\0CFG=3", 19));
  EXPECT_EQ(binary.jpgQuality, 95);
}

TEST_F(SettingsFile, UnwritableTargetKeepsTheOldFile) {
  // A save does not make missing folders. It must come back without throwing and leave no file
  // behind.
  SaveSettings(Defaults(), folder / "no-such-folder/config.ini", edition);
  EXPECT_FALSE(std::ifstream(folder / "no-such-folder/config.ini"));
}

TEST_F(SettingsFile, PathIsBelowTheApplicationDataFolder) {
  // The last argument replaces a value that is already set. The variable outlives the test, so
  // each test of the path sets it anew.
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(SettingsFilePath(), folder / "Quillworks/quillmark/config.ini");
  // Asking for the path also makes the folder.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Quillworks/quillmark"));
}

// A new account has no ~/.config: it is made for the user alone, and the
// settings can be saved there.
TEST_F(SettingsFile, AMissingConfigurationFolderIsMadeForTheUserAlone) {
  const std::string config = folder / "home/.config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // This call has to come before the save below, because it makes the folders and SaveSettings
  // does not.
  const std::string path = SettingsFilePath();
  EXPECT_EQ(path, config + "/Quillworks/quillmark/config.ini");
  struct stat info {};
  ASSERT_EQ(stat(config.c_str(), &info), 0);
  // The mask strips the file type from the mode; 0700 leaves access to the owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  SaveSettings(Defaults(), path, edition);
  EXPECT_TRUE(std::ifstream(path));
}

}  // namespace
}  // namespace quillmark
