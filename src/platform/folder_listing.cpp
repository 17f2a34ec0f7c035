/*
 * Drops "." and ".." from a raw listing and sorts what remains by name, for the platform listings.
 */
#include "platform/folder_listing.h"

#include "platform/text.h"

namespace quillmark {

std::vector<FolderEntry> InWindowsOrder(std::vector<FolderEntry> entries) {
  std::erase_if(entries, [](const FolderEntry& entry) { return entry.name == "." || entry.name == ".."; });
  SortAsWindowsNames(entries, &FolderEntry::name);
  return entries;
}

}  // namespace quillmark
