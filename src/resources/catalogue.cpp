#include "resources/catalogue.h"

#include <algorithm>
#include <numeric>

#include "engine/settings/ini.h"
#include "platform/text.h"

namespace quillmark {
namespace {

std::u16string UpperUnits(std::string_view text) { return Utf8ToUtf16(ToUpper(text)); }

}  // namespace

TextCatalogue::TextCatalogue(TextCatalogue&& other) noexcept
    : keys_(std::move(other.keys_)),
      texts_(std::move(other.texts_)),
      groups_(std::move(other.groups_)),
      cachedGroup_(other.cachedGroup_.load()) {}

void TextCatalogue::Build(std::span<const CataloguePair> table) {
  for (const CataloguePair& pair : table) {
    const std::string marker = ToUpper(pair.first);
    if (marker == "_END_") break;
    if (marker == "_GROUP_") {
      // Ends the group before this one, so groups_ must already hold an element at the first
      // marker. A group opened after 5 keys has first 5; if no key follows, its last becomes 4,
      // and last below first marks it as empty.
      groups_.back().last = static_cast<int>(keys_.size()) - 1;
      Group group;
      group.name = UpperUnits(pair.second);
      group.first = static_cast<int>(keys_.size());
      groups_.push_back(group);
      continue;
    }
    keys_.push_back(UpperUnits(pair.first));
    texts_.emplace_back(pair.second);
  }
  groups_.back().last = static_cast<int>(keys_.size()) - 1;
  // Starts at 1 because index 0 stands for "no group" in FindGroup.
  for (size_t g = 1; g < groups_.size(); ++g) SortAndIndex(groups_[g]);
}

// Sorts the group's entries by key in code-unit order (equal keys by text)
// and indexes the first entry of each first character.
void TextCatalogue::SortAndIndex(Group& group) {
  if (group.last < group.first) return;
  std::vector<int> order(static_cast<size_t>(group.last - group.first + 1));
  std::iota(order.begin(), order.end(), group.first);
  // Sorts indexes rather than entries, so that each key and its text move together. The order by
  // text makes the choice among equal keys definite: Lookup returns the first of them.
  std::ranges::sort(order, [&](int a, int b) {
    if (keys_[a] != keys_[b]) return keys_[a] < keys_[b];
    return Utf8ToUtf16(texts_[a]) < Utf8ToUtf16(texts_[b]);
  });
  std::vector<std::u16string> keys;
  std::vector<std::string> texts;
  for (const int index : order) {
    keys.push_back(keys_[index]);
    texts.push_back(texts_[index]);
  }
  std::ranges::move(keys, keys_.begin() + group.first);
  std::ranges::move(texts, texts_.begin() + group.first);
  int previous = -1;
  for (int i = group.first; i <= group.last; ++i) {
    const int code = keys_[i].empty() ? -1 : keys_[i].front();
    // Sorted keys with the same first character are neighbours, so only a change of character
    // starts a new index entry. Keys starting above 255 get none, and Lookup refuses them.
    if (code != previous && code >= 0 && code < 256) group.firstIndex[code] = i;
    previous = code;
  }
}

void TextCatalogue::ApplyLanguageFile(const std::string& path) {
  if (path.empty()) return;
  const std::optional<IniFile> file = IniFile::Open(path);
  if (!file) return;
  for (size_t g = 1; g < groups_.size(); ++g) {
    const Group& group = groups_[g];
    if (group.last < group.first) continue;
    const std::string section = Utf16ToUtf8(group.name);
    if (!file->Group(section)) continue;
    for (int i = group.first; i <= group.last; ++i) {
      // The present text is passed as the fallback.
      texts_[i] = file->Read(section, Utf16ToUtf8(keys_[i]), texts_[i]);
    }
  }
}

int TextCatalogue::FindGroup(const std::u16string& name) const {
  const int cached = cachedGroup_.load(std::memory_order_relaxed);
  // The cached index is only a hint, checked by name before use, so threads may overwrite it with
  // relaxed ordering and a stale value costs just a search.
  if (cached > 0 && groups_[cached].name == name) return cached;
  int found = 0;
  for (size_t g = 1; g < groups_.size() && !found; ++g) {
    if (groups_[g].name == name) found = static_cast<int>(g);
  }
  cachedGroup_.store(found, std::memory_order_relaxed);
  return found;
}

std::string TextCatalogue::Lookup(std::string_view groupName, std::string_view keyName) const {
  const std::string notFound(kNoStringError);
  const int g = FindGroup(UpperUnits(groupName));
  if (g == 0) return notFound;
  const Group& group = groups_[g];
  const std::u16string key = UpperUnits(keyName);
  if (key.empty() || key.front() > 255) return notFound;
  const int start = group.firstIndex[key.front()];
  if (start == 0) return notFound;
  for (int i = start; i <= group.last; ++i) {
    if (key == keys_[i]) return texts_[i];
    // The keys are sorted, so once a greater one appears the key cannot follow.
    if (key < keys_[i]) break;
  }
  return notFound;
}

TextCatalogue LoadTextCatalogue(const std::string& languageFile) {
  TextCatalogue catalogue;
  catalogue.Build(BuiltInTexts());
  catalogue.ApplyLanguageFile(languageFile);
  return catalogue;
}

std::string LookupText(const TextCatalogue& catalogue, std::string_view group, std::string_view key) {
  return catalogue.Lookup(group, key);
}

}  // namespace quillmark
