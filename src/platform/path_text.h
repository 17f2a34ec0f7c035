#pragma once

#include <string>
#include <string_view>

// The parts of a path as text.
namespace quillmark {

// The characters that separate a path's folders: "/" (on Linux "\" is an
// ordinary character of a name), and "\" too on Windows.
std::string_view PathSeparators();
// The separator the program writes: "/", or "\" on Windows.
char PathSeparator();
// Whether the path counts from no base: it begins with a separator (on
// Windows also "\\server\share\", "\\?\C:\" and "\pics", on the current
// drive), or on Windows with a drive letter and a separator ("C:\").
bool IsAbsolutePath(std::string_view path);
bool EndsWithSeparator(std::string_view path);
// The path with a separator at its end.
std::string WithSeparator(std::string path);
// The path with the separator the program writes in place of any other
// ("C:/pics/" is "C:\pics\" on Windows).
std::string NativeSeparators(std::string path);

// The text after the last "." of the path's file part, or empty: a space or
// a separator met first, or a dot that starts the file part, means none.
std::string PathExtension(std::string_view path);

// The path up to and including its last separator; empty without one.
std::string_view FolderPart(std::string_view path);
// The path after its last separator.
std::string_view FileNamePart(std::string_view path);

// The folder part of the path without `base`, when it begins with `base`;
// otherwise empty.
std::string RelativeSubfolder(std::string_view path, std::string_view base);

}  // namespace quillmark
