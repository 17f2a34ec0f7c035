/*
 * Keeps short lists of names inside single strings. Fields are cut out by position, so a folder is
 * remembered by rebuilding the whole tab-separated text around it, and loaded lists are cut at a
 * separator without being parsed.
 */
#include "ui/main/output_folders.h"

#include <algorithm>

#include "platform/text.h"

namespace quillmark {
namespace {

// Field `index` of the tab-separated text, spaces trimmed.
std::string_view Field(std::string_view text, int index) {
  for (int i = 0; i < index; ++i) {
    const size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return {};
    text.remove_prefix(tab + 1);
  }
  return Trim(text.substr(0, text.find('\t')));
}

}  // namespace

std::vector<std::string> RecentOutputFolders(std::string_view recent, int number) {
  std::vector<std::string> folders;
  for (int i = 0; i < number; ++i) {
    const std::string_view folder = Field(recent, i);
    if (!folder.empty()) folders.emplace_back(folder);
  }
  return folders;
}

bool RememberOutputFolder(std::string& recent, const std::string& folder, int number) {
  if (folder.empty()) return false;
  const std::string key = ToUpper(folder);
  // Built apart from recent, since the entries are views into that text until it is replaced. With
  // number 3, remembering "b" in A, B, C gives b, A, C.
  std::string updated = folder;
  int taken = 1;
  for (int i = 0; i < number; ++i) {
    const std::string_view entry = Field(recent, i);
    if (entry.empty() || taken >= number || ToUpper(entry) == key) continue;
    updated += '\t';
    updated += entry;
    ++taken;
  }
  recent = std::move(updated);
  return true;
}

namespace {

// The first `count` entries of a list separated by `separator`.
void KeepFirst(std::string& list, char separator, size_t count) {
  size_t at = 0;
  // Each pass steps past one separator, so at ends just behind the last kept entry; a shorter list
  // returns untouched. The count must be at least 1, or at - 1 would wrap.
  for (size_t kept = 0; kept < count; ++kept) {
    at = list.find(separator, at);
    if (at == std::string::npos) return;
    ++at;
  }
  list.resize(at - 1);
}

}  // namespace

void TrimLoadedLists(Settings& settings) {
  KeepFirst(settings.recentOutFolders, '\t', static_cast<size_t>(std::clamp<int>(settings.outFoldersNumber, 1, 50)));
  for (std::string* list : {&settings.fonts, &settings.fontColors, &settings.backColors}) {
    KeepFirst(*list, ',', kLongestPickList);
  }
}

}  // namespace quillmark
