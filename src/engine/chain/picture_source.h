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

}  // namespace quillmark
