#pragma once

#include <string>

#include "engine/settings/edition.h"
#include "engine/settings/settings.h"

// The settings file of the window mode, config.ini in the user's
// application data folder.
namespace quillmark {

// Full path of config.ini, creating its two folders when needed.
std::string SettingsFilePath();

// Fills the record from the file, or with the window defaults when it
// cannot be opened, then brings settings of older versions up to date.
void LoadSettings(Settings& settings, const std::string& path, const Edition& edition,
                  DesktopSize desktop);

// The file may name the CSV delimiter by a word ("tab", "space", "crlf",
// in any case): the delimiter becomes the characters it names.
void CsvDelimiterToCharacters(std::string& delimiter);

// Writes the whole record. A file that cannot be written is skipped
// silently; the old file, if any, stays whole.
void SaveSettings(const Settings& settings, const std::string& path, const Edition& edition);

}  // namespace quillmark
