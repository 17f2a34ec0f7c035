#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/bmp_reader.h"
#include "engine/format_registry.h"
#include "engine/job.h"
#include "engine/pipeline.h"
#include "engine/settings.h"

// Pictures converted a band of rows at a time: read from the BMP, passed
// through the steps and into the JPEG encoder band by band, the JPEG going
// to a spooled file as it is made. A picture of any size then passes
// through a few megabytes, and the bytes are those of the whole-picture
// conversion.
namespace quillmark {

// What a conversion in bands shows besides encoding the rows: `read` gets
// each band as read, with the source row of its top; `finished` each band
// as the encoder takes it, with the output row of its top.
// Either returns false when it cannot take the band, which fails the
// conversion.
struct BandWatch {
  std::function<bool(FIBITMAP* band, int64_t top)> read;
  std::function<bool(FIBITMAP* band, int64_t top)> finished;
};

// Converts a file that converts in bands (see PlanPicture), the JPEG's
// bytes going to `sink` as they are made; false, with `error` saying why,
// when it fails. A checkpoint comes before each band.
bool ConvertBands(const Settings& settings, const JobSetup& setup, const FormatRegistry& registry,
                  MaskNumbers masks, FileValues& file, BmpFile input, const JpegBandEncoder::Sink& sink,
                  const BandWatch& watch, std::string& error, const Checkpoint& checkpoint = {});

// Converts a file that converts in bands into a spooled file in the output
// folder; the file is then taken from `input`. An invalid picture, with
// `error` saying why, when the conversion fails.
EncodedPicture ConvertInBands(const Settings& settings, const JobSetup& setup,
                                             const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                                             BmpFile& input, std::string& error, const Checkpoint& checkpoint);

}  // namespace quillmark
