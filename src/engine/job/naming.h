#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "engine/job/job.h"
#include "engine/settings/settings.h"

// Output names from the filename mask, the tokens of watermark texts, the
// output folders and the time stamp of written files.
namespace quillmark {

// What the tokens of one file stand for.
struct TokenValues {
  std::string_view inputFile;
  std::string_view conversion;
  int bitDepth = 0;
  int width = 0;
  int height = 0;
  MaskNumbers masks;
};

TokenValues TokenValuesFor(const JobSetup& setup, const FileValues& file, MaskNumbers masks);

// The text with every occurrence of the token, in any letter case,
// replaced by its value.
std::string MaskTokenValue(std::string_view text, std::string_view token, const TokenValues& values);

// What makes the outputs of a job differ between two runs, or between one
// whole run and one resumed half way ("the filename mask holds %n%"):
// counters, random numbers and clocks in names, counters and random
// numbers in a text watermark. Empty when they come out the same.
std::string VaryingOutputs(const Settings& settings);

// Whether the output name holds what only the converted picture tells
// (%width%, %height%, %bpp%).
bool NameNeedsPicture(const Settings& settings);
// Whether the output name comes out the same whenever it is made: no
// clock, no counter, no random number.
bool NameIsFixed(const Settings& settings);

// The output file name: the mask in lower case with its tokens replaced.
std::string ExpandFilenameMask(const Settings& settings, const TokenValues& values);
// The watermark text with its tokens replaced; other text keeps its case.
std::string ExpandWatermarkText(const Settings& settings, const TokenValues& values);

// The output folder, the file's sub-folder (when kept) and the name from the
// mask, with "." and ".." parts of the last two resolved; nothing when they
// would lead out of the output folder. Sub-folders the mask names stay.
std::optional<std::string> BuildOutputPath(const Settings& settings, const JobSetup& setup,
                                           const FileValues& file, MaskNumbers masks);

// Creates the relative folder, part by part, below the output folder.
void EnsureOutputSubfolders(const std::string& outputFolder, const std::string& relativeFolder);

// Whether the output made from the input still stands for it, by the time
// `File Timestamp` gave the output: the input's own time, unchanged since;
// the time of writing, not before the input's last change. An output of a
// custom time always stands.
// `outputTime`: the output's modification time.
bool OutputIsCurrent(const Settings& settings, const std::string& inputFile, FileTime outputTime);

// Sets the modification time of a written file by `File Timestamp`, the
// original one being the input's as it was opened; the access time is left
// alone.
void ApplyOutputTimestamp(const Settings& settings, const std::optional<FileTime>& inputModified,
                          const std::string& outputFile);

}  // namespace quillmark
