#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace quillmark {
namespace {

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0) return {};
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

}  // namespace

std::string ProgramFolder() {
  const std::string path = ExecutablePath();
  return path.substr(0, path.rfind('/') + 1);
}

std::string RelativePathBase() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  // A current folder that is gone leaves relative paths as they are.
  if (error || folder.empty()) return {};
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

std::string ProgramName() {
  const std::string path = ExecutablePath();
  std::string name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ApplicationDataFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return config;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  return {};
}

std::string ProgramFile(std::string_view besideName, std::string_view installedPath) {
  const std::string folder = ProgramFolder();
  const std::string beside = folder + std::string(besideName);
  if (PathExists(beside)) return beside;
  // Shown in messages: /usr/share/..., not /usr/bin/../share/...
  return std::filesystem::path(folder + std::string(installedPath)).lexically_normal().string();
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NameTaken(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string CanonicalPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string canonical(resolved);
  std::free(resolved);
  return canonical;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

uint64_t RegularFileBytes(const std::string& path) {
  struct stat info {};
  const bool regular = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  return regular ? static_cast<uint64_t>(info.st_size) : 0;
}

bool CreateFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

bool CreateFolders(const std::string& path, unsigned mode) {
  if (path.empty() || IsFolder(path)) return IsFolder(path);
  const std::filesystem::path parent = std::filesystem::path(path).lexically_normal().parent_path();
  if (!parent.empty() && parent.string() != path) CreateFolders(parent.string(), mode);
  return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || IsFolder(path);
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes) {
  // Not blocking on a FIFO, and only regular files: a pipe or a device named
  // as a profile or list file would never end.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > maxBytes) {
    close(descriptor);
    return std::nullopt;
  }
  std::string content;
  content.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0 && content.size() <= maxBytes) {
    content.append(buffer, static_cast<size_t>(got));
  }
  close(descriptor);
  if (got < 0 || content.size() > maxBytes) return std::nullopt;
  return content;
}

}  // namespace quillmark
