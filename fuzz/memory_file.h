#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// A file in memory with a path, for harnesses of operations that read files.
class MemoryFile {
 public:
  MemoryFile() : descriptor_(memfd_create("fuzz", 0)) {}
  ~MemoryFile() { close(descriptor_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the content and returns the path that opens it.
  std::string Hold(const uint8_t* data, size_t size) {
    if (ftruncate(descriptor_, 0) != 0) return {};
    size_t written = 0;
    while (written < size) {
      const ssize_t got = pwrite(descriptor_, data + written, size - written, static_cast<off_t>(written));
      if (got <= 0) break;
      written += static_cast<size_t>(got);
    }
    return "/proc/self/fd/" + std::to_string(descriptor_);
  }

 private:
  int descriptor_;
};
