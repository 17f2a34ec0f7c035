#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bmp_reader.h"
#include "engine/bucket_map.h"
#include "engine/edition.h"
#include "engine/format_registry.h"
#include "platform/drawing.h"

// The job fields: what a conversion job works on besides the settings.
namespace quillmark {

class WatermarkCache;

// Values fixed for a whole job.
struct JobSetup {
  std::string outputFolder;
  std::string conversion;              // output extension
  std::string commandLineInputFormat;  // named in the debug lines
  int formatNumber = 0;                // FreeImage format of the conversion
  int bitDepth = 0;
  bool autoBitDepth = false;  // bit depth chosen per file
  int saveFlags = 0;
  std::shared_ptr<const Font> watermarkFont;  // loaded for text watermarks
  std::shared_ptr<WatermarkCache> watermarkCache;  // while the job converts
  BmpLimits bmpLimits;                        // largest picture read
};

// The numbers %rnd% and %n% of the filename mask; both change after every
// converted file.
struct MaskNumbers {
  int random = 1;
  int counter = 1;
};

// Values of the file being converted.
struct FileValues {
  std::string inputFile;
  std::string relativeFolder;  // below the folder it was added from; empty or ending in "/"
  int sourceBitDepth = 0;
  int bitDepth = 0;  // the conversion bit depth, resolved for this file
  int outputWidth = 0;
  int outputHeight = 0;
  std::string outputPath;
};

struct JobState {
  std::string programFolder;  // ends with "/"
  std::string inputFile;      // file or list file named by -i
  std::string inputPath;      // what -i gave; later the import base folder
  JobSetup setup;
  MaskNumbers masks;
  bool fromCommandLine = false;
  std::string runMode;                // "", "DEBUG" or "T"; kept by a reset
  BucketMap<std::string> inputFiles;  // full path -> relative sub-folder
  std::vector<std::string> acceptedExtensions;
  // Shows each added file in the window; the window mode sets it.
  std::function<void(const std::string&)> showAddedInputFile;
};

// Sets the job fields to their start values (a new random mask number)
// and rebuilds the accepted input extensions.
void ResetJobState(JobState& job, const FormatRegistry& registry, const Edition& edition,
                   const std::string& programFolder);

}  // namespace quillmark
