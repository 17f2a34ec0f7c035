#include "resources/themes.h"

#include <algorithm>
#include <optional>

#include "platform/folder_listing.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "resources/builtin_pictures.h"
#include "resources/theme_archive.h"

namespace quillmark {
namespace {

constexpr std::string_view kConfigEntry = "theme.cfg";
// theme.cfg names some thirty entries: a few kilobytes.
constexpr size_t kLargestConfig = size_t{64} << 10;
// The display name is read from this many bytes at the start of theme.cfg.
constexpr size_t kDisplayNameBytes = 255;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where `needle` stands in `text` from `from` on, letter case of ASCII
// letters ignored.
size_t FindIgnoringCase(std::string_view text, std::string_view needle, size_t from = 0) {
  const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                                 text.end(), needle.begin(), needle.end(),
                                 [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
  return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

// Removes the character from both ends.
std::string_view TrimCharacter(std::string_view text, char c) { return Trim(text, std::string_view(&c, 1)); }

std::string ArchivePath(const std::string& themeFolder, const std::string& key) {
  return themeFolder + key + ".zip";
}

// The archive entry a theme.cfg value names at a size: the value itself
// when it holds ".png", else the value, "_", the size and ".png".
std::string EntryName(const std::string& value, int size) {
  if (FindIgnoringCase(value, ".png") != std::string::npos) return value;
  return value + "_" + std::to_string(size) + ".png";
}

template <size_t N>
void LoadSet(const ThemeArchive& archive, std::string_view config, std::string_view section, int size,
             const std::array<std::string_view, N>& keys, ImageSet& set) {
  for (const std::string_view key : keys) {
    const std::string name = EntryName(ThemeConfigValue(config, section, key), size);
    if (!archive.Has(name)) continue;
    const std::optional<std::string> bytes = archive.Extract(name);
    if (!bytes) continue;
    // A broken or oversized picture keeps the key's picture.
    std::optional<Picture> decoded =
        DecodePng({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    if (decoded) set[std::string(key)] = std::move(*decoded);
  }
}

}  // namespace

int IconPixelSize(int index) {
  constexpr int kSizes[kIconSizeCount] = {16, 24, 32, 48, 64};
  return index >= 0 && index < kIconSizeCount ? kSizes[index] : 16;
}

void CreateBuiltinImages(ImageSets& sets) {
  for (const BuiltinPicture& builtin : BuiltinPictures()) {
    std::optional<Picture> picture = DecodePng(builtin.png);
    if (!picture) continue;
    const std::string key(builtin.key);
    switch (builtin.set) {
      case BuiltinSet::Buttons:
        sets.buttons[key] = std::move(*picture);
        break;
      case BuiltinSet::Icons:
        sets.iconsA[key] = *picture;
        sets.iconsB[key] = std::move(*picture);
        break;
      case BuiltinSet::Banner:
        sets.aboutBanner = std::move(*picture);
        break;
    }
  }
}

std::string ThemeFolder(const std::string& programFolder) {
  const std::string beside = programFolder + "gfx/";
  return IsFolder(beside) ? beside : programFolder + "../share/quillmark/gfx/";
}

InstalledThemes ScanThemes(const std::string& themeFolder) {
  InstalledThemes themes;
  for (const FolderEntry& entry : ListFolder(themeFolder)) {
    const std::string& name = entry.name;
    if (name.size() <= 4 || ToLower(name.substr(name.size() - 4)) != ".zip") continue;
    if (IsFolder(themeFolder + name)) continue;
    const std::string key = name.substr(0, name.size() - 4);
    themes.push_back({key, ThemeDisplayName(themeFolder, key)});
  }
  // By name, not in the order the disk lists them: the theme that stands in
  // for a missing one is the same on every disk.
  std::ranges::sort(themes, {}, &InstalledTheme::key);
  return themes;
}

std::string ThemeDisplayName(const std::string& themeFolder, const std::string& key) {
  const std::optional<ThemeArchive> archive = ThemeArchive::Open(ArchivePath(themeFolder, key));
  if (!archive) return key;
  const std::string start = archive->Extract(std::string(kConfigEntry), kDisplayNameBytes).value_or("");
  // Single-byte text: UTF-8 when it is valid UTF-8, Windows-1252 otherwise.
  return DecodeTextFile(ThemeConfigValue(start, "Theme", "Name"));
}

std::string ThemeConfigValue(std::string_view text, std::string_view section, std::string_view key) {
  const size_t header = FindIgnoringCase(text, "[" + std::string(section) + "]");
  if (header == std::string_view::npos) return {};
  const size_t end = std::min(text.find('[', header + 1), text.size());
  // Lines end with CR LF, or with LF alone as Linux editors write them.
  const size_t match = FindIgnoringCase(text, "\n" + std::string(key), header);
  if (match == std::string_view::npos || match <= header || match >= end) return {};
  const size_t lineEnd = text.find('\n', match + 1);
  std::string_view line =
      lineEnd == std::string_view::npos ? std::string_view() : text.substr(match + 1, lineEnd - match - 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  std::string_view value = line.substr(equals + 1);
  value = value.substr(0, value.find('='));
  for (const char c : {' ', '\t', '\r', '\n'}) value = TrimCharacter(value, c);
  return std::string(value);
}

void LoadThemeImages(const std::string& themeFolder, const InstalledThemes& themes, Settings& settings,
                     ImageSets& sets, ThemeSets which, Backdrop backdrop) {
  if (!IsNonEmptyFile(ArchivePath(themeFolder, settings.uiTheme)) && !themes.empty()) {
    settings.uiTheme = themes.back().key;
  }
  std::string key = settings.uiTheme;
  const std::string darkVariant = key + "-dark";
  if (backdrop == Backdrop::Dark && key == DescribedField(&Settings::uiTheme).defaultValue &&
      IsNonEmptyFile(ArchivePath(themeFolder, darkVariant))) {
    key = darkVariant;
  }
  const std::optional<ThemeArchive> archive = ThemeArchive::Open(ArchivePath(themeFolder, key));
  if (!archive) return;
  const std::string config(kConfigEntry);
  const bool configFits = archive->Size(config) <= kLargestConfig;
  const std::string text = configFits ? archive->Extract(config).value_or("") : std::string();
  if (which.buttons) LoadSet(*archive, text, "Buttons", 16, kButtonKeys, sets.buttons);
  if (which.iconsA) LoadSet(*archive, text, "Icons", 16, kIconKeys, sets.iconsA);
  const int toolbarSize = IconPixelSize(ChoiceIndex(settings.uiSize));
  if (which.iconsB) LoadSet(*archive, text, "Icons", toolbarSize, kIconKeys, sets.iconsB);
  if (which.iconsA) {
    // Another theme's sharper icons must not stand in for this one's.
    sets.sharperIcons.clear();
    for (int index = 1; index < kIconSizeCount; ++index) {
      const int size = IconPixelSize(index);
      LoadSet(*archive, text, "Icons", size, kIconKeys, sets.sharperIcons[size]);
    }
  }
}

}  // namespace quillmark
