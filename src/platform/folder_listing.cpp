#include "platform/folder_listing.h"

#include <dirent.h>

#include <algorithm>
#include <string_view>

#include "platform/text.h"

namespace quillmark {

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  DIR* directory = opendir(folder.c_str());
  if (!directory) return entries;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type != DT_REG});
  }
  closedir(directory);
  SortAsWindowsNames(entries, &FolderEntry::name);
  return entries;
}

}  // namespace quillmark
