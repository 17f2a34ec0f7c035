#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// INI files: the settings file, profiles, language files and theme
// descriptions. Group and key names are found without regard to case;
// values come back without surrounding spaces and tabs.
namespace quillmark {

struct IniEntry {
  std::string key;
  std::string value;
};

struct IniGroup {
  std::string name;
  std::vector<IniEntry> entries;  // in file order
};

// The largest INI file read: settings files, profiles and language files
// are a few kilobytes.
inline constexpr size_t kMaxIniBytes = size_t{16} << 20;

class IniFile {
 public:
  // Reads a file; nothing when it cannot be opened or read, or is larger
  // than kMaxIniBytes.
  static std::optional<IniFile> Open(const std::string& path);
  // Parses the bytes of a file: a byte-order mark decides the encoding,
  // otherwise valid UTF-8 is UTF-8 and anything else Windows-1252.
  static IniFile Parse(std::string_view bytes);

  // The group of that name, or null. Where a name occurs twice, the
  // groups are one.
  const IniGroup* Group(std::string_view name) const;
  // The value of the first key of that name, or the default when the key
  // or its group is missing.
  std::string Read(std::string_view group, std::string_view key,
                   std::string_view defaultValue) const;

 private:
  // Names are looked up by their upper-case form, so that a file of many
  // groups or keys is read in one pass and each lookup costs the same.
  struct IndexedGroup {
    std::unordered_map<std::string, size_t> firstKeys;  // entry of each key's first line
  };
  // The index of the group of that name, made when it is new.
  size_t AddGroup(std::string_view name);

  std::vector<IniGroup> groups_;
  std::vector<IndexedGroup> indexes_;  // one for each group
  std::unordered_map<std::string, size_t> groupIndex_;
};

// Builds a file in the layout of the settings file: a byte-order mark and
// an empty first line, CR LF line ends, "key = value" lines.
class IniWriter {
 public:
  IniWriter();
  void Group(std::string_view name);
  void Value(std::string_view key, std::string_view value);
  void Comment();
  const std::string& Text() const { return text_; }

 private:
  void Line(std::string_view line);
  std::string text_;
};

}  // namespace quillmark
