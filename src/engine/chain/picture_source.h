#pragma once

#include <memory>
#include <string>

#include "engine/formats/bmp_reader.h"
#include "engine/chain/chain.h"
#include "engine/job/job.h"

// Where the chain's pictures come from: a BMP read whole, as one band, or
// a band of rows at a time.
namespace quillmark {

// The picture read at once, within the limits; nothing, with `error`
// saying why, when it cannot be read.
std::unique_ptr<PictureSource> ReadWhole(const BmpFile& input, const BmpLimits& limits, std::string& error);

// The picture read in bands of `bands.bandBytes` or so; nothing, with
// `error`, when it cannot be. The file is taken from `input`.
std::unique_ptr<PictureSource> ReadInBands(BmpFile& input, const BmpLimits& limits, const BandLimits& bands,
                                           std::string& error);

// The picture turned by a quarter (90 or 270 degrees) in bands of the
// turned picture: each read as the strip of the file's columns it is made
// of, on up to `threads` threads; a run-length encoded picture is decoded
// into a scratch file in `scratchFolder` first.
std::unique_ptr<PictureSource> ReadTurned(BmpFile& input, const BmpLimits& limits, const BandLimits& bands, int angle,
                                          unsigned threads, const std::string& scratchFolder, std::string& error);

// The rows of each band of a picture turned by a quarter: strips of
// columns, read a row at a time, are wider than bands of rows, so that
// each read takes more than a few bytes.
int64_t TurnedBandRows(PictureSize size, const BandLimits& limits);

}  // namespace quillmark
