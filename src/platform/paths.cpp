/*
 * Answers questions about paths from the status that StatusOf and NameStatusOf report, where no
 * status means that nothing was found. Folder creation and whole-file reading build on the same
 * status. The answers hold for the moment of the call, so CreateFolders looks again after its
 * attempt and ReadWholeFile checks the size twice.
 */
#include "platform/paths.h"

#include <filesystem>

#include "platform/file_status.h"
#include "platform/path_text.h"

namespace quillmark {

std::string ProgramFolder() { return std::string(FolderPart(ExecutablePath())); }

std::string ProgramName() {
  std::string name(FileNamePart(ExecutablePath()));
  const size_t dot = name.rfind('.');
  // A dot at the start belongs to the name: `.tool` stays whole, while `tool.exe` becomes `tool`.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ProgramFile(std::string_view besideName, std::string_view installedPath) {
  const std::string folder = ProgramFolder();
  const std::string beside = folder + std::string(besideName);
  // The installed path is returned without a check, so a caller may get a path where nothing
  // stands.
  if (PathExists(beside)) return beside;
  // Shown in messages: /usr/share/..., not /usr/bin/../share/...
  return std::filesystem::path(folder + std::string(installedPath)).lexically_normal().string();
}

bool PathExists(const std::string& path) { return StatusOf(path).has_value(); }

bool IsFolder(const std::string& path) {
  const std::optional<FileStatus> status = StatusOf(path);
  return status && status->kind == FileStatus::Kind::Folder;
}

bool NameTaken(const std::string& path) { return NameStatusOf(path).has_value(); }

bool IsFile(const std::string& path) {
  const std::optional<FileStatus> status = StatusOf(path);
  return status && status->kind == FileStatus::Kind::File;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileStatus> first = StatusOf(a), second = StatusOf(b);
  // An id is unique only within its device, so both must match. Two missing paths are not the same
  // file, even when spelled alike.
  return first && second && first->device == second->device && first->id == second->id;
}

uint64_t RegularFileBytes(const std::string& path) {
  const std::optional<FileStatus> status = StatusOf(path);
  return status && status->kind == FileStatus::Kind::File ? status->size : 0;
}

bool CreateFolders(const std::string& path, unsigned mode) {
  if (path.empty() || IsFolder(path)) return IsFolder(path);
  const std::filesystem::path parent = std::filesystem::path(path).lexically_normal().parent_path();
  // The parent of `a/b/` is `a/b`, so the recursion makes `a`, then `a/b`. The root is its own
  // parent, and the comparison with `path` ends the recursion there. The result is ignored because
  // the last step decides.
  if (!parent.empty() && parent.string() != path) CreateFolders(parent.string(), mode);
  // Making a folder that exists fails, as it does for `a/b/` after the recursion or when another
  // process was faster; the second test turns that into success.
  return CreateFolderWithMode(path, mode) || IsFolder(path);
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes) {
  // Only regular files, opened without blocking: a pipe or a device named
  // as a profile or list file would never end.
  const ReadOnlyFile file(path);
  const std::optional<FileStatus> status = file.Status();
  // The size is tested before the reserve below, so a huge file costs no memory.
  if (!status || status->kind != FileStatus::Kind::File || status->size > maxBytes) return std::nullopt;
  std::string content;
  content.reserve(static_cast<size_t>(status->size));
  char buffer[65536];
  // To its end, which may have moved since it was measured.
  while (content.size() <= maxBytes) {
    // A file of exactly `maxBytes` gets one more read, whose 0 proves that it ends there. One that
    // has grown passes the limit by at most one buffer before it is refused.
    const int64_t got = file.ReadAt(content.size(), buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  if (content.size() > maxBytes) return std::nullopt;
  return content;
}

}  // namespace quillmark
