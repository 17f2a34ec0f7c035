#pragma once

#include <string>

// Paths as Windows' wide calls take them: for the Windows files of the
// platform layer alone.
namespace quillmark {

// The path in UTF-16 with "\" for "/"; an absolute one beyond MAX_PATH
// gets the prefix of long paths (\\?\, or \\?\UNC\ for \\server\share).
std::wstring WidePath(const std::string& path);
// UTF-16 text back to UTF-8.
std::string NarrowText(const std::wstring& text);

}  // namespace quillmark
