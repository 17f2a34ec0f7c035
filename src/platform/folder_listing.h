#pragma once

#include <string>
#include <vector>

// Reading the entries of a folder in one order on every file system.
namespace quillmark {

struct FolderEntry {
  std::string name;
  bool mayBeFolder;  // false for what the listing already calls a regular file
};

// The entries directly inside the folder, "." and ".." left out, in the
// order Windows' NTFS gives them: by their upper-cased names compared as
// UTF-16 code units (names equal so are ordered by their bytes). ext4 lists
// by a hash, tmpfs by age: this order makes imports, %n% and the outputs
// the same everywhere. Empty when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);
// Puts the entries a system's listing gave in that order, "." and ".."
// left out: for the platform layer's listings.
std::vector<FolderEntry> InWindowsOrder(std::vector<FolderEntry> entries);

}  // namespace quillmark
