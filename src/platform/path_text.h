#pragma once

#include <string>
#include <string_view>

// The parts of a path as text: only "/" separates folders.
namespace quillmark {

// The text after the last "." of the path's file part, or empty: a space or
// a "/" met first, or a dot that starts the file part, means none.
std::string PathExtension(std::string_view path);

// The path up to and including its last "/"; empty without one.
std::string_view FolderPart(std::string_view path);
// The path after its last "/".
std::string_view FileNamePart(std::string_view path);

// The folder part of the path without `base`, when it begins with `base`;
// otherwise empty.
std::string RelativeSubfolder(std::string_view path, std::string_view base);

}  // namespace quillmark
