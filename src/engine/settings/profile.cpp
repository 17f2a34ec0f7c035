#include "engine/settings/profile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/settings/option_table.h"
#include "engine/settings/product.h"
#include "engine/settings/setting_values.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using S = Settings;

// The option of a profile key, found by the key's upper-case form: a
// profile may hold any number of keys.
const OptionEntry* ProfileOption(std::string_view key) {
  static const std::unordered_map<std::string, const OptionEntry*> kByName = [] {
    std::unordered_map<std::string, const OptionEntry*> byName;
    for (const OptionEntry& option : OptionTable()) {
      if (!option.profileName.empty()) byName.try_emplace(ToUpper(option.profileName), &option);
    }
    return byName;
  }();
  const auto found = kByName.find(ToUpper(key));
  return found == kByName.end() ? nullptr : found->second;
}

// Profiles quote the mask, which may begin or end with spaces.
bool IsQuoted(const OptionEntry& entry) { return entry.setting == FieldMember(&S::filenameMask); }

bool ApplyProfileValue(const OptionEntry& entry, std::string_view value, Settings& settings) {
  return ApplyOptionSetting(entry, IsQuoted(entry) ? Trim(value, "\"") : value, settings);
}

// Settings that count only while another holds a value, besides those of a
// step that an option switches on.
struct Condition {
  FieldMember field;
  FieldMember on;
  int64_t value;
};
const Condition kConditions[] = {
    {&S::customTimestamp, &S::fileTimestamp, ChoiceIndex(TimestampKind::Custom)},
};

// Whether the field's value changes what a conversion writes.
bool Counts(const Settings& settings, const FieldMember& field) {
  for (const OptionEntry& entry : OptionTable()) {
    if (entry.setting == field && entry.enable && FieldNumber(settings, *entry.enable) != entry.enableValue) {
      return false;
    }
  }
  return std::ranges::none_of(kConditions, [&](const Condition& condition) {
    return condition.field == field && FieldNumber(settings, condition.on) != condition.value;
  });
}

bool Differs(const Settings& a, const Settings& b, const FieldMember& member) {
  const FieldDescriptor& field = DescribedField(member);
  return FieldText(a, field) != FieldText(b, field);
}

// "1.500000" as "1.5".
std::string ShortFraction(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

// The value of the option that gives the field its value, or nothing when
// the option cannot spell it (a switch that stores another value, a choice
// without a word).
std::optional<std::string> OptionText(const OptionEntry& entry, const Settings& settings) {
  const FieldDescriptor& field = DescribedField(*entry.setting);
  switch (entry.kind) {
    case ValueKind::Switch:
      if (FieldNumber(settings, field.member) != entry.switchValue) return std::nullopt;
      return std::string();
    case ValueKind::Keyword: {
      const auto* words = std::get_if<KeywordTable>(&field.values);
      std::string word = words ? KeywordName(*words, static_cast<int>(FieldNumber(settings, field.member)), field.format)
                               : std::string();
      if (word.empty()) return std::nullopt;
      return word;
    }
    case ValueKind::Fraction:
      return ShortFraction(FieldText(settings, field));
    case ValueKind::Text:
    case ValueKind::JobPath:
      return IsQuoted(entry) ? '"' + FieldText(settings, field) + '"' : FieldText(settings, field);
    case ValueKind::Integer:
    case ValueKind::Count:
      break;
  }
  return FieldText(settings, field);
}

// Whether an option of the same step writes a value of its own, which
// switches the step on as well.
bool StepHasValue(const OptionEntry& entry, const Settings& settings, const Settings& applied) {
  return std::ranges::any_of(OptionTable(), [&](const OptionEntry& other) {
    return !other.profileName.empty() && other.enable == entry.enable && other.enableValue == entry.enableValue &&
           Differs(applied, settings, *other.setting) && OptionText(other, settings);
  });
}

std::string ProfileLine(const OptionEntry& entry, const std::string& value) {
  return std::string(entry.profileName) + (value.empty() ? " =\n" : " = " + value + "\n");
}

}  // namespace

ProfileKeys ApplyCliProfile(const IniFile& file, Settings& settings, bool whole) {
  ProfileKeys keys;
  const IniGroup* group = file.Group("CLI");
  if (!group) return keys;
  for (const IniEntry& key : group->entries) {
    const OptionEntry* entry = ProfileOption(key.key);
    if (!entry) {
      keys.unknown.push_back(key.key);
      continue;
    }
    // A key given twice takes, both times, the value the file reader
    // returns for it: the first.
    const std::string value = file.Read("CLI", key.key, key.value);
    if ((!whole || IsWholeValue(*entry, IsQuoted(*entry) ? Trim(value, "\"") : value)) &&
        ApplyProfileValue(*entry, value, settings)) {
      ++keys.taken;
    } else {
      keys.refused.push_back(key.key);
    }
  }
  return keys;
}

std::optional<ProfileKeys> LoadCliProfile(const std::string& path, Settings& settings) {
  if (path.empty()) return std::nullopt;
  const std::optional<IniFile> file = IniFile::Open(path);
  if (!file) return std::nullopt;
  return ApplyCliProfile(*file, settings);
}

bool IsProfileSetting(const FieldDescriptor& field) {
  return std::ranges::any_of(OptionTable(), [&](const OptionEntry& entry) {
    return !entry.profileName.empty() && (entry.setting == field.member || entry.enable == field.member);
  });
}

ExportedProfile ExportCliProfile(const Settings& settings, const Settings& consoleDefaults, std::string_view date) {
  ExportedProfile profile;
  profile.text = "; " + ProductTitle() + " profile, exported " + std::string(date) + "\n[CLI]\n";
  // What the console holds after the lines so far. A step is switched on by
  // the options that give it values; one that only takes defaults is
  // switched on by its first option, at its default value.
  Settings applied = consoleDefaults;
  for (const OptionEntry& entry : OptionTable()) {
    if (entry.profileName.empty() || !entry.setting || !Counts(settings, *entry.setting)) continue;
    const bool differs = Differs(applied, settings, *entry.setting);
    const bool enables = entry.enable && FieldNumber(applied, *entry.enable) != FieldNumber(settings, *entry.enable) &&
                         !StepHasValue(entry, settings, applied);
    if (!enables && !differs) continue;
    const std::optional<std::string> value = OptionText(entry, settings);
    if (!value) continue;
    ApplyProfileValue(entry, *value, applied);
    profile.text += ProfileLine(entry, *value);
    ++profile.settings;
  }
  // Read back as the console reads it, so that what the file format cannot
  // carry (blanks around a text, a quote ending a mask) is named too.
  Settings reread = consoleDefaults;
  ApplyCliProfile(IniFile::Parse(profile.text), reread);
  for (const FieldDescriptor& field : SettingsFields()) {
    if (IsProfileSetting(field) && Counts(settings, field.member) && Differs(reread, settings, field.member)) {
      profile.unexpressed.push_back(field.key);
    }
  }
  return profile;
}

ImportedProfile ImportCliProfile(const std::string& path, const Settings& consoleDefaults, Settings& settings) {
  ImportedProfile imported;
  const std::optional<IniFile> file = path.empty() ? std::nullopt : IniFile::Open(path);
  if (!file) return imported;
  imported.opened = true;
  for (const FieldDescriptor& field : SettingsFields()) {
    if (IsProfileSetting(field)) SetFieldText(settings, field, FieldText(consoleDefaults, field));
  }
  imported.keys = ApplyCliProfile(*file, settings, true);
  return imported;
}

}  // namespace quillmark
