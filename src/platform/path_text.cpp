/*
 * Cuts and rewrites paths as plain text, without asking the file system. The functions share one
 * set of separators, the one PathSeparators returns. FolderPart and FileNamePart cut at the same
 * point, so the two joined give the path back; both return views into the caller's text, which
 * must outlive them.
 */
#include "platform/path_text.h"

namespace quillmark {
namespace {

bool IsSeparator(char c) { return PathSeparators().find(c) != std::string_view::npos; }

}  // namespace

std::string PathExtension(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;) {
    const char c = path[i];
    if (c == ' ' || IsSeparator(c)) return {};
    if (c != '.') continue;
    if (i == 0 || IsSeparator(path[i - 1])) return {};
    std::string_view extension = path.substr(i + 1);
    // A closing quote and what follows it are dropped, so a path ending in `a.png"` still gives
    // `png`.
    return std::string(extension.substr(0, extension.find('"')));
  }
  return {};
}

bool EndsWithSeparator(std::string_view path) { return !path.empty() && IsSeparator(path.back()); }

std::string WithSeparator(std::string path) {
  if (!EndsWithSeparator(path)) path += PathSeparator();
  return path;
}

std::string NativeSeparators(std::string path) {
  for (char& c : path) {
    if (IsSeparator(c)) c = PathSeparator();
  }
  return path;
}

std::string_view FolderPart(std::string_view path) {
  const size_t last = path.find_last_of(PathSeparators());
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string_view FileNamePart(std::string_view path) { return path.substr(FolderPart(path).size()); }

std::string RelativeSubfolder(std::string_view path, std::string_view base) {
  const std::string_view folder = FolderPart(path);
  if (base.empty() || !folder.starts_with(base)) return {};
  // `base` should end in its separator: `pics/2024/a.jpg` without `pics/` leaves `2024/`, but
  // without `pics` it leaves `/2024/`.
  return std::string(folder.substr(base.size()));
}

}  // namespace quillmark
