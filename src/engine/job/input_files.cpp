#include "engine/job/input_files.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/file_batch.h"
#include "platform/file_status.h"
#include "platform/folder_listing.h"
#include "platform/parallel.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/resource_limits.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using FolderId = std::pair<uint64_t, uint64_t>;

}  // namespace

size_t CountFolderEntries(const std::string& folder) { return ListFolder(folder).size(); }

namespace {

bool HasAcceptedExtension(const InputList& list, const std::string& path) {
  return std::ranges::find(list.acceptedExtensions, ToLower(PathExtension(path))) != list.acceptedExtensions.end();
}

// Adds a file known to be a regular file of `bytes`, more than 0.
bool AddFoundFile(InputList& list, const std::string& path, uint64_t bytes, JobEvents& events) {
  if (!HasAcceptedExtension(list, path) || !list.files.Insert(path, RelativeSubfolder(path, list.importBase))) {
    return false;
  }
  if (bytes >= kLargeInputBytes) list.largeFiles[path] = bytes;
  events.FileAdded(path);
  return true;
}

std::optional<FolderId> FolderIdOf(const std::string& folder) {
  const std::optional<FileStatus> status = StatusOf(folder);
  if (!status || status->kind != FileStatus::Kind::Folder) return std::nullopt;
  return FolderId{status->device, status->id};
}

void CountProcessed(ConversionProgress& progress) {
  const std::lock_guard guard(progress.lock);
  ++progress.currentIndex;
}

// Where an import puts what it finds, and how much of the bound on the
// entries it reads is left.
class Import {
 public:
  Import(InputList& list, ConversionProgress& progress, JobEvents& events, size_t maxEntries)
      : list_(list), progress_(progress), events_(events), maxEntries_(maxEntries) {}

  // Adds a file, or the files of a folder and its sub-folders.
  int AddEntry(const std::string& path, bool mayBeFolder = true) {
    if (mayBeFolder && IsFolder(path)) return ScanFolder(path + PathSeparator());
    return AddInputFile(list_, path, events_) ? 1 : 0;
  }

  // Reads a folder to its end. A folder reached again inside itself
  // through a link is a loop and is not read again; a folder reached
  // through two links that are no loop is read under both names.
  // `counted`: each entry read counts in the progress (those of the folder
  // the import names).
  int ScanFolder(const std::string& folder, bool counted = false) {
    if (!Enter(folder)) return 0;
    const std::vector<FolderEntry> entries = ListFolder(folder);
    LookedAhead found;
    int added = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i % kLookedAhead == 0) found = LookAhead(folder, entries, i);
      if (!TakeEntry()) break;
      if (counted) CountProcessed(progress_);
      const std::string path = folder + entries[i].name;
      switch (found.kinds[i % kLookedAhead]) {
        case Found::Unknown:
          added += AddEntry(path, entries[i].mayBeFolder);
          break;
        case Found::Picture:
          added += AddFoundFile(list_, path, found.bytes[i % kLookedAhead], events_) ? 1 : 0;
          break;
        case Found::Nothing:
          break;
      }
    }
    Leave();
    return added;
  }

  // Makes the folder the innermost one being read; false when it is no
  // folder or is being read further out already.
  bool Enter(const std::string& folder) {
    const std::optional<FolderId> id = FolderIdOf(folder);
    if (!id || std::ranges::find(path_, *id) != path_.end()) return false;
    path_.push_back(*id);
    return true;
  }
  void Leave() { path_.pop_back(); }

  // What a look ahead found of an entry: a picture of the list (a regular
  // file of an accepted extension and more than 0 bytes), nothing for it,
  // or, for what may be a folder, nothing yet.
  enum class Found : char { Unknown, Picture, Nothing };
  static constexpr size_t kLookedAhead = 1024;
  struct LookedAhead {
    std::vector<Found> kinds;
    std::vector<uint64_t> bytes;  // of each picture
  };

  // Looks at the entries from `first` on that the listing calls regular
  // files of an accepted extension, on every core: an import of a large
  // folder waits for one look at each of its files.
  LookedAhead LookAhead(const std::string& folder, const std::vector<FolderEntry>& entries, size_t first) {
    const size_t count = std::min(kLookedAhead, entries.size() - first);
    LookedAhead found{std::vector<Found>(count, Found::Unknown), std::vector<uint64_t>(count)};
    constexpr size_t kEach = 64;
    ParallelFor((count + kEach - 1) / kEach, UsableCores(), [&](size_t part) {
      for (size_t i = part * kEach; i < std::min(count, part * kEach + kEach); ++i) {
        const FolderEntry& entry = entries[first + i];
        const std::string path = folder + entry.name;
        if (entry.mayBeFolder || !HasAcceptedExtension(list_, path)) continue;
        found.bytes[i] = RegularFileBytes(path);
        found.kinds[i] = found.bytes[i] > 0 ? Found::Picture : Found::Nothing;
      }
    });
    return found;
  }

  // Counts one entry read from a folder; false once the import is asked to
  // stop, deep in a tree too, or the bound is reached, which the events
  // hear of once. Links that fan out can make a tree of folders grow
  // without end even without loops. A held import waits here.
  bool TakeEntry() {
    progress_.pause.Pass();
    if (!progress_.Running()) return false;
    if (read_ < maxEntries_) {
      ++read_;
      return true;
    }
    if (!cut_) events_.EntryLimitReached(maxEntries_);
    cut_ = true;
    return false;
  }

 private:
  InputList& list_;
  ConversionProgress& progress_;
  JobEvents& events_;
  const size_t maxEntries_;
  size_t read_ = 0;
  bool cut_ = false;
  std::vector<FolderId> path_;  // the folders being read, outermost first
};

void EndListWork(ConversionProgress& progress, int added) {
  {
    const std::lock_guard guard(progress.lock);
    progress.added += added;
  }
  progress.End();
}


}  // namespace

bool AddInputFile(InputList& list, const std::string& path, JobEvents& events) {
  // A folder whose name ends in an accepted extension is no picture.
  const uint64_t bytes = RegularFileBytes(path);
  return bytes > 0 && AddFoundFile(list, path, bytes, events);
}

std::vector<std::string> ReadListLines(std::string_view bytes) {
  // File names are bytes: only a byte-order mark changes how they are read.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  const std::string text = utf16 ? DecodeTextFile(bytes)
                                 : std::string(bytes.substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0));
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end), " \r");
    if (!line.empty()) lines.emplace_back(Trim(line));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return lines;
}

void ScanFolderWorker(InputList& list, const std::string& folder, ConversionProgress& progress,
                      JobEvents& events, size_t maxEntries) {
  list.importBase = folder;
  Import import(list, progress, events, maxEntries);
  EndListWork(progress, import.ScanFolder(folder, true));
}

void ScanBelowBaseWorker(InputList& list, const std::string& folder, ConversionProgress& progress,
                         JobEvents& events, size_t maxEntries) {
  Import import(list, progress, events, maxEntries);
  EndListWork(progress, import.ScanFolder(folder, true));
}

void ImportListWorker(InputList& list, const std::string& listFile, ConversionProgress& progress,
                      JobEvents& events, size_t maxEntries) {
  const std::optional<std::string> bytes = ReadWholeFile(listFile, kMaxListBytes);
  Import import(list, progress, events, maxEntries);
  int added = 0;
  for (const std::string& line : bytes ? ReadListLines(*bytes) : std::vector<std::string>{}) {
    progress.pause.Pass();
    if (!progress.Running()) break;
    if (!PathExists(line)) continue;
    CountProcessed(progress);
    const bool slash = line.size() > 1 && EndsWithSeparator(line);
    added += import.AddEntry(slash ? line.substr(0, line.size() - 1) : line);
  }
  EndListWork(progress, added);
}

bool FitsListFile(std::string_view path) { return path.find_first_of("\r\n") == std::string_view::npos; }

void ExportListWorker(const std::vector<std::string>& paths, const std::string& listFile,
                      ConversionProgress& progress) {
  std::string text = "\xEF\xBB\xBF";
  int saved = 0;
  for (const std::string& path : paths) {
    progress.pause.Pass();
    if (!progress.Running()) break;
    CountProcessed(progress);
    if (!FitsListFile(path)) continue;
    text += path;
    text += "\r\n";
    ++saved;
  }
  EndListWork(progress, WriteFileAtomically(listFile, text) ? saved : 0);
}

bool ConvertedAfter(std::string_view a, std::string_view b) {
  // The list is walked by its hash buckets, each bucket's latest file
  // first; a folder's files are added in their names' order.
  const size_t bucketA = BucketOf(a), bucketB = BucketOf(b);
  if (bucketA != bucketB) return bucketA > bucketB;
  const std::u16string keyA = WindowsNameKey(FileNamePart(a)), keyB = WindowsNameKey(FileNamePart(b));
  return keyA != keyB ? keyA < keyB : FileNamePart(a) < FileNamePart(b);
}

uint32_t ShardOf(std::string_view relativeFolder, std::string_view path, uint32_t count) {
  // 64-bit FNV-1a over the path below the import folder.
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](std::string_view text) {
    for (const char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
  };
  mix(relativeFolder);
  mix(FileNamePart(path));
  return count == 0 ? 0 : static_cast<uint32_t>(hash % count);
}

void KeepShard(InputList& list, Shard shard) {
  if (shard.count <= 1) return;
  list.files.EraseIf([shard](const std::string& path, const std::string& relativeFolder) {
    return ShardOf(relativeFolder, path, shard.count) != shard.index;
  });
}

}  // namespace quillmark
