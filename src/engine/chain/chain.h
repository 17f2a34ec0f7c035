#pragma once

#include <any>
#include <memory>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/chain/band_stage.h"
#include "engine/formats/bitmap.h"
#include "engine/formats/bmp_reader.h"
#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/settings/settings.h"

// The picture chain: the steps of a conversion in their fixed order, and
// the one runner that takes every picture through them, from a source of
// rows into a sink. A picture read whole is a source of one band; a big
// one read in bands is the same chain run band by band. Whether a picture
// may go in bands follows from the steps' reach, never from a list.
namespace quillmark {

// Called between the steps of a conversion and before its bands, where a
// worker may be held still; false abandons the conversion (a preview no
// longer wanted).
using Checkpoint = std::function<bool()>;

// Why a conversion gave up at a checkpoint.
inline constexpr std::string_view kAbandoned = "the conversion was abandoned";

// What one conversion works with. Its parts are the job's, read by every
// worker at once; the mask numbers are those of this file.
struct ConversionContext {
  const Settings& settings;
  const JobSetup& setup;
  const FormatRegistry& registry;
  MaskNumbers masks;
  Checkpoint checkpoint = {};
  // The threads the steps of one whole picture may share.
  unsigned threads = 1;

  // Whether the conversion goes on at this point.
  bool Continues() const { return !checkpoint || checkpoint(); }
};

// What a step needs of the picture: each row by itself, wherever it lies,
// so that a band of rows will do; or the whole picture, unless it streams
// (see ChainStep::streams).
enum class Reach { Rows, Whole };

// What a step sees as it works on a band.
struct StepInput {
  const ConversionContext& context;
  const FileValues& file;
  int64_t top;          // of the band, in the picture's rows from its top
  PictureSize picture;  // the picture the band is part of, at this step
  const std::any& prepared;  // what the step made for the file
  bool inBands = false;      // the band is one of a picture too big to be held
};

// A picture as a plan sees it before it is read: its size and the bits of
// its pixels.
// What a step that streams a big picture is made with: the picture as it
// reaches the step, and the order its bands go on in.
struct StageInput {
  const ConversionContext& context;
  PictureSize picture;
  BandOrder order;
};

struct PlannedPicture {
  PictureSize size;
  int bits = 24;

  uint64_t Bytes() const;
};

// What a step takes of memory as it works on a whole picture: the most it
// holds at once (its input, what it makes and its scratch), and the picture
// it leaves.
struct StepMemory {
  uint64_t peakBytes = 0;
  PlannedPicture output;
};

struct ChainStep {
  std::string_view name;
  // Whether the step acts on a picture of this size, at its place in the chain.
  bool (*on)(const Settings& settings, const JobSetup& setup, PictureSize size);
  Reach reach;
  std::string_view failure;  // why the file fails when the step leaves no picture
  // Made once a file, from its first band as it reaches the step; false
  // fails the file. May set the file's values. None for most steps.
  bool (*prepare)(FileValues& file, const StepInput& input, FIBITMAP* band, std::any& prepared) = nullptr;
  // The band as the step leaves it; none for a step that only prepares.
  Bitmap (*apply)(Bitmap band, const StepInput& input) = nullptr;
  // Whether the step turns the picture upside down, row by row: its bands
  // then come bottom first, and each is turned.
  bool (*upsideDown)(const Settings& settings) = nullptr;
  // What the step takes as it works on a whole picture, measured (a 12000
  // x 9000 picture through each step alone); none for a step that works in
  // place whatever the depth.
  StepMemory (*memory)(const Settings& settings, const JobSetup& setup, const PlannedPicture& input) = nullptr;
  // The size the step gives a picture of `size`; none for a step that
  // keeps the size.
  PictureSize (*size)(const Settings& settings, PictureSize size) = nullptr;
  // Whether a step that reaches the whole picture works on a big one band
  // by band all the same: through its stage, or on bands the source reads
  // for it.
  bool (*streams)(const Settings& settings) = nullptr;
  // The stage it works through on a big picture; none when it works on
  // each band by itself.
  std::unique_ptr<BandStage> (*stage)(const StageInput& input) = nullptr;
  // Whether it takes the bands bottom first, whatever order it gives them in.
  bool (*bottomFirst)(const Settings& settings) = nullptr;
};

// The steps in the order every conversion takes them.
std::span<const ChainStep> ChainSteps();

// The size a picture of `size` comes out at, through every step that acts
// on it.
PictureSize ChainOutputSize(const Settings& settings, const JobSetup& setup, PictureSize size);

// Whether every step that acts on a picture of `size` reaches its rows
// only, or streams, so that it may go through the chain in bands.
bool ChainGoesInBands(const Settings& settings, const JobSetup& setup, PictureSize size);

// The quarter turn of the settings that a big picture's source makes by
// reading its columns: 90 or 270, or 0 for none.
int SourceQuarterTurn(const Settings& settings);

// A picture a band of rows at a time, or whole as one band.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  virtual PictureSize Size() const = 0;
  // The rows of a band; the picture's height when it is read whole.
  virtual int64_t BandRows() const = 0;
  // `rows` rows from row `top` (0 is the top row), as the reader makes them.
  virtual BmpReadResult Read(int64_t top, int64_t rows) = 0;
  // The quarter turn (90 or 270) the source reads for, or 0. Then its
  // bands are those of the turned picture, and Read gives the columns of
  // the picture that become rows [top, top + rows) of it, not yet turned.
  virtual int QuarterTurn() const { return 0; }
  // The first column of what Read gave last: where a turned source's
  // columns lie in the picture.
  virtual int64_t LastLeft() const { return 0; }
};

// Where the chain's bands go, top band first: an encoder, whatever it
// writes to.
class PictureSink {
 public:
  virtual ~PictureSink() = default;
  // The next band of a picture of `size`; false ends the conversion.
  virtual bool Take(FIBITMAP* band, PictureSize size) = 0;
  // Ends the picture; false when it could not be made.
  virtual bool Finish() = 0;
  // Whether the output carries the input's colour profile.
  virtual bool CarriesProfile() const = 0;
  // The bits per pixel the output holds, once a band was taken.
  virtual int WrittenBitDepth() const = 0;
};

// What the chain shows besides its output: `read` gets each band as read,
// with the source row of its top and its first column (a source that
// turns the picture reads columns); `finished` each band as the sink takes
// it, with the output row of its top. False from either fails the file.
struct ChainWatch {
  std::function<bool(FIBITMAP* band, int64_t top, int64_t left)> read;
  std::function<bool(FIBITMAP* band, int64_t top)> finished;
};

// Takes the picture of the source through every step into the sink, and
// fills the file's source depth, bit depth and output size. False, with
// `error` saying why, when it fails.
bool RunChain(const ConversionContext& context, FileValues& file, PictureSource& source, PictureSink& sink,
              std::string& error, const ChainWatch& watch = {});

}  // namespace quillmark
