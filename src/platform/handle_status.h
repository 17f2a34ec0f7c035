#pragma once

#include <windows.h>

#include <optional>

#include "platform/file_status.h"

// What a handle the system opened tells of its file: for the Windows files
// of the platform layer alone.
namespace quillmark {

// Other programs may go on reading, writing, renaming or removing what is
// opened so.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileTime FromFileTime(const FILETIME& time);
// A reparse point (link, junction) is a link; a folder, a file on a disk,
// or another thing.
FileStatus::Kind KindOfAttributes(DWORD attributes);
std::optional<FileStatus> StatusOfHandle(HANDLE handle);
// Sets errno from the last failed call, for the callers that tell why.
void KeepError();

}  // namespace quillmark
