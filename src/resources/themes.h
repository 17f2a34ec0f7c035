#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/settings.h"
#include "resources/picture.h"

// The pictures of the window interface: three image sets keyed by picture
// name, filled with the pictures built into the program and then with those
// of the theme archive that `UI Theme` names, and the About banner.
namespace quillmark {

inline constexpr std::array<std::string_view, 3> kButtonKeys = {"Convert", "InFiles", "InFolder"};
inline constexpr std::array<std::string_view, 22> kIconKeys = {
    "New",    "Add",         "InFiles",         "InFolder", "OutFolder", "OutFormat",
    "FavFolder", "ImportFiles", "ExportFiles",   "Exit",     "Copy",      "Delete",
    "SelectAll", "Convert",   "Error",           "Preferences", "CustomConverter", "Help",
    "Email",  "Web",         "Updates",         "About"};

using ImageSet = std::map<std::string, Picture, std::less<>>;

struct ImageSets {
  ImageSet buttons;  // the large buttons
  ImageSet iconsA;   // 16-pixel icons of menus, drop-downs and small toolbars
  ImageSet iconsB;   // the main toolbar's icons, at IconPixelSize(UI Size)
  // The theme's icons at every size above 16 pixels, by size: what screens
  // scaled 1.5 or 2 times show instead of stretched pictures.
  std::map<int, ImageSet> sharperIcons;
  Picture aboutBanner;
};

// Which sets a theme load replaces.
struct ThemeSets {
  bool buttons = true;
  bool iconsA = true;
  bool iconsB = true;
};

// 0 -> 16, 1 -> 24, 2 -> 32, 3 -> 48, 4 -> 64; any other index -> 16.
inline constexpr int kIconSizeCount = 5;
int IconPixelSize(int index);

// Fills the three sets and the banner with the pictures built into the
// program: 64 x 64 for the Convert button, 48 x 48 for the other two, 16 x 16
// icons in both icon sets.
void CreateBuiltinImages(ImageSets& sets);

// The folder of the theme archives: gfx/ in the program's folder, or
// share/quillmark/gfx/ of the prefix the program is installed under.
std::string ThemeFolder(const std::string& programFolder);

struct InstalledTheme {
  std::string key;   // the archive's name without ".zip"
  std::string name;  // the display name
};
// In the order the folder listing gives them.
using InstalledThemes = std::vector<InstalledTheme>;

// Every "*.zip" file of the theme folder with its display name.
InstalledThemes ScanThemes(const std::string& themeFolder);

// The Name of the archive's theme.cfg, read from its first 255 bytes only;
// the key itself when the archive cannot be read.
std::string ThemeDisplayName(const std::string& themeFolder, const std::string& key);

// The value of `key` in `section` of a theme.cfg text, found as the themes
// of the Windows edition find it: the key matches as the prefix of a line
// that begins after a CR LF, the value runs from the first "=" to the next.
std::string ThemeConfigValue(std::string_view text, std::string_view section, std::string_view key);

// The desktop's colours: the default theme has a variant for dark ones.
enum class Backdrop { Light, Dark };

// Replaces the pictures of the selected sets from the theme `UI Theme`
// names. When that archive is gone, the theme scanned last takes its place
// and its key goes into `UI Theme`. A key whose entry is missing, broken or
// too large keeps its picture. On a dark desktop the default theme loads
// its variant for dark desktops ("<key>-dark"), when installed; a theme the
// user chose loads as it is.
void LoadThemeImages(const std::string& themeFolder, const InstalledThemes& themes, Settings& settings,
                     ImageSets& sets, ThemeSets which = {}, Backdrop backdrop = Backdrop::Light);

}  // namespace quillmark
