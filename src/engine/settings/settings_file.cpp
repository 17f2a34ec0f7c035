/*
 * Loads and saves the settings record as an INI file by walking the table of fields. Loading lays
 * down defaults, overwrites them with the keys the file has, then migrates values by the layout
 * number that was read. Saving goes group by group and stamps the current layout number whatever
 * the record holds, which keeps a saved file from being migrated again.
 */
#include "engine/settings/settings_file.h"

#include <algorithm>
#include <limits>

#include "engine/settings/ini.h"
#include "platform/file_batch.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

// The groups in the order they are written.
constexpr std::string_view kGroups[] = {"General",    "Window", "Interface", "Input",
                                        "Output",     "Transform", "Adjustment", "Frame",
                                        "Watermark",  "Advanced", "File",       "Privacy",
                                        "Preview"};

// Settings of the current layout version; older files are migrated.
constexpr int32_t kLayoutVersion = 19;

// The path must be empty or end in a separator, since the name is joined straight on; the result
// ends in one too, so calls can be chained.
std::string AppendFolder(std::string path, const char* name) {
  path += name;
  if (!PathExists(path)) CreateFolder(path);
  return path + PathSeparator();
}

void ReadFields(Settings& settings, const IniFile& file) {
  // Missing keys keep the value the record has, which the caller set to
  // the loader's defaults.
  for (const FieldDescriptor& field : SettingsFields()) {
    if (field.persist == Persist::Never) continue;
    // The value so far serves as the fallback in its text form, so a real whose key is missing
    // comes back rounded to six decimals.
    const std::string current = FieldText(settings, field);
    SetFieldText(settings, field, file.Read(field.section, field.key, current));
  }
}

void Migrate(Settings& settings, const std::string& path) {
  // With a cfg of 0, `%filename%` becomes `%filename%.%ext%`; a mask that already holds `%ext%`
  // stays as it is.
  if (settings.cfg < 11 && settings.filenameMask.find("%ext%") == std::string::npos) {
    settings.filenameMask += ".%ext%";
  }
  // Numbers other than Auto move up by two. This must happen once only: nothing in the value shows
  // that it was moved, so a second pass would shift it again.
  if (settings.cfg < 14 && settings.rawLoadAs != RawLoadMode::Auto) {
    // Saturates: a garbage value must not overflow.
    const int64_t moved = FieldNumber(settings, &Settings::rawLoadAs) + 2;
    // The sum is 64-bit: 2147483647 gives 2147483649, which is clamped back to 2147483647.
    SetFieldNumber(settings, &Settings::rawLoadAs,
                   std::min<int64_t>(moved, std::numeric_limits<int32_t>::max()));
  }
  if (settings.cfg < kLayoutVersion) {
    if (const std::optional<IniFile> file = IniFile::Open(path)) {
      // Both modes are looked up here under their `Color Model` keys; a missing key or a 0 keeps
      // the mode already loaded.
      const int32_t psd = ReadDecimal(file->Read("Input", "PSD Color Model", "0"));
      const int32_t tiff = ReadDecimal(file->Read("Output", "TIFF Color Model", "0"));
      if (psd != 0) settings.psdColorMode = static_cast<ColorMode>(psd);
      if (tiff != 0) settings.tiffColorMode = static_cast<ColorMode>(tiff);
    }
  }
}

bool IsWritten(const FieldDescriptor& field, const Settings& settings, const std::string& format) {
  // An empty `format` picks the fields tied to no format; a format's own options wait for the pass
  // that names it.
  if (field.format != format) return false;
  switch (field.persist) {
    case Persist::Always:
      return true;
    case Persist::WindowPosition:
      return settings.saveWindowPosition != 0;
    case Persist::ReadOnly:
    case Persist::Never:
      return false;
  }
  return false;
}

void WriteGroup(IniWriter& writer, const Settings& settings, std::string_view group,
                const std::string& format) {
  for (const FieldDescriptor& field : SettingsFields()) {
    if (field.section == group && IsWritten(field, settings, format)) {
      writer.Value(field.key, field.key == "CFG" ? std::to_string(kLayoutVersion)
                                                 : FieldText(settings, field));
    }
  }
}

// The load and save options of the formats of one list.
const std::vector<std::string>* FormatListOf(std::string_view group, const Edition& edition) {
  if (group == "Input") return &edition.inputFormats;
  if (group == "Output") return &edition.outputFormats;
  return nullptr;
}

}  // namespace

void CsvDelimiterToCharacters(std::string& delimiter) {
  const std::string lower = ToLower(delimiter);
  if (lower == "tab") delimiter = "\t";
  if (lower == "space") delimiter = " ";
  if (lower == "crlf") delimiter = "\r\n";
}

std::string SettingsFilePath() {
  std::string folder(Trim(ApplicationDataFolder()));
  // A new account may have no ~/.config yet.
  CreatePrivateFolders(folder);
  if (!folder.empty()) folder = WithSeparator(std::move(folder));
  folder = AppendFolder(folder, "Quillworks");
  folder = AppendFolder(folder, "quillmark");
  return folder + "config.ini";
}

void LoadSettings(Settings& settings, const std::string& path, const Edition& edition,
                  DesktopSize desktop) {
  const std::optional<IniFile> file = IniFile::Open(path);
  if (!file) {
    ApplyDefaultSettings(settings, false, edition, desktop);
  } else {
    // The loader's defaults: the window defaults with the window at
    // (100, 100), and a file without CFG counts as the oldest layout.
    ApplyDefaultSettings(settings, false, edition, DesktopSize{});
    // Set between the two calls: earlier, the defaults would overwrite it; later, it would hide
    // the number the file gives.
    settings.cfg = 0;
    ReadFields(settings, *file);
  }
  Migrate(settings, path);
  CsvDelimiterToCharacters(settings.csvDelimiter);
}

void SaveSettings(const Settings& settings, const std::string& path, const Edition& edition) {
  IniWriter writer;
  for (const std::string_view group : kGroups) {
    writer.Group(group);
    WriteGroup(writer, settings, group, "");
    if (const auto* formats = FormatListOf(group, edition)) {
      for (const std::string& format : *formats) WriteGroup(writer, settings, group, format);
    }
    writer.Comment();
  }
  WriteFileAtomically(path, writer.Text());
}

}  // namespace quillmark
