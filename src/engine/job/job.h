#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/formats/bmp_reader.h"
#include "engine/job/bucket_map.h"
#include "engine/settings/edition.h"
#include "engine/formats/format_registry.h"
#include "engine/formats/save_options.h"
#include "platform/drawing.h"
#include "platform/file_status.h"

// The state of a conversion job, split by owner and lifetime. What the user
// asks for is a JobRequest (job_preparation.h); the preparation turns it
// into a JobSetup that no one changes while the job runs; the input list
// is filled by the imports and read by the runner; the mask numbers belong
// to the runner while it runs and carry over to the next job.
namespace quillmark {

class HeldFolder;
class WatermarkCache;

// Files written to the disk together: one flush of the disk serves them.
// Each stays open until it has its name: a batch takes at most a quarter
// of the files a process may open.
inline constexpr size_t kWriteBatch = 2048;
// An input this large (a 24-bit picture of 22 megapixels) takes a core for
// much longer than a photo's time.
inline constexpr uint64_t kLargeInputBytes = uint64_t{64} << 20;

// Values fixed for a whole job, made by PrepareJob. Read by every worker
// thread of the job at once; nothing writes it while the job runs.
// Where a picture converts a band of rows at a time instead of whole. Below
// `from` bytes (at 3 bytes a pixel; 64 MiB is a picture of about 4,600 x
// 4,600 pixels) the whole picture in memory is quicker.
struct BandLimits {
  uint64_t from = uint64_t{64} << 20;
  uint64_t bandBytes = uint64_t{4} << 20;  // a band holds about this much at 4 bytes a pixel
  // A resize's bands: FreeImage's pass across computes its weights anew on
  // each strip of rows it is given, which larger bands make fewer.
  uint64_t resizeBandBytes = uint64_t{32} << 20;
};

struct JobSetup {
  std::string outputFolder;  // absolute, ends with "/"
  std::string conversion;    // output extension
  int formatNumber = 0;      // FreeImage format of the conversion
  int bitDepth = 0;
  bool autoBitDepth = false;  // bit depth chosen per file
  SaveOptions save;
  std::shared_ptr<const Font> watermarkFont;       // loaded for text watermarks
  std::shared_ptr<WatermarkCache> watermarkCache;  // shared by the files of a text watermark
  std::shared_ptr<FIBITMAP> watermarkPicture;      // a picture watermark, read once
  BmpLimits bmpLimits;                             // largest picture read
  BandLimits bands;  // where the chain allows it
  // The memory the conversions of the job may hold at once; a picture
  // whose conversion takes more is refused before it is read.
  uint64_t memoryBudget = uint64_t{1} << 31;
  // Files brought to the disk together. With 1, each file has its name,
  // and its FileDone, before the next file is started.
  size_t writeBatch = kWriteBatch;
  // Every file converted and named as in a run, and nothing written: a
  // file "written" is one that would be.
  bool dryRun = false;
  // A file whose output exists already is left alone and counted as
  // skipped, so that a stopped job can be resumed.
  bool skipExisting = false;
  // With skipExisting: an output that no longer stands for its input (the
  // input changed after it was written) is made again.
  bool remakeOutdated = false;
  // A file of the front end's own (the run report) that no output may take.
  std::string reservedFile;
  // A watch's folder, which strangers may write into: every input lies
  // below it and is opened there, never through a link that leads out.
  std::shared_ptr<const HeldFolder> heldInputs;
};

// The numbers %rnd% and %n% of the filename mask; both change after every
// converted file. The runner alone changes them, in input-list order.
struct MaskNumbers {
  int random = 1;
  int counter = 1;
};

// Values of one file being converted; the worker that converts the file
// owns them.
struct FileValues {
  std::string inputFile;
  std::string relativeFolder;  // below the folder it was added from; empty or ending in "/"
  int sourceBitDepth = 0;
  int bitDepth = 0;  // the conversion bit depth, resolved for this file
  // What the written file holds, which can differ: a JPEG holds an 8-bit
  // picture of coloured palette entries as 24-bit colour.
  int writtenBitDepth = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  std::string outputPath;
  // When the input was last changed, as it was opened.
  std::optional<FileTime> inputModified;
  // The input's colour profile: whether the output carries it, or why a
  // profile the input names was left out.
  bool colourProfileCarried = false;
  std::string colourProfileNote;
};

// The files of a job, in the order the runner converts them. Filled by the
// imports (one thread at a time), read by the runner; a conversion leaves
// it as it is, so the same files can be converted again.
struct InputList {
  BucketMap<std::string> files;  // full path -> relative sub-folder
  // The sizes of the files of kLargeInputBytes or more the imports found:
  // a job starts them first, so that no core waits for the last of them.
  std::unordered_map<std::string, uint64_t> largeFiles;
  std::string importBase;        // folder of the last folder import, ending in "/"
  std::vector<std::string> acceptedExtensions;
};

// What carries over from one job to the next until the user starts anew.
struct JobState {
  InputList inputs;
  MaskNumbers masks;
};

// Empties the input list, draws a new random mask number and rebuilds the
// accepted input extensions.
void ResetJobState(JobState& job, const FormatRegistry& registry, const Edition& edition);

}  // namespace quillmark
