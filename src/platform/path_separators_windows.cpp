#include "platform/path_text.h"

namespace quillmark {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string_view PathSeparators() { return "/\\"; }

char PathSeparator() { return '\\'; }

// "\pics" counts from the root of the current drive, not the current folder.
bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return true;
  const bool drive = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
  return drive && IsSeparator(path[2]);
}

}  // namespace quillmark
