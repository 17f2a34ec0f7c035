#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

// A theme archive read with care: a theme is a file anyone can drop into
// the gfx folder, so what is read from it is bounded.
namespace quillmark {

// What one theme archive may hold at most.
inline constexpr size_t kLargestThemeArchive = size_t{64} << 20;
inline constexpr size_t kMostThemeEntries = 4096;
inline constexpr size_t kLargestThemeEntry = size_t{1} << 20;

class ThemeArchive {
 public:
  // The archive's list of entries of more than 0 bytes and at most
  // kLargestThemeEntry; nothing when the file is no regular file of at
  // most kLargestThemeArchive, no ZIP archive, or lists more than
  // kMostThemeEntries entries.
  static std::optional<ThemeArchive> Open(const std::string& path);
  // The same for an archive in memory.
  static std::optional<ThemeArchive> FromBytes(std::string bytes);

  bool Has(const std::string& name) const { return entries_.contains(name); }
  // The uncompressed size of a listed entry; 0 for one not listed.
  size_t Size(const std::string& name) const {
    const auto found = entries_.find(name);
    return found == entries_.end() ? 0 : found->second;
  }

  // The entry of exactly that name, at most `maxBytes` of it; nothing when
  // it is not listed or cannot be read.
  std::optional<std::string> Extract(const std::string& name, size_t maxBytes = kLargestThemeEntry) const;

 private:
  explicit ThemeArchive(std::string bytes) : bytes_(std::move(bytes)) {}

  std::string bytes_;
  std::map<std::string, size_t> entries_;  // name -> uncompressed size
};

}  // namespace quillmark
