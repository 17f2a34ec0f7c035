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

// What a conversion in bands holds at most, whatever the picture's size:
// a band read, the steps' copies of it, libjpeg's rows and the file buffer.
inline constexpr uint64_t kBandedConversionBytes = uint64_t{32} << 20;

// Whether the file converts in bands: a dry run writes nothing to spool
// into; the chain may hold only steps that work on rows wherever they lie
// (flips, colour, greyscale, threshold, frame and watermark; no rotation,
// resize or dither); the output is a baseline JPEG; the BMP's pixels take
// at least `setup.bands.from` bytes at 3 bytes a pixel.
bool ConvertsInBands(const Settings& settings, const JobSetup& setup, const BmpFile& input);

// What a conversion in bands shows besides encoding the rows: `read` gets
// each band as read, with the source row of its top; `finished` each band
// as the encoder takes it, with the output row of its top.
struct BandWatch {
  std::function<void(FIBITMAP* band, int64_t top)> read;
  std::function<void(FIBITMAP* band, int64_t top)> finished;
};

// Converts a file that converts in bands, the JPEG's bytes going to `sink`
// as they are made; false, with `error` saying why, when it fails.
bool ConvertBands(const Settings& settings, const JobSetup& setup, const FormatRegistry& registry,
                  MaskNumbers masks, FileValues& file, BmpFile input, const JpegBandEncoder::Sink& sink,
                  const BandWatch& watch, std::string& error, const Checkpoint& checkpoint = {});

// Converts the file in bands into a spooled file in the output folder; the
// file is then taken from `input`. Nothing when it does not convert in
// bands (the caller converts `input` whole); an invalid picture, with
// `error` saying why, when the conversion fails.
std::optional<EncodedPicture> ConvertInBands(const Settings& settings, const JobSetup& setup,
                                             const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                                             BmpFile& input, std::string& error, const Checkpoint& checkpoint);

}  // namespace quillmark
