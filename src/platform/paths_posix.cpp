/*
 * Asks Linux for the program's own path, the current and configuration folders, resolved names and
 * new folders. A failure shows in the result: empty text, the path as it was given, or false.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace quillmark {

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0) return {};
  // readlink writes no terminating null, so its count alone says where the path ends.
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

std::string RelativePathBase() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  // A current folder that is gone leaves relative paths as they are.
  if (error || folder.empty()) return {};
  // The root folder already ends in its separator and must not get a second.
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

std::string ApplicationDataFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset.
  if (config && *config) return config;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  return {};
}

std::string CanonicalPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string canonical(resolved);
  // Given a null buffer, realpath allocates the result with malloc, and the caller has to free it.
  std::free(resolved);
  return canonical;
}

bool CreateFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

bool CreateFolderWithMode(const std::string& path, unsigned mode) {
  return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

}  // namespace quillmark
