/*
 * Only the slash separates here; a backslash belongs to a name.
 */
#include "platform/path_text.h"

namespace quillmark {

std::string_view PathSeparators() { return "/"; }

char PathSeparator() { return '/'; }

bool IsAbsolutePath(std::string_view path) { return path.starts_with('/'); }

}  // namespace quillmark
