/*
 * Splits INI text into groups of entries and finds values through maps keyed by upper-case names;
 * a small writer builds such text in the other direction. One number from groupIndex_ addresses
 * both groups_ and indexes_, so the two vectors must always grow together. Reading goes from group
 * name to that number, then from key to a position among the group's entries.
 */
#include "engine/settings/ini.h"

#include <optional>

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
  std::optional<size_t> current;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end), " \t\r");
    // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop for
    // ever, so the rest is dropped whole instead.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // For "[CLI]" the bracket is at 4 and the count is 3. Without a bracket the count is huge
      // and substr stops at the line's end, so "[CLI" also gives CLI.
      current = file.AddGroup(Trim(line.substr(1, line.find(']') - 1), kBlanks));
      continue;
    }
    const size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    std::vector<IniEntry>& entries = file.groups_[*current].entries;
    entries.push_back({std::string(Trim(line.substr(0, equals), kBlanks)),
                       std::string(Trim(line.substr(equals + 1), kBlanks))});
    // try_emplace keeps the first position of a repeated key, while the repeat still stays in the
    // entries.
    file.indexes_[*current].firstKeys.try_emplace(ToUpper(entries.back().key), entries.size() - 1);
  }
  return file;
}

size_t IniFile::AddGroup(std::string_view name) {
  const auto [found, added] = groupIndex_.try_emplace(ToUpper(name), groups_.size());
  if (added) {
    groups_.push_back(IniGroup{std::string(name), {}});
    indexes_.emplace_back();
  }
  return found->second;
}

const IniGroup* IniFile::Group(std::string_view name) const {
  const auto found = groupIndex_.find(ToUpper(name));
  return found == groupIndex_.end() ? nullptr : &groups_[found->second];
}

std::string IniFile::Read(std::string_view group, std::string_view key,
                          std::string_view defaultValue) const {
  const auto found = groupIndex_.find(ToUpper(group));
  if (found == groupIndex_.end()) return std::string(defaultValue);
  const auto& keys = indexes_[found->second].firstKeys;
  const auto entry = keys.find(ToUpper(key));
  if (entry == keys.end()) return std::string(defaultValue);
  return groups_[found->second].entries[entry->second].value;
}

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
