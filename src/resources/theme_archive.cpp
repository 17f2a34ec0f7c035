/*
 * Reads a theme's ZIP archive through libarchive, straight from a copy of the file held in memory.
 * Opening walks the entry headers once and records names and sizes; nothing is uncompressed at
 * that point. Extracting starts a fresh reader over the same bytes and walks forward to the wanted
 * entry, so a call costs more the later the entry stands.
 */
#include "resources/theme_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "platform/paths.h"

namespace quillmark {
namespace {

// Frees the reader on every return path, the early ones included.
struct ArchiveCloser {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ArchiveCloser>;

// Only the ZIP format is enabled, so other archive kinds are refused. libarchive reads from the
// string's own buffer, which must outlive the reader unchanged.
Reader OpenZip(const std::string& bytes) {
  Reader reader(archive_read_new());
  if (!reader) return nullptr;
  archive_read_support_format_zip(reader.get());
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return nullptr;
  return reader;
}

}  // namespace

std::optional<ThemeArchive> ThemeArchive::Open(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path, kLargestThemeArchive);
  if (!bytes || bytes->empty()) return std::nullopt;
  return FromBytes(std::move(*bytes));
}

std::optional<ThemeArchive> ThemeArchive::FromBytes(std::string bytes) {
  ThemeArchive theme(std::move(bytes));
  const Reader reader = OpenZip(theme.bytes_);
  if (!reader) return std::nullopt;
  archive_entry* entry = nullptr;
  size_t listed = 0;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
    // Counts each header, also those left out of the list below: the 4097th ends the reading.
    if (++listed > kMostThemeEntries) return std::nullopt;
    const char* name = archive_entry_pathname(entry);
    // An entry without a stated size counts as 0 and is not listed.
    const int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    if (name && size > 0 && static_cast<uint64_t>(size) <= kLargestThemeEntry) {
      theme.entries_[name] = static_cast<size_t>(size);
    }
  }
  // A broken archive keeps the entries listed before the break.
  if (status != ARCHIVE_EOF && listed == 0) return std::nullopt;
  return theme;
}

std::optional<std::string> ThemeArchive::Extract(const std::string& name, size_t maxBytes) const {
  const auto listed = entries_.find(name);
  if (listed == entries_.end()) return std::nullopt;
  const Reader reader = OpenZip(bytes_);
  if (!reader) return std::nullopt;
  archive_entry* entry = nullptr;
  while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
    const char* entryName = archive_entry_pathname(entry);
    if (!entryName || name != entryName) continue;
    // A listed size of 3000 with maxBytes 255 gives a buffer of 255 bytes.
    std::string content(std::min(listed->second, maxBytes), '\0');
    size_t got = 0;
    // One read may deliver less than asked for, so reading goes on until the buffer is full.
    while (got < content.size()) {
      const la_ssize_t read = archive_read_data(reader.get(), content.data() + got, content.size() - got);
      if (read <= 0) break;
      got += static_cast<size_t>(read);
    }
    if (got != content.size()) return std::nullopt;
    return content;
  }
  return std::nullopt;
}

}  // namespace quillmark
