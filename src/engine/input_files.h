#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/job.h"
#include "engine/job_runner.h"

// Collecting the files of a job: one file, a folder tree or a list file.
namespace quillmark {

// The text after the last "." of the path's file part, or empty: a space or
// a separator met first, or a dot that starts the file part, means none.
std::string PathExtension(std::string_view path);

// The path up to and including its last "/" or "\\"; empty without one.
std::string_view FolderPart(std::string_view path);

// The folder part of the path with every occurrence of `base` removed, when
// it holds `base`; otherwise empty.
std::string RelativeSubfolder(std::string_view path, std::string_view base);

// Adds a non-empty file with an accepted extension that the map does not
// hold yet, with its sub-folder below the job's input path.
bool AddInputFile(JobState& job, const std::string& path);

// Adds the files of the folder (ending in "/") and of all its sub-folders;
// returns how many were added. Folders reached twice through links are
// read once.
int ScanFolder(JobState& job, const std::string& folder);

// The lines of a list file: any byte-order mark skipped, CR LF or LF line
// ends, spaces trimmed, empty lines dropped.
std::vector<std::string> ReadListLines(std::string_view bytes);

// Worker bodies: the folder of the job's input path, or the list file of
// its input file. Each adds the number of files added to `converted`.
void ScanFolderWorker(JobState& job, ConversionProgress& progress);
void ImportListWorker(JobState& job, ConversionProgress& progress);

}  // namespace quillmark
