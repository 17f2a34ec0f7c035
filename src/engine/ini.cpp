/*
 * Reads INI text into groups of key and value entries, and builds such text line by line. Open
 * loads the bytes and Parse does the rest; lookups ignore case and take the first match, so an
 * earlier duplicate key wins.
 */
#include "engine/ini.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

std::optional<IniFile> IniFile::Open(const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path, kMaxIniBytes);
  if (!bytes) return std::nullopt;
  return Parse(*bytes);
}

IniFile IniFile::Parse(std::string_view bytes) {
  const std::string text = DecodeTextFile(bytes);
  IniFile file;
  IniGroup* current = nullptr;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end), " \t\r");
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // For "[Main]" the bracket is at 5, so four characters are taken. Without a "]" the count
      // becomes huge and substr stops at the line's end.
      const std::string_view name = Trim(line.substr(1, line.find(']') - 1), kBlanks);
      // A repeated header continues the earlier group. `current` is set anew at each header, so it
      // is not used after an insertion that may move the groups.
      current = const_cast<IniGroup*>(file.Group(name));
      if (!current) current = &file.groups_.emplace_back(IniGroup{std::string(name), {}});
      continue;
    }
    const size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    // Only the first "=" splits: "a = b = c" has the value "b = c".
    current->entries.push_back({std::string(Trim(line.substr(0, equals), kBlanks)),
                                std::string(Trim(line.substr(equals + 1), kBlanks))});
  }
  return file;
}

const IniGroup* IniFile::Group(std::string_view name) const {
  for (const IniGroup& group : groups_) {
    if (EqualsIgnoreCase(group.name, name)) return &group;
  }
  return nullptr;
}

std::string IniFile::Read(std::string_view group, std::string_view key,
                          std::string_view defaultValue) const {
  if (const IniGroup* found = Group(group)) {
    for (const IniEntry& entry : found->entries) {
      if (EqualsIgnoreCase(entry.key, key)) return entry.value;
    }
  }
  return std::string(defaultValue);
}

// The UTF-8 byte order mark gets a line to itself, ahead of the first header.
IniWriter::IniWriter() : text_("\xEF\xBB\xBF\r\n") {}

void IniWriter::Group(std::string_view name) {
  Line("[" + std::string(name) + "]");
}

void IniWriter::Value(std::string_view key, std::string_view value) {
  Line(std::string(key) + " = " + std::string(value));
}

void IniWriter::Comment() { Line("; "); }

void IniWriter::Line(std::string_view line) {
  text_.append(line);
  text_.append("\r\n");
}

}  // namespace quillmark
