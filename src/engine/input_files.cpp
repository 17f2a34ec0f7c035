/*
 * Collects the files of a job from a folder tree or a list file into an InputList. Both workers
 * pass each entry to AddEntry, which descends into folders and hands files to AddInputFile, where
 * size, extension and duplicates are checked. An Import carries the list, the events and the
 * folders already seen through the recursion. The workers stop early once the progress is no
 * longer running, and end it in either case.
 */
#include "engine/input_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using FolderIds = std::set<std::pair<dev_t, ino_t>>;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The names in a folder, in the order the file system gives them.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = opendir(folder.c_str());
  // A folder that can't be opened counts as empty, so the scan goes on with the rest.
  if (!directory) return names;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(directory);
  return names;
}

// Remembers a folder; false when it was seen before (a link loop).
bool FirstVisit(const std::string& folder, FolderIds& seen) {
  struct stat info {};
  // stat follows links, so a linked folder shows the device and inode of its target and is
  // recognised by whatever path it is reached.
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         seen.emplace(info.st_dev, info.st_ino).second;
}

// Where an import puts what it finds.
struct Import {
  InputList& list;
  JobEvents& events;
  FolderIds seen;
};

int ScanFolderOnce(Import& import, const std::string& folder);

// Adds a file, or the files of a folder and its sub-folders.
int AddEntry(Import& import, const std::string& path) {
  // The slash is needed because ScanFolderOnce joins folder and name as they are.
  if (IsFolder(path)) return ScanFolderOnce(import, path + "/");
  return AddInputFile(import.list, path, import.events) ? 1 : 0;
}

int ScanFolderOnce(Import& import, const std::string& folder) {
  // The folder is marked before its entries are read, so a link inside that leads back to it ends
  // here.
  if (!FirstVisit(folder, import.seen)) return 0;
  int added = 0;
  for (const std::string& name : FolderEntries(folder)) added += AddEntry(import, folder + name);
  return added;
}

void EndImport(ConversionProgress& progress, int added) {
  {
    // The total is stored before End(), and the inner block releases the lock before that call.
    const std::lock_guard guard(progress.lock);
    progress.added += added;
  }
  progress.End();
}

void CountProcessed(ConversionProgress& progress) {
  const std::lock_guard guard(progress.lock);
  ++progress.currentIndex;
}

}  // namespace

std::string PathExtension(std::string_view path) {
  // Walks back from the end: "/a/b.tar.gz" gives "gz", while "/a/.profile" and "/a.b/c" give
  // nothing.
  for (size_t i = path.size(); i-- > 0;) {
    const char c = path[i];
    if (c == ' ' || IsSeparator(c)) return {};
    if (c != '.') continue;
    if (i == 0 || IsSeparator(path[i - 1])) return {};
    std::string_view extension = path.substr(i + 1);
    // Cuts at a quote left on the path: `a.jpg"` gives "jpg".
    return std::string(extension.substr(0, extension.find('"')));
  }
  return {};
}

std::string_view FolderPart(std::string_view path) {
  const size_t last = path.find_last_of("/\\");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string RelativeSubfolder(std::string_view path, std::string_view base) {
  const std::string_view folder = FolderPart(path);
  if (path.empty() || base.empty() || folder.find(base) == std::string_view::npos) return {};
  std::string relative(folder);
  // With base "/in/", "/in/sub/a.png" gives "sub/". An empty base would be found forever, hence
  // the check above.
  for (size_t at; (at = relative.find(base)) != std::string::npos;) relative.erase(at, base.size());
  return relative;
}

bool AddInputFile(InputList& list, const std::string& path, JobEvents& events) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || info.st_size == 0) return false;
  const std::string extension = ToLower(PathExtension(path));
  if (std::ranges::find(list.acceptedExtensions, extension) == list.acceptedExtensions.end()) {
    return false;
  }
  // A path already in the list is neither counted nor announced.
  if (!list.files.Insert(path, RelativeSubfolder(path, list.importBase))) return false;
  events.FileAdded(path);
  return true;
}

int ScanFolder(InputList& list, const std::string& folder, JobEvents& events) {
  Import import{list, events, {}};
  return ScanFolderOnce(import, folder);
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
    // Steps past the line feed, or to the end when the last line has none, so the loop always
    // finishes.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return lines;
}

void ScanFolderWorker(InputList& list, const std::string& folder, ConversionProgress& progress,
                      JobEvents& events) {
  // Must be set before the scan: AddInputFile works out each sub-folder from it.
  list.importBase = folder;
  Import import{list, events, {}};
  FirstVisit(folder, import.seen);
  int added = 0;
  for (const std::string& name : FolderEntries(folder)) {
    // Checked between the folder's direct entries only; a sub-folder once begun is read to its
    // end.
    if (!progress.Running()) break;
    CountProcessed(progress);
    added += AddEntry(import, folder + name);
  }
  EndImport(progress, added);
}

void ImportListWorker(InputList& list, const std::string& listFile, ConversionProgress& progress,
                      JobEvents& events) {
  const std::optional<std::string> bytes = ReadWholeFile(listFile);
  int added = 0;
  for (const std::string& line : bytes ? ReadListLines(*bytes) : std::vector<std::string>{}) {
    if (!progress.Running()) break;
    if (!PathExists(line)) continue;
    CountProcessed(progress);
    // The seen folders start afresh for each line, so a folder listed twice is scanned twice.
    Import import{list, events, {}};
    // Drops the slash that AddEntry puts back, but leaves "/" itself whole.
    const bool slash = line.size() > 1 && line.ends_with('/');
    added += AddEntry(import, slash ? line.substr(0, line.size() - 1) : line);
  }
  EndImport(progress, added);
}

}  // namespace quillmark
