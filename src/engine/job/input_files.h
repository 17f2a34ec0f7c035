#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job/job.h"
#include "engine/job/job_events.h"
#include "engine/job/progress.h"

// Collecting the files of a job: one file, a folder tree or a list file.
// The calls run on whichever thread imports (the import workers on theirs);
// one import at a time fills a list, and each added file is told to the
// events of that import.
namespace quillmark {

// Entries (files and folders) one import reads from folders at the most.
inline constexpr size_t kMaxImportEntries = 10'000'000;
// The largest list file read, some two million paths; a larger one adds
// nothing, like a list file that cannot be opened.
inline constexpr size_t kMaxListBytes = size_t{256} << 20;

// The entries directly inside the folder; 0 when it cannot be read.
size_t CountFolderEntries(const std::string& folder);

// Adds a non-empty file with an accepted extension that the list does not
// hold yet, with its sub-folder below the list's import base.
bool AddInputFile(InputList& list, const std::string& path, JobEvents& events);

// The lines of a list file: any byte-order mark skipped, CR LF or LF line
// ends, spaces trimmed, empty lines dropped.
std::vector<std::string> ReadListLines(std::string_view bytes);

// Worker bodies. The folder import adds the files of the folder (ending in
// "/") and of all its sub-folders, and makes the folder the list's import
// base; a list import adds the files and folder trees its lines name and
// leaves the base as it is. A link that leads back into a folder being read
// is not followed; at most `maxEntries` entries are read from folders. Each
// counts the entries it takes in `currentIndex`, adds the number of files
// added to `added` and ends the progress.
void ScanFolderWorker(InputList& list, const std::string& folder, ConversionProgress& progress,
                      JobEvents& events, size_t maxEntries = kMaxImportEntries);
void ImportListWorker(InputList& list, const std::string& listFile, ConversionProgress& progress,
                      JobEvents& events, size_t maxEntries = kMaxImportEntries);
// The folder import of a folder below the list's import base, which stays:
// its files keep their sub-folders below the base.
void ScanBelowBaseWorker(InputList& list, const std::string& folder, ConversionProgress& progress,
                         JobEvents& events, size_t maxEntries = kMaxImportEntries);

// Whether a folder import's job converts the picture `a` after `b`, two
// pictures of one folder: of two whose outputs take one name, a run leaves
// the output of the one it converts after the other.
bool ConvertedAfter(std::string_view a, std::string_view b);

// One of N parts of a job that several runs share: every file falls in
// exactly one, by its path below the folder it was imported from.
struct Shard {
  uint32_t index = 0;  // from 0
  uint32_t count = 1;
};

// The shard of a file with that relative sub-folder and path: a hash that
// every run on every machine computes alike.
uint32_t ShardOf(std::string_view relativeFolder, std::string_view path, uint32_t count);

// Keeps only the files of the shard, in their order.
void KeepShard(InputList& list, Shard shard);

// Whether a list file can hold the path: one per line, so no line break.
bool FitsListFile(std::string_view path);

// Writes the paths to a list file, UTF-8 with a byte-order mark and CR LF
// line ends, leaving out those it cannot hold, until the progress is stopped; the file is replaced whole or
// not at all. Counts the paths in `currentIndex` and those saved in
// `added`, and ends the progress.
void ExportListWorker(const std::vector<std::string>& paths, const std::string& listFile,
                      ConversionProgress& progress);

}  // namespace quillmark
