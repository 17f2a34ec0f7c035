/*
 * Lists a folder by a wildcard search and leaves the order to InWindowsOrder.
 */
#include "platform/folder_listing.h"

#include <windows.h>

#include <utility>

#include "platform/windows_path.h"

namespace quillmark {

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  const std::string pattern = folder.ends_with('/') || folder.ends_with('\\') ? folder + "*" : folder + "/*";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return entries;
  // The opening call has already filled `found` with the first entry, so it is taken before the
  // next is asked for.
  do {
    // A link or junction may lead to a folder.
    const DWORD mayBeFolder = found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    entries.push_back({NarrowText(found.cFileName), mayBeFolder != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return InWindowsOrder(std::move(entries));
}

}  // namespace quillmark
