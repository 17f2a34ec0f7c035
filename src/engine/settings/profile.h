#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/ini.h"
#include "engine/settings/settings.h"

// Console profiles: INI files whose [CLI] group holds long option names as
// keys. The console reads them with --profile; the window writes its
// conversion settings as one and reads one back, through the option table.
namespace quillmark {

// What a profile's [CLI] group gave: how many of its keys were applied,
// the keys that name no option a profile takes, and those whose value the
// option refuses (a count that is none), which change nothing.
struct ProfileKeys {
  size_t taken = 0;
  std::vector<std::string> unknown;
  std::vector<std::string> refused;
};
// Applies the [CLI] group of a profile file. Nothing when the file cannot be
// opened; a file without the group changes nothing.
std::optional<ProfileKeys> LoadCliProfile(const std::string& path, Settings& settings);
// The same for a file already read. `whole` refuses every value that is
// not IsWholeValue, not only the counts.
ProfileKeys ApplyCliProfile(const IniFile& file, Settings& settings, bool whole = false);

// Whether the field is one that an option sets or switches on: the settings
// a profile carries.
bool IsProfileSetting(const FieldDescriptor& field);

struct ExportedProfile {
  std::string text;  // UTF-8, LF line ends
  size_t settings = 0;  // the options it gives
  // Settings-file keys of the settings the console cannot be given as they
  // stand: the profile leaves them at the console's defaults.
  std::vector<std::string_view> unexpressed;
};

// The profile that gives the console `settings`: the options whose values
// differ from the console's defaults (`consoleDefaults`), under a comment
// line naming the program and `date`. Settings of a step that is off are
// left out, as the step ignores them.
ExportedProfile ExportCliProfile(const Settings& settings, const Settings& consoleDefaults, std::string_view date);

struct ImportedProfile {
  bool opened = false;
  ProfileKeys keys;
  // Whether the file carries a profile: a [CLI] group with a key taken.
  bool Carries() const { return keys.taken > 0; }
};

// The settings a console run with the profile would convert with: every
// profile setting goes back to the console's defaults, then the profile
// applies, its values read whole. Other settings (window, history,
// formats) stay.
ImportedProfile ImportCliProfile(const std::string& path, const Settings& consoleDefaults, Settings& settings);

}  // namespace quillmark
