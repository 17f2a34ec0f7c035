#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/bmp_reader.h"
#include "engine/chain/chain.h"
#include "engine/formats/jpeg_encoder.h"
#include "engine/job/job.h"
#include "engine/chain/picture_plan.h"
#include "platform/file_batch.h"
#include "platform/memory.h"

// One file from input to output: planned, taken through the chain from the
// source its plan says into the sink its job says, named and staged. The
// workers of a job convert several files at once: a conversion reads only
// its context and writes only its own file's values.
namespace quillmark {

// The bytes of an encoded picture.
using EncodedBytes = std::vector<char, PictureAllocator<char>>;

// Adds the bytes at the end; false when there is no memory for them.
bool Append(EncodedBytes& bytes, std::string_view more);

// A picture encoded in the output format, held in memory until it is
// written, already in a spooled file that waits for its name (a picture
// converted a band at a time), or only counted (a dry run).
class EncodedPicture {
 public:
  static EncodedPicture InMemory(EncodedBytes bytes);
  static EncodedPicture Spooled(SpooledFile file);
  static EncodedPicture Counted(uint64_t bytes);
  bool Valid() const { return valid_; }
  // The bytes held in memory; none for a spooled or counted picture.
  std::string_view Bytes() const { return {bytes_.data(), bytes_.size()}; }
  // The bytes it takes, held or not.
  uint64_t Size() const { return size_; }
  // The memory it holds while it waits to be written: none once spooled.
  uint64_t Held() const { return bytes_.size(); }
  // Whether its bytes are held in memory.
  bool InMemory() const { return !bytes_.empty(); }
  // Stages it under its name in the batch; false when it cannot be written.
  bool Stage(const std::string& path, FileBatch& batch);
  // Writes bytes held in memory to a spooled file in the folder, so that
  // they wait for their name there instead; false (and kept as they are)
  // when the file cannot be made or written.
  bool SpoolInto(const std::string& folder);
  // Brings a spooled picture to the disk now, so that it is there when it
  // is named; nothing for one held in memory.
  void Settle() { spool_.Settle(); }

 private:
  // A vector, not a string: assigning an empty picture must free the bytes.
  EncodedBytes bytes_;
  SpooledFile spool_;
  uint64_t size_ = 0;
  bool valid_ = false;
};

// Why a watch leaves an input alone: it could not be opened below the
// watched folder (a link leads out, or a name on its way is one), or what
// it names is no regular file.
inline constexpr std::string_view kLeadsOutside = "it leads outside the watched folder";
// Why a converted file was not written.
inline constexpr std::string_view kNotWritten = "the output file could not be written";

// The file's picture, opened once for all its conversion asks of it: below
// the job's held folder for a watch, by its path otherwise. Notes when the
// input was last changed in `file`.
BmpFile OpenInput(const JobSetup& setup, FileValues& file);

// Converts the file through the chain, whole or in bands as the plan
// says, its output's bytes going to `writer` as they are made. False, with
// `error` saying why, when it fails; `watch` sees the bands on their way.
// The file is taken from `input` for a conversion in bands.
bool ConvertTo(const ConversionContext& context, FileValues& file, BmpFile& input, const PicturePlan& plan,
               const ByteWriter& writer, std::string& error, const ChainWatch& watch = {});

// The file converted as a job writes it: planned, and refused unread when
// its plan says so; in bands into a spooled file in the output folder, or
// whole into memory; a dry run's only counted. No valid picture, with
// `error` saying why, when it cannot be converted.
EncodedPicture ConvertForWriting(const ConversionContext& context, FileValues& file, BmpFile& input,
                                 std::string& error);

// Why an output cannot take the path: it is an input file of the job, or
// the front end's reserved file. Empty when it can.
std::string OutputNameProblem(const JobSetup& setup, const InputList& inputs, const std::string& path);

// The output's path from the mask numbers of the context (or the one the
// file holds, when its name comes out the same whenever it is made), or
// nothing with `error` saying why the file cannot take it: its name leads
// out of the output folder, or is that of an input file of the job or of
// the front end's reserved file. The run, the dry run and the preview all
// ask here.
std::optional<std::string> NameOutput(const ConversionContext& context, const InputList& inputs,
                                      const FileValues& file, std::string& error);

// With JobSetup::skipExisting: whether the file's output exists already,
// told before the file is converted when its name does not need the
// converted picture. The name goes to `file.outputPath`.
bool OutputExistsBeforeConversion(const Settings& settings, const JobSetup& setup, FileValues& file);

// Makes the file's sub-folder below the output folder, when the job keeps
// sub-folders and it is missing: the one place outputs' folders are made.
// Files of one folder come one after the other: `made`, the caller's
// note of the folder made last, spares the look for each.
void MakeOutputSubfolder(const Settings& settings, const JobSetup& setup, const std::string& relativeFolder,
                         std::string& made);

enum class StageResult { Staged, Skipped, Failed };

// Names the converted file and stages it in the batch, which gives it its
// name when committed. Failed (with `error`) when it cannot be named or
// written. Skipped when its output exists and the job skips those; a
// dry run stages nothing.
StageResult StageConverted(const ConversionContext& context, const InputList& inputs, FileValues& file,
                           EncodedPicture& encoded, FileBatch& batch, std::string& error);

// Converts the file and writes it at once; true when the output was
// written. `error` says why not.
bool ConvertFile(const ConversionContext& context, const InputList& inputs, FileValues& file, std::string& error);

}  // namespace quillmark
