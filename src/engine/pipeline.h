#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bitmap.h"
#include "engine/bmp_reader.h"
#include "engine/format_registry.h"
#include "engine/job.h"
#include "engine/jpeg_encoder.h"
#include "engine/settings.h"
#include "platform/file_batch.h"

// One picture from input file to output file: load, edit in the fixed
// order, frame and watermark, output bit depth, name and save. The workers
// of a job convert several files at once: the conversion reads only its
// arguments and writes only its own file's values.
namespace quillmark {

// How the settings save an output format.
SaveOptions SaveOptionsFor(const Settings& settings, std::string_view extension);

// The first depth of the format's list that holds the source depth, else
// the last one.
int AutoBitDepth(const FormatRegistry& registry, std::string_view extension, int sourceDepth);

// Converts the picture to the target depth of the conversion; no picture
// for a depth no conversion makes.
Bitmap ApplyBitDepth(Bitmap picture, int target, std::string_view conversion);

// Called between the steps of a conversion and its bands, where a worker
// may be held still; false abandons the conversion (a preview no longer
// wanted).
using Checkpoint = std::function<bool()>;

// Whether the conversion goes on: a checkpoint that says so, or none.
inline bool Continues(const Checkpoint& checkpoint) { return !checkpoint || checkpoint(); }

// Why a conversion gave up at a checkpoint.
inline constexpr std::string_view kAbandoned = "the conversion was abandoned";

// The steps a conversion takes after rotation and resize that work on each
// row by itself, whatever the rows around it: flips (within the rows given),
// colour adjustment, greyscale and threshold.
Bitmap ApplyRowSteps(Bitmap picture, const Settings& settings, std::string& error, const Checkpoint& checkpoint);

// The picture work of one file (load to output depth). It reads only its
// arguments and fills the file's source depth, bit depth and output size.
// No picture when the file cannot be read; `error` says why.
Bitmap ProcessPicture(const Settings& settings, const JobSetup& setup,
                      const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                      const BmpFile& input, std::string& error, const Checkpoint& checkpoint = {});

// A picture encoded in the output format, held in memory until it is
// written, or, for a picture converted a band at a time, already in a
// spooled file that waits for its name.
class EncodedPicture {
 public:
  // Nothing written when the picture cannot be saved in that format.
  static EncodedPicture Encode(FIBITMAP* picture, int format, const SaveOptions& options);
  static EncodedPicture Spooled(SpooledFile file);
  bool Valid() const { return valid_; }
  bool IsSpooled() const { return spool_.IsOpen(); }
  // The bytes held in memory; none for a spooled picture.
  std::string_view Bytes() const { return {bytes_.data(), bytes_.size()}; }
  // The bytes it takes, in memory or in its file.
  uint64_t Size() const { return IsSpooled() ? spool_.Size() : bytes_.size(); }
  // Stages it under its name in the batch; false when it cannot be written.
  bool Stage(const std::string& path, FileBatch& batch);

 private:
  // A vector, not a string: assigning an empty picture must free the bytes.
  EncodedBytes bytes_;
  SpooledFile spool_;
  bool valid_ = false;
};

// Steps 1 to 14 and the encoding in the output format: the file's bytes in
// memory, or none when it cannot be converted (`error` says why).
EncodedPicture ConvertToMemory(const Settings& settings, const JobSetup& setup,
                               const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                               std::string& error, const Checkpoint& checkpoint = {});

// The same bytes, for a job that writes them: a large picture whose chain
// works row by row is converted a band at a time into a spooled file in the
// output folder, never whole in memory; any other, and every picture of a
// dry run, in memory. `input` is the file opened, which it may take.
EncodedPicture ConvertForWriting(const Settings& settings, const JobSetup& setup,
                                 const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                                 BmpFile& input, std::string& error, const Checkpoint& checkpoint = {});

// With JobSetup::skipExisting: whether the file's output exists already,
// told before the file is converted when its name does not need the
// converted picture. The name goes to `file.outputPath`.
bool OutputExistsBeforeConversion(const Settings& settings, const JobSetup& setup, FileValues& file);

enum class StageResult { Staged, Skipped, Failed };

// Names the converted file from the mask numbers of this moment and stages
// it in the batch, which gives it its name when committed. Failed (with
// `error`) when it cannot be written: its name leads out of the output
// folder or is that of an input file of the job or of the front end's
// reserved file, or the write fails. Skipped when its output exists and
// the job skips those.
StageResult StageConverted(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                           MaskNumbers masks, FileValues& file, EncodedPicture& encoded,
                           FileBatch& batch, std::string& error);

// Converts the file and writes it at once; true when the output was
// written. `error` says why not.
bool ConvertFile(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                 const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                 std::string& error, const Checkpoint& checkpoint = {});

}  // namespace quillmark
