#include "resources/themes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "resources/theme_archive.h"
#include "support/temp_folder.h"
#include "support/theme_archives.h"

namespace quillmark {
namespace {

using test::ArchiveEntries;
using test::FilledPng;
using test::TempFolder;
using test::ZipArchive;

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlue = 0x0000FFFF;

// The colour of a picture's first pixel, 0xRRGGBBAA.
uint32_t FirstPixel(const Picture& picture) {
  return static_cast<uint32_t>(picture.rgba[0]) << 24 | picture.rgba[1] << 16 | picture.rgba[2] << 8 |
         picture.rgba[3];
}

TEST(ThemeConfigValue, FindsValuesAsTheWindowsEditionDoes) {
  const std::string text = "[Theme]\r\nName = My theme \t\r\n[Icons]\r\nNew = icons/new\r\n"
                           "NewFolder = icons/folder\r\nAdd=a=b\r\n[Buttons]\r\nConvert = big\r\nLast = x";
  struct Case {
    std::string_view section, key, expected;
  } cases[] = {
      {"Theme", "Name", "My theme "},       // spaces go before tabs do
      {"theme", "NAME", "My theme "},       // letter case ignored
      {"Icons", "New", "icons/new"},        // the first line the key begins
      {"Icons", "NewF", "icons/folder"},    // a key matches as a prefix
      {"Icons", "Add", "a"},                // up to the next "="
      {"Icons", "Convert", ""},             // in another section
      {"Buttons", "Convert", "big"},
      {"Buttons", "Last", ""},              // no CR LF after the line
      {"Missing", "Name", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThemeConfigValue(text, c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
  // Line ends of LF alone, as Linux editors write them, do as well.
  EXPECT_EQ(ThemeConfigValue("[Theme]\nName = LF only\n[Icons]\nNew = n\n", "Theme", "Name"), "LF only");
  EXPECT_EQ(ThemeConfigValue("[Theme]\nName = LF only\n[Icons]\nNew = n\n", "Icons", "New"), "n");
}

TEST(IconPixelSize, MapsTheFiveSizesAndFallsBackToSixteen) {
  const std::pair<int, int> cases[] = {{0, 16}, {1, 24}, {2, 32}, {3, 48}, {4, 64}, {5, 16}, {-1, 16}};
  for (const auto& [index, pixels] : cases) EXPECT_EQ(IconPixelSize(index), pixels) << index;
}

TEST(BuiltinImages, FillEverySetAtItsSizes) {
  ImageSets sets;
  CreateBuiltinImages(sets);
  for (const std::string_view key : kButtonKeys) {
    const int side = key == "Convert" ? 64 : 48;
    ASSERT_TRUE(sets.buttons.contains(key)) << key;
    EXPECT_EQ(sets.buttons.find(key)->second.width, side) << key;
  }
  for (const std::string_view key : kIconKeys) {
    ASSERT_TRUE(sets.iconsA.contains(key) && sets.iconsB.contains(key)) << key;
    EXPECT_EQ(sets.iconsA.find(key)->second.width, 16) << key;
  }
  EXPECT_EQ(sets.aboutBanner.width, 360);
  EXPECT_EQ(sets.aboutBanner.height, 40);
}

// The themes the build paints, for light and dark desktops, hold every key
// at every size.
TEST(DefaultTheme, HoldsEveryPictureAtEverySize) {
  const std::filesystem::path folder = std::filesystem::path(QUILLMARK_BIN) / "gfx";
  const auto themes = ScanThemes(folder.string() + "/");
  ASSERT_EQ(themes.size(), 2u);
  EXPECT_EQ(themes[0].key, "handdrawn");
  EXPECT_EQ(themes[0].name, "Hand-drawn");
  EXPECT_EQ(themes[1].key, "handdrawn-dark");
  EXPECT_EQ(themes[1].name, "Hand-drawn for dark desktops");
  Settings settings;
  settings.uiTheme = "handdrawn";
  for (int size = 0; size <= 9; ++size) {
    settings.uiSize = static_cast<IconSize>(size % 5);
    ImageSets sets;
    LoadThemeImages(folder.string() + "/", themes, settings, sets, {}, size < 5 ? Backdrop::Light : Backdrop::Dark);
    EXPECT_EQ(sets.buttons.size(), kButtonKeys.size());
    EXPECT_EQ(sets.iconsA.size(), kIconKeys.size());
    ASSERT_EQ(sets.iconsB.size(), kIconKeys.size());
    for (const auto& [key, picture] : sets.iconsB) EXPECT_EQ(picture.width, IconPixelSize(size % 5)) << key;
  }
}

class ThemeFolderTest : public testing::Test {
 protected:
  void WriteTheme(const std::string& key, const ArchiveEntries& entries) {
    folder_.Write("gfx/" + key + ".zip", ZipArchive(entries));
  }
  std::string Gfx() const { return folder_ / "gfx/"; }
  // Loads the theme `key` over the built-in pictures.
  ImageSets Load(const std::string& key, IconSize size = IconSize::Small, ThemeSets which = {},
                 Backdrop backdrop = Backdrop::Light) {
    CreateBuiltinImages(sets_);
    settings_.uiTheme = key;
    settings_.uiSize = size;
    LoadThemeImages(Gfx(), ScanThemes(Gfx()), settings_, sets_, which, backdrop);
    return sets_;
  }

  TempFolder folder_;
  Settings settings_;
  ImageSets sets_;
};

TEST_F(ThemeFolderTest, BuildsEntryNamesFromSizeTextAndKeepsMissingOnes) {
  WriteTheme("plain", {{"theme.cfg", "[Theme]\r\nName = Plain\r\n[Icons]\r\nNew = icons/new\r\n"
                                     "Copy = icons/COPY.PNG\r\n[Buttons]\r\nConvert = b/convert\r\n"},
                       {"icons/new_16.png", FilledPng(16, 16, kRed)},
                       {"icons/new_64.png", FilledPng(64, 64, kBlue)},
                       {"icons/COPY.PNG", FilledPng(16, 16, kBlue)},
                       {"b/convert_16.png", FilledPng(64, 64, kRed)}});
  const ImageSets sets = Load("plain", IconSize::Huge);
  EXPECT_EQ(FirstPixel(sets.iconsA.at("New")), kRed);
  EXPECT_EQ(sets.iconsB.at("New").width, 64);
  EXPECT_EQ(FirstPixel(sets.iconsB.at("New")), kBlue);
  // A value naming a .PNG is the entry's name at every size.
  EXPECT_EQ(FirstPixel(sets.iconsA.at("Copy")), kBlue);
  EXPECT_EQ(FirstPixel(sets.iconsB.at("Copy")), kBlue);
  EXPECT_EQ(FirstPixel(sets.buttons.at("Convert")), kRed);

  ImageSets builtin;
  CreateBuiltinImages(builtin);
  EXPECT_EQ(sets.iconsA.at("Add").rgba, builtin.iconsA.at("Add").rgba);

  // Only the toolbar's set at a size without that entry: it keeps its New.
  settings_.uiSize = IconSize::Large;
  LoadThemeImages(Gfx(), ScanThemes(Gfx()), settings_, sets_, ThemeSets{false, false, true});
  EXPECT_EQ(FirstPixel(sets_.iconsB.at("New")), kBlue);
}

TEST_F(ThemeFolderTest, BrokenAndOversizedEntriesKeepTheirPicturesAndLfLinesAreRead) {
  const std::string corrupt = FilledPng(16, 16, kRed).substr(0, 40);
  WriteTheme("hostile", {{"theme.cfg", "[Icons]\r\nNew = new.png\r\nAdd = add.png\r\nCopy = huge.png\r\n"
                                       "Delete = fine.png\r\n"},
                         {"new.png", corrupt},
                         {"add.png", std::string(kLargestThemeEntry + 1, 'x')},
                         {"huge.png", FilledPng(kLargestInterfacePicture + 1, 1, kRed)},
                         {"fine.png", FilledPng(16, 16, kRed)}});
  WriteTheme("lf", {{"theme.cfg", "[Icons]\nNew = new.png\n"}, {"new.png", FilledPng(16, 16, kRed)}});
  ImageSets builtin;
  CreateBuiltinImages(builtin);

  const ImageSets hostile = Load("hostile");
  for (const char* key : {"New", "Add", "Copy"}) EXPECT_EQ(hostile.iconsA.at(key).rgba, builtin.iconsA.at(key).rgba) << key;
  EXPECT_EQ(FirstPixel(hostile.iconsA.at("Delete")), kRed);
  EXPECT_EQ(FirstPixel(Load("lf").iconsA.at("New")), kRed);
}

// A picture within every size limit whose data inflate far beyond its rows
// is refused as soon as they outgrow them, not inflated whole.
TEST(DecodePng, DataThatOutgrowTheirRowsAreRefused) {
  const auto decode = [](const std::string& png) {
    return DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  };
  const std::string bomb = test::InflatingPng(16, size_t{64} << 20);
  EXPECT_LT(bomb.size(), kLargestThemeEntry);
  EXPECT_FALSE(decode(bomb));
  // Data a little longer than the rows need, as some encoders write, still read.
  EXPECT_TRUE(decode(FilledPng(16, 16, kRed)));
  EXPECT_TRUE(decode(FilledPng(512, 512, kRed)));
}

// Themes are scanned by name, so the one that stands in for a missing theme
// is the last by name on every disk, whatever order the folder lists.
TEST_F(ThemeFolderTest, AMissingThemeGivesWayToTheLastByName) {
  WriteTheme("second", {{"theme.cfg", "[Icons]\r\nNew = new.png\r\n"}, {"new.png", FilledPng(16, 16, kBlue)}});
  WriteTheme("first", {{"theme.cfg", "[Icons]\r\nNew = new.png\r\n"}, {"new.png", FilledPng(16, 16, kRed)}});
  WriteTheme("another", {{"theme.cfg", "[Icons]\r\nNew = new.png\r\n"}, {"new.png", FilledPng(16, 16, kRed)}});
  const InstalledThemes themes = ScanThemes(Gfx());
  ASSERT_EQ(themes.size(), 3u);
  EXPECT_EQ(themes.front().key, "another");
  const ImageSets sets = Load("removed");
  EXPECT_EQ(settings_.uiTheme, "second");
  EXPECT_EQ(FirstPixel(sets.iconsA.at("New")), kBlue);
}

// On a dark desktop the default theme shows its variant for dark desktops;
// a theme the user chose shows as it is, and the setting keeps its key.
TEST_F(ThemeFolderTest, ADarkDesktopGetsTheDefaultThemesDarkVariant) {
  const auto theme = [](uint32_t colour) {
    return ArchiveEntries{{"theme.cfg", "[Icons]\r\nNew = new.png\r\n"}, {"new.png", FilledPng(16, 16, colour)}};
  };
  constexpr uint32_t kGreen = 0x00FF00FF;
  WriteTheme("handdrawn", theme(kRed));
  WriteTheme("handdrawn-dark", theme(kBlue));
  WriteTheme("chosen", theme(kGreen));
  const struct {
    std::string key;
    Backdrop backdrop;
    uint32_t shown;
  } cases[] = {{"handdrawn", Backdrop::Dark, kBlue},
               {"handdrawn", Backdrop::Light, kRed},
               {"chosen", Backdrop::Dark, kGreen},
               {"handdrawn-dark", Backdrop::Light, kBlue}};
  for (const auto& c : cases) {
    EXPECT_EQ(FirstPixel(Load(c.key, IconSize::Small, {}, c.backdrop).iconsA.at("New")), c.shown) << c.key;
    EXPECT_EQ(settings_.uiTheme, c.key);
  }
}

TEST_F(ThemeFolderTest, WithoutThemesTheBuiltinPicturesStay) {
  ImageSets builtin;
  CreateBuiltinImages(builtin);
  const ImageSets sets = Load("handdrawn");
  EXPECT_EQ(settings_.uiTheme, "handdrawn");
  EXPECT_EQ(sets.iconsB.at("New").rgba, builtin.iconsB.at("New").rgba);
}

TEST_F(ThemeFolderTest, DisplayNameComesFromTheFirst255Bytes) {
  WriteTheme("named", {{"theme.cfg", "[Theme]\r\nName = Caf\xe9\r\n"}});
  WriteTheme("late", {{"theme.cfg", "[Theme]\r\n" + std::string(250, ';') + "\r\nName = Late\r\n"}});
  WriteTheme("last-line", {{"theme.cfg", "[Theme]\r\nName = No end"}});
  folder_.Write("gfx/broken.zip", "not an archive");
  EXPECT_EQ(ThemeDisplayName(Gfx(), "named"), "Café");  // single-byte text
  EXPECT_EQ(ThemeDisplayName(Gfx(), "late"), "");
  EXPECT_EQ(ThemeDisplayName(Gfx(), "last-line"), "");
  EXPECT_EQ(ThemeDisplayName(Gfx(), "broken"), "broken");
}

TEST(ThemeArchive, RefusesArchivesBeyondItsLimits) {
  ArchiveEntries many;
  for (size_t i = 0; i <= kMostThemeEntries; ++i) many.emplace_back("e" + std::to_string(i), "x");
  EXPECT_FALSE(ThemeArchive::FromBytes(ZipArchive(many)));
  EXPECT_FALSE(ThemeArchive::FromBytes("PK\x03\x04 truncated"));

  const auto archive = ThemeArchive::FromBytes(ZipArchive({{"a.png", "abc"}, {"empty", ""}}));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Extract("a.png"), "abc");
  EXPECT_EQ(archive->Extract("a.png", 2), "ab");
  EXPECT_FALSE(archive->Has("empty"));
  EXPECT_FALSE(archive->Extract("A.PNG"));  // names match exactly
}

}  // namespace
}  // namespace quillmark
