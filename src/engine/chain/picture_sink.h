#pragma once

#include <memory>
#include <span>

#include "engine/chain/chain.h"
#include "engine/job/job.h"
#include "engine/formats/jpeg_encoder.h"

// Where the chain's pictures go: the encoder of the job's output format,
// whose bytes go to a writer as they are made, whatever holds them (memory,
// a spooled file, or a count of them for a plan).
namespace quillmark {

// A JPEG is encoded as its bands come; the formats FreeImage writes take
// the whole picture as one band and are encoded as it comes. A colour
// output carries the colour profile (an ICC profile; none when empty)
// where its format holds one.
std::unique_ptr<PictureSink> OutputSink(const JobSetup& setup, ByteWriter writer,
                                        std::span<const uint8_t> colourProfile = {});

// Whether the output sink of the job takes a picture in bands and holds
// a few rows of it, whatever its size.
bool OutputStreams(const JobSetup& setup);

}  // namespace quillmark
