#pragma once

#include <cstdint>
#include <string>

#include "engine/formats/bitmap.h"
#include "engine/formats/bmp_reader.h"
#include "engine/job/job.h"
#include "engine/settings/settings.h"

// What converting one file takes, known from its header and the settings
// before a row of it is read: the size it comes out at, whether it
// converts in bands (every step the chain takes reaches rows only, the
// output's encoder streams, and the picture is big enough), the memory its
// conversion holds, or why it cannot be converted at all. Every way of
// converting a file (a run, a dry run, the preview) plans it the same way.
namespace quillmark {

// The largest side a JPEG holds.
inline constexpr int64_t kLargestJpegSide = 65500;

struct PicturePlan {
  PictureSize output;         // after rotation and resize
  bool bands = false;         // converted a band of rows at a time
  // Its output written to a spooled file as it is made, not held in
  // memory: a picture that may take many megabytes.
  bool spooled = false;
  uint64_t memoryBytes = 0;   // the most its conversion holds
  std::string refusal;        // why it is not converted; empty when it is

  bool Refused() const { return !refusal.empty(); }
};

// A file that is no BMP is planned as a small one: its conversion fails
// when it is read, with the reader's reason.
PicturePlan PlanPicture(const Settings& settings, const JobSetup& setup, const BmpFile& input);

// The rows of each band of a picture of that size.
int64_t BandRows(PictureSize size, const BandLimits& limits);

// The bands a chain takes a big picture in: larger ones for a resize.
BandLimits ChainBands(const Settings& settings, const JobSetup& setup);

}  // namespace quillmark
