#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "platform/text.h"

namespace quillmark {

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  return ListOpenFolder(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::vector<FolderEntry> ListOpenFolder(int descriptor) {
  std::vector<FolderEntry> entries;
  if (descriptor < 0) return entries;
  DIR* directory = fdopendir(descriptor);
  if (!directory) {
    close(descriptor);
    return entries;
  }
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type != DT_REG});
  }
  closedir(directory);
  SortAsWindowsNames(entries, &FolderEntry::name);
  return entries;
}

}  // namespace quillmark
