/*
 * Reads a folder through a descriptor; ListFolder passes on what open gave unchecked, since
 * ListOpenFolder answers a negative one with an empty listing.
 */
#include "platform/folder_listing_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace quillmark {

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  return ListOpenFolder(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::vector<FolderEntry> ListOpenFolder(int descriptor) {
  std::vector<FolderEntry> entries;
  if (descriptor < 0) return entries;
  DIR* directory = fdopendir(descriptor);
  // fdopendir takes the descriptor over only when it succeeds, so only this path closes it by
  // hand.
  if (!directory) {
    close(descriptor);
    return entries;
  }
  while (const dirent* entry = readdir(directory)) entries.push_back({entry->d_name, entry->d_type != DT_REG});
  closedir(directory);
  return InWindowsOrder(std::move(entries));
}

}  // namespace quillmark
