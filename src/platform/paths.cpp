#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quillmark {
namespace {

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0) return {};
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The permissions a new file gets from this process's umask, read without
// changing it (umask() itself would, for a moment, for every thread).
mode_t NewFileMode() {
  const std::optional<std::string> status = ReadWholeFile("/proc/self/status");
  const size_t at = status ? status->find("Umask:") : std::string::npos;
  if (at == std::string::npos) return 0644;
  return 0666 & ~static_cast<mode_t>(std::strtoul(status->c_str() + at + 6, nullptr, 8));
}

}  // namespace

std::string ProgramFolder() {
  const std::string path = ExecutablePath();
  return path.substr(0, path.rfind('/') + 1);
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

bool PathExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsNonEmptyFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool CreateFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Not blocking on a FIFO, and only regular files: a pipe or a device named
  // as a profile or list file would never end.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(descriptor, buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<size_t>(got));
  }
  close(descriptor);
  if (got < 0) return std::nullopt;
  return content;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool durable) {
  static const mode_t mode = NewFileMode();
  std::string temporary = path.substr(0, path.rfind('/') + 1) + ".quillmark-XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return false;
  fchmod(descriptor, mode);
  const bool written = WriteAll(descriptor, bytes) && (!durable || fsync(descriptor) == 0);
  const bool closed = close(descriptor) == 0;
  if (written && closed && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace quillmark
