#pragma once

#include <string>

// Names a file's type from its first bytes, whatever its extension.
namespace quillmark {

inline constexpr const char* kUnrecognized = "[ERROR] UNRECOGNIZED";

// The name of the last matching signature of the file's first byte, or
// kUnrecognized.
std::string IdentifyFileType(const std::string& path);

}  // namespace quillmark
