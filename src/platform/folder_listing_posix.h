#pragma once

#include <vector>

#include "platform/folder_listing.h"

namespace quillmark {

// ListFolder for a folder opened as `descriptor`, which it closes: for the
// POSIX files of the platform layer alone.
std::vector<FolderEntry> ListOpenFolder(int descriptor);

}  // namespace quillmark
