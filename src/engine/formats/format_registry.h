#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/job/bucket_map.h"
#include "engine/settings/edition.h"

// Every format the engine knows; the edition's lists select from it.
namespace quillmark {

struct OutputFormat {
  int formatNumber = 0;  // FreeImage's FREE_IMAGE_FORMAT
  std::string extension;
  std::string description;
  std::string bitDepths;  // ascending, separated by ","
};

struct InputFormat {
  std::string group;  // main extension of the format
  std::string description;
};

struct FormatRegistry {
  BucketMap<OutputFormat> outputFormats;  // by lower-case extension
  BucketMap<InputFormat> inputFormats;    // by lower-case extension
};

FormatRegistry BuildFormatRegistry();

// Input extensions whose group is in the edition's input list, grouped by
// that list and in the input map's iteration order.
std::vector<std::string> AcceptedInputExtensions(const FormatRegistry& registry,
                                                 const Edition& edition);

// The bit depths of the output format, ascending; empty for an unknown one.
std::vector<int> BitDepths(const FormatRegistry& registry, std::string_view extension);

// The first depth of the format's list that holds the source depth, else
// the last one.
int AutoBitDepth(const FormatRegistry& registry, std::string_view extension, int sourceDepth);

// True when the extension is in the edition's output list (exact case).
bool IsOutputFormat(const Edition& edition, std::string_view extension);

// True for 0 (Auto) and for every depth the output format can be saved with.
bool IsValidBitDepth(const FormatRegistry& registry, std::string_view extension, int bitDepth);

// The filter of the open-file dialog: "|"-separated pairs of a title and its
// patterns, all accepted extensions first and all files last.
std::string OpenFileFilter(const FormatRegistry& registry, const std::vector<std::string>& accepted,
                           std::string_view allSupportedTitle, std::string_view allFilesTitle);

}  // namespace quillmark
